// A seat of a vehicle, made from its seat record: who sits in it and what the record allows. The vehicle
// numbers it with a child slot and links it to the weapon mount points it controls.
#pragma once

#include "game_objects/definitions/VehicleSeatProperties.h"

#include <cstdint>
#include <vector>

class GameObject;
class WeaponMountPoint;

class VehicleSeat {
public:
    // The record belongs to the vehicle's definition and outlives the seat.
    explicit VehicleSeat(const VehicleSeatProperties* properties) : mProperties(properties) {}
    virtual ~VehicleSeat();
    VehicleSeat(const VehicleSeat&) = delete;
    VehicleSeat& operator=(const VehicleSeat&) = delete;

    const VehicleSeatProperties* GetProperties() const { return mProperties; }
    int32_t GetNumber() const { return mProperties->number; }
    InternedName GetName() const { return mProperties->name; }
    bool IsDriverSeat() const { return mProperties->isdriver; }
    bool IsGunnerSeat() const { return mProperties->isgunner; }
    float GetSplashDamagePercentage() const { return mProperties->splashdamagepercentage; }
    // The record's bit for the armour type (taken modulo 32).
    bool AllowsArmorType(int32_t armorType) const { return mProperties->IsArmorAllowed(armorType); }

    // The weapon mount points the seat controls, kept by ascending point number. Adding one appends the
    // seat to the point's seats and puts the point before the first of no smaller number; clearing empties
    // the seat lists of the points it held.
    void AddWeaponMountPoint(WeaponMountPoint* point);
    void ClearWeaponMountPoints();
    int32_t GetWeaponMountPointCount() const { return static_cast<int32_t>(mWeaponMountPoints.size()); }
    WeaponMountPoint* GetFirstWeaponMountPoint() const;
    const std::vector<WeaponMountPoint*>& GetWeaponMountPoints() const { return mWeaponMountPoints; }

    // The avatar in the seat; null when it is free.
    GameObject* mOccupant = nullptr;
    // The vehicle's child slot of the seat.
    int32_t mSlotIndex = 0;
    bool mOccupied = false;
    // Kept for the client's seat; the object model never reads them.
    void* mClientData = nullptr;
    int32_t mClientValue = 0;

private:
    const VehicleSeatProperties* mProperties;
    std::vector<WeaponMountPoint*> mWeaponMountPoints;
};
