// A cargo mount point of a vehicle, made from its record: the carried vehicle that occupies it and its
// docking state. The vehicle numbers it with a child slot.
#pragma once

#include "game_objects/definitions/CargoMountPointProperties.h"

#include <cstdint>

class GameObject;

class CargoMountPoint {
public:
    // The carried vehicle stands docked at the point.
    static constexpr uint32_t kStateDocked = 3;

    // The record belongs to the vehicle's definition and outlives the point.
    explicit CargoMountPoint(const CargoMountPointProperties* properties) : mProperties(properties) {}
    virtual ~CargoMountPoint();
    CargoMountPoint(const CargoMountPoint&) = delete;
    CargoMountPoint& operator=(const CargoMountPoint&) = delete;

    const CargoMountPointProperties* GetProperties() const { return mProperties; }
    int32_t GetNumber() const { return mProperties->number; }
    InternedName GetName() const { return mProperties->name; }

    GameObject* mOccupant = nullptr;
    int32_t mSlotIndex = 0;
    uint32_t mState = 0;
    // The state before the last one the game set.
    uint32_t mPreviousState = 0;

private:
    const CargoMountPointProperties* mProperties;
};
