// The client side of a heavy armour's weapon: a client weapon with nothing of its own, its class kept apart
// for the object kinds that test for it.
#pragma once

#include "vlclient/objects/ClientWeapon.h"

class ClientHeavyWeapon : public ClientWeapon {
public:
    using ClientWeapon::ClientWeapon;
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);
};
