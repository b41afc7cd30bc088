// A mount zone of a vehicle: a place from which an avatar gets in, and the seats it reaches; an avatar
// entering there takes the first free one.
#pragma once

#include "game_objects/definitions/MountZoneProperties.h"
#include "game_objects/model/MountPointList.h"
#include "game_objects/model/MountZone.h"
#include "game_objects/model/VehicleSeat.h"

#include <cstdint>

class VehicleMountZone : public MountZone {
public:
    // The record belongs to the vehicle's definition and outlives the zone.
    explicit VehicleMountZone(const MountZoneProperties* properties) : mProperties(properties) {}
    ~VehicleMountZone() override;

    // Makes the empty seat list; false when it can't be made.
    bool Initialize() override;

    const MountZoneProperties* GetProperties() const { return mProperties; }
    int32_t GetZoneNumber() const { return mProperties->number; }
    InternedName GetName() const { return mProperties->name; }
    void ClearPoints() { mPoints.Clear(); }
    void AddPoint(VehicleSeat* seat) { mPoints.Add(seat); }
    size_t GetPointCount() const { return mPoints.Count(); }
    // The seat added at the index, or null past the end.
    VehicleSeat* GetPoint(size_t index) const { return mPoints.At(index); }
    // The first seat, in the order added, without an occupant; null when all are taken or there are none.
    VehicleSeat* FindFreeMountPoint() const;

private:
    const MountZoneProperties* mProperties;
    MountPointList<VehicleSeat> mPoints;
};
