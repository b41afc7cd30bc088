// The client weapon mount point's construction and lookup.
#include "vlclient/vehicles/ClientSeatTurretRecord.h"

ClientSeatTurretRecord::ClientSeatTurretRecord(const WeaponMountPointProperties* properties)
    : WeaponMountPoint(properties)
{
}

ClientSeatTurretRecord::~ClientSeatTurretRecord() = default;

ClientSeatTurretRecord* ClientSeatTurretRecord::Of(WeaponMountPoint* point)
{
    return dynamic_cast<ClientSeatTurretRecord*>(point);
}
