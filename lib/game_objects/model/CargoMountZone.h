// A cargo mount zone of a vehicle: a place from which cargo is loaded, and the cargo mount points it
// reaches; a vehicle loaded there takes the first free one.
#pragma once

#include "game_objects/definitions/CargoMountZoneProperties.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/MountPointList.h"
#include "game_objects/model/MountZone.h"

#include <cstdint>

class CargoMountZone : public MountZone {
public:
    // The record belongs to the vehicle's definition and outlives the zone.
    explicit CargoMountZone(const CargoMountZoneProperties* properties) : mProperties(properties) {}
    ~CargoMountZone() override;

    // Makes the empty point list; false when it can't be made.
    bool Initialize() override;

    const CargoMountZoneProperties* GetProperties() const { return mProperties; }
    int32_t GetZoneNumber() const { return mProperties->number; }
    void ClearPoints() { mPoints.Clear(); }
    void AddPoint(CargoMountPoint* point) { mPoints.Add(point); }
    size_t GetPointCount() const { return mPoints.Count(); }
    // The first point, in the order added, without an occupant; null when all are taken or there are none.
    CargoMountPoint* FindFreeMountPoint() const;

private:
    const CargoMountZoneProperties* mProperties;
    MountPointList<CargoMountPoint> mPoints;
};
