// A vehicle's seat and the weapon mount points it controls.
#include "game_objects/model/VehicleSeat.h"

#include "game_objects/model/WeaponMountPoint.h"

// Ties a seat and its weapon mount points together in both directions: the seat keeps its points
// sorted by number, and each point it adds records the seat in its own list.
VehicleSeat::~VehicleSeat() = default;

void VehicleSeat::AddWeaponMountPoint(WeaponMountPoint* point)
{
    if (point == nullptr)
        return;
    point->mSeats.push_back(this);
    auto at = mWeaponMountPoints.begin();
    while (at != mWeaponMountPoints.end() && (*at)->GetNumber() < point->GetNumber())
        ++at;
    mWeaponMountPoints.insert(at, point);
}

void VehicleSeat::ClearWeaponMountPoints()
{
    while (!mWeaponMountPoints.empty()) {
        // Drops the point's whole seat list, including entries other seats made.
        mWeaponMountPoints.back()->mSeats.clear();
        mWeaponMountPoints.pop_back();
    }
}

WeaponMountPoint* VehicleSeat::GetFirstWeaponMountPoint() const
{
    return mWeaponMountPoints.empty() ? nullptr : mWeaponMountPoints.front();
}
