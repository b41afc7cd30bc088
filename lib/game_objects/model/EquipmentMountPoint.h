// An equipment mount point of a vehicle, made from its record: the respawn tube or terminal that stands on
// it and its state (0 while it is free). The vehicle numbers it with a child slot.
#pragma once

#include "game_objects/definitions/EquipmentMountPointProperties.h"

#include <cstdint>

class GameObject;

class EquipmentMountPoint {
public:
    // The record belongs to the vehicle's definition and outlives the point.
    explicit EquipmentMountPoint(const EquipmentMountPointProperties* properties) : mProperties(properties) {}
    virtual ~EquipmentMountPoint();
    EquipmentMountPoint(const EquipmentMountPoint&) = delete;
    EquipmentMountPoint& operator=(const EquipmentMountPoint&) = delete;

    const EquipmentMountPointProperties* GetProperties() const { return mProperties; }
    int32_t GetNumber() const { return mProperties->number; }
    InternedName GetName() const { return mProperties->name; }

    GameObject* mOccupant = nullptr;
    int32_t mSlotIndex = 0;
    uint8_t mState = 0;

private:
    const EquipmentMountPointProperties* mProperties;
};
