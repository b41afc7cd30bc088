// A mount zone of a building: where on the building, by its definition's record, avatars attach.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/BuildingMountZoneProperties.h"
#include "game_objects/model/MountZone.h"

#include <cstdint>

class BuildingMountZone : public MountZone {
public:
    // The record belongs to the building's definition and outlives the zone.
    explicit BuildingMountZone(const BuildingMountZoneProperties* properties) : mProperties(properties) {}
    ~BuildingMountZone() override;

    const BuildingMountZoneProperties* GetProperties() const { return mProperties; }
    int32_t GetZoneNumber() const { return mProperties->number; }
    // The offset in the building's frame.
    const Vector3d& GetLocation() const { return mProperties->location; }

private:
    const BuildingMountZoneProperties* mProperties;
};
