// The client cargo bay's closed test.
#include "vlclient/vehicles/ClientCargoBay.h"

#include "game_objects/definitions/ClientCargoMountPointProperties.h"

#include <cmath>

// Decides whether a cargo bay counts as closed by comparing its door value with the start angle in
// its client definition.
ClientCargoBay::ClientCargoBay(const CargoMountPointProperties* properties) : CargoMountPoint(properties)
{
}

ClientCargoBay::~ClientCargoBay() = default;

const ClientCargoMountPointProperties* ClientCargoBay::GetBayProperties() const
{
    return dynamic_cast<const ClientCargoMountPointProperties*>(GetProperties());
}

bool ClientCargoBay::IsClosed() const
{
    const ClientCargoMountPointProperties* bay = GetBayProperties();
    // With a start angle of 0, a door value of 0.005 is closed, while the initial -1 is not.
    return bay != nullptr &&
           std::fabs(openingValue - static_cast<float>(bay->startangle)) <= kClosedTolerance;
}

ClientCargoBay* ClientCargoBay::Of(CargoMountPoint* point)
{
    return dynamic_cast<ClientCargoBay*>(point);
}
