// A vehicle's mount zone.
#include "game_objects/model/VehicleMountZone.h"

// Creates the zone's seat list and finds the first seat in it that nobody occupies.
VehicleMountZone::~VehicleMountZone() = default;

bool VehicleMountZone::Initialize()
{
    return mPoints.Create();
}

VehicleSeat* VehicleMountZone::FindFreeMountPoint() const
{
    return mPoints.FindFirst([](const VehicleSeat& seat) { return seat.mOccupant == nullptr; });
}
