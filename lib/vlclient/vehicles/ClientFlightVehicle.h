// The client side of a flight vehicle: what the player sees and does with an aircraft or a drop pod.
#pragma once

#include "vlclient/vehicles/ClientVehicle.h"

// Made for every class of the flight-vehicle type. Flight itself comes with the flight vehicles' own
// behaviour; until then a flight vehicle behaves as any vehicle and its own operations answer neutrally.
class ClientFlightVehicle : public ClientVehicle {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    ClientFlightVehicle(GameObject* generic, ClientGameObjectProperties* record);

    // In offline mode, launches the drop pod the player sits in toward the game controller's drop target.
    // The drop comes with the drop pod's flight; until then nothing is launched.
    virtual void LaunchDropPod() {}
};
