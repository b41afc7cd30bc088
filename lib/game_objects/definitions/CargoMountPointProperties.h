// One cargo mount point of a vehicle definition ("cargomountpoint<N>_<sub-key>"): a bay position for a
// carried vehicle.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>

class CargoMountPointProperties : public ObjectProperties {
public:
    CargoMountPointProperties() = default;
    ~CargoMountPointProperties() override;

    // "name" and "stoppointoffset"; any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the vehicle's keys address the point by.
    int32_t number = 0;
    InternedName name{"null"};
    // Where a docked vehicle stands, in the carrier's frame.
    Vector3d stoppointoffset;
};
