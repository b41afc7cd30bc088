// The client's cargo mount point of a carrier: the bay whose door hides a carried vehicle when closed.
#pragma once

#include "game_objects/model/CargoMountPoint.h"

#include <cstdint>

class ClientCargoMountPointProperties;

// Made by the client object manager for every "cargomountpoint" entry of a vehicle class.
class ClientCargoBay : public CargoMountPoint {
public:
    // How near the door value must be to the closed angle for the bay to count as closed.
    static constexpr float kClosedTolerance = 0.01f;

    explicit ClientCargoBay(const CargoMountPointProperties* properties);
    ~ClientCargoBay() override;

    // The client definition of the bay, or null when the point has none.
    const ClientCargoMountPointProperties* GetBayProperties() const;
    // True when the bay has its definition and the door value lies within 0.01 of the definition's closed
    // angle ("startangle"); a carried vehicle is not drawn then.
    bool IsClosed() const;

    // The door's present angle (-1 until the cargo code moves it) and the door's motion state.
    float openingValue = -1.0f;
    int32_t doorState = 0;

    // The client bay of a generic cargo point, or null for one the client did not make.
    static ClientCargoBay* Of(CargoMountPoint* point);
};
