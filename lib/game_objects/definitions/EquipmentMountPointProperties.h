// One equipment mount point of a vehicle definition ("equipmentmountpoint<N>_<sub-key>"): a position for a
// carried respawn tube or terminal.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>
#include <vector>

class EquipmentMountPointProperties : public ObjectProperties {
public:
    EquipmentMountPointProperties() = default;
    ~EquipmentMountPointProperties() override;

    // "name", "type", "equipmentmountpointindexes" (integers appended), "location" and "occupantnotneeded";
    // any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the vehicle's keys address the point by.
    int32_t number = 0;
    InternedName name{"null"};
    // The class of the equipment that stands there.
    InternedName type{"null"};
    std::vector<int32_t> equipmentmountpointindexes;
    // Offset in the vehicle's frame.
    Vector3d location;
    bool occupantnotneeded = false;
};
