// One equipment mount zone of a vehicle definition ("equipmentmountzone<N>_<sub-key>"): a place from which
// the equipment mount points it lists are used, and what using them requires.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>
#include <vector>

class EquipmentMountZoneProperties : public ObjectProperties {
public:
    EquipmentMountZoneProperties() = default;
    ~EquipmentMountZoneProperties() override;

    // "location", "equipmentmountpointindexes" (integers appended), "requiresdeployment" and
    // "requiresownerpermission"; any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the vehicle's keys address the zone by.
    int32_t number = 0;
    Vector3d location;
    std::vector<int32_t> equipmentmountpointindexes;
    bool requiresdeployment = false;
    bool requiresownerpermission = false;
};
