// A weapon mount point of a vehicle, made from its record: the weapon mounted there and the seats that
// control it. The vehicle numbers it with a child slot.
#pragma once

#include "game_objects/definitions/WeaponMountPointProperties.h"

#include <cstdint>
#include <vector>

class GameObject;
class VehicleSeat;

class WeaponMountPoint {
public:
    // The record belongs to the vehicle's definition and outlives the point.
    explicit WeaponMountPoint(const WeaponMountPointProperties* properties) : mProperties(properties) {}
    virtual ~WeaponMountPoint();
    WeaponMountPoint(const WeaponMountPoint&) = delete;
    WeaponMountPoint& operator=(const WeaponMountPoint&) = delete;

    const WeaponMountPointProperties* GetProperties() const { return mProperties; }
    int32_t GetNumber() const { return mProperties->number; }
    InternedName GetName() const { return mProperties->name; }

    // The mounted weapon; null while none is.
    GameObject* mWeapon = nullptr;
    int32_t mSlotIndex = 0;
    // The mounted weapon's aim from the server: two 16-bit angles and a third value.
    int32_t mAim[3] = {0, 0, 0};
    // The seats that control the point (each seat appends itself when it is linked).
    std::vector<VehicleSeat*> mSeats;

private:
    const WeaponMountPointProperties* mProperties;
};
