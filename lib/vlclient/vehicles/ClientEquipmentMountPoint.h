// The client's equipment mount point of a vehicle, where a respawn tube or terminal stands.
#pragma once

#include "game_objects/model/EquipmentMountPoint.h"

// Made by the client object manager for every "equipmentmountpoint" entry of a vehicle class; it adds
// nothing to the generic point but its kind, by which client code finds it.
class ClientEquipmentMountPoint : public EquipmentMountPoint {
public:
    explicit ClientEquipmentMountPoint(const EquipmentMountPointProperties* properties);
    ~ClientEquipmentMountPoint() override;

    // The client point of a generic one, or null for one the client did not make.
    static ClientEquipmentMountPoint* Of(EquipmentMountPoint* point);
};
