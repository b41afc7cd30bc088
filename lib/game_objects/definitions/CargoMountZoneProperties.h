// One cargo mount zone of a vehicle definition ("cargomountzone<N>_<sub-key>"): a place from which cargo is
// loaded, and the cargo mount points it reaches.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>
#include <vector>

class CargoMountZoneProperties : public ObjectProperties {
public:
    CargoMountZoneProperties() = default;
    ~CargoMountZoneProperties() override;

    // "location" and "cargomountpointindexes" (integers appended); any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the vehicle's keys address the zone by.
    int32_t number = 0;
    Vector3d location;
    std::vector<int32_t> cargomountpointindexes;
};
