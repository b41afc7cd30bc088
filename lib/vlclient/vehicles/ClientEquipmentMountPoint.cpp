// The client equipment mount point's construction and lookup.
#include "vlclient/vehicles/ClientEquipmentMountPoint.h"

// A thin subclass whose runtime type is its whole purpose: the lookup below recognises client
// points by it.
ClientEquipmentMountPoint::ClientEquipmentMountPoint(const EquipmentMountPointProperties* properties)
    : EquipmentMountPoint(properties)
{
}

ClientEquipmentMountPoint::~ClientEquipmentMountPoint() = default;

ClientEquipmentMountPoint* ClientEquipmentMountPoint::Of(EquipmentMountPoint* point)
{
    // The cast gives null for a null argument too.
    return dynamic_cast<ClientEquipmentMountPoint*>(point);
}
