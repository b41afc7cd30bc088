// A vehicle's cargo mount zone.
#include "game_objects/model/CargoMountZone.h"

// Creates the zone's point list, which must succeed before points are added, and searches it for
// space.
CargoMountZone::~CargoMountZone() = default;

bool CargoMountZone::Initialize()
{
    return mPoints.Create();
}

CargoMountPoint* CargoMountZone::FindFreeMountPoint() const
{
    return mPoints.FindFirst([](const CargoMountPoint& point) { return point.mOccupant == nullptr; });
}
