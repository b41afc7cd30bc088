// An equipment mount zone of a vehicle: a place from which the equipment mount points it lists are used,
// and whether using them needs the vehicle deployed or its owner's permission.
#pragma once

#include "game_objects/definitions/EquipmentMountZoneProperties.h"
#include "game_objects/model/EquipmentMountPoint.h"
#include "game_objects/model/MountPointList.h"
#include "game_objects/model/MountZone.h"

#include <cstdint>

class EquipmentMountZone : public MountZone {
public:
    // The record belongs to the vehicle's definition and outlives the zone.
    explicit EquipmentMountZone(const EquipmentMountZoneProperties* properties) : mProperties(properties) {}
    ~EquipmentMountZone() override;

    // Makes the empty point list; false when it can't be made.
    bool Initialize() override;

    const EquipmentMountZoneProperties* GetProperties() const { return mProperties; }
    int32_t GetZoneNumber() const { return mProperties->number; }
    bool RequiresDeployment() const { return mProperties->requiresdeployment; }
    bool RequiresOwnerPermission() const { return mProperties->requiresownerpermission; }
    void ClearPoints() { mPoints.Clear(); }
    void AddPoint(EquipmentMountPoint* point) { mPoints.Add(point); }
    size_t GetPointCount() const { return mPoints.Count(); }
    // The first point, in the order added, whose state is 0; null when none is or there are none.
    EquipmentMountPoint* FindFreeMountPoint() const;

private:
    const EquipmentMountZoneProperties* mProperties;
    MountPointList<EquipmentMountPoint> mPoints;
};
