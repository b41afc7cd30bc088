// The client object of a door lock: it opens and closes its placed mesh state with the facility door sounds.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

class ClientDoorLock : public ClientMapObject {
public:
    using ClientMapObject::ClientMapObject;

    // Opened (140) and closed (141): the placed mesh state opens or closes, and the interior door's sound
    // plays once at the lock's position, still, within 25 units at volume 0.6.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    float GetMaxInspectDistance() override { return 20.0f; }
};
