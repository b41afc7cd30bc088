// The client object of a warp zone: a placed object with no behaviour of its own.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

class ClientWarpZone : public ClientMapObject {
public:
    using ClientMapObject::ClientMapObject;
};
