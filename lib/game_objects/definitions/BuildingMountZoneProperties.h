// One mount zone of a building definition ("mountzone<N>_<sub-key>"): where on the building a zone lies and
// which way it faces.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ObjectProperties.h"

#include <cstdint>

class BuildingMountZoneProperties : public ObjectProperties {
public:
    BuildingMountZoneProperties() = default;
    ~BuildingMountZoneProperties() override;

    // "location" and "zorient" (degrees about the vertical axis); any other sub-key is kept raw.
    void SetProperty(InternedName key, const char* text) override;

    // The number the building's keys address the zone by.
    int32_t number = 0;
    // Offset in the building's frame.
    Vector3d location;
    // 16384 units to a turn.
    int32_t zorient = 0;
};
