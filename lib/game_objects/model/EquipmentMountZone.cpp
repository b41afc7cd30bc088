// A vehicle's equipment mount zone.
#include "game_objects/model/EquipmentMountZone.h"

// Creates the zone's point list and finds a free point in it without reserving that point.
EquipmentMountZone::~EquipmentMountZone() = default;

bool EquipmentMountZone::Initialize()
{
    return mPoints.Create();
}

EquipmentMountPoint* EquipmentMountZone::FindFreeMountPoint() const
{
    return mPoints.FindFirst([](const EquipmentMountPoint& point) { return point.mState == 0; });
}
