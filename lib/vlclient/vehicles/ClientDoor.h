// The client object of a door: it opens and closes its placed mesh state with the door's sounds.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

class ClientDoorProperties;

class ClientDoor : public ClientMapObject {
public:
    // The record is the door's client definition (its open and close sounds); null plays the defaults.
    ClientDoor(GameObject* generic, ClientDoorProperties* record);

    // Opened (140) and closed (141): the placed mesh state opens or closes, and the definition's sound plays
    // once at the door's centre.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    float GetMaxInspectDistance() override { return 20.0f; }

private:
    ClientDoorProperties* m_definition;
};
