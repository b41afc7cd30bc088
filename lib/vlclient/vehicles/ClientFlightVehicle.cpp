// The client flight vehicle's making.
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <new>

ClientGameObject* ClientFlightVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientFlightVehicle(generic, record);
}

ClientFlightVehicle::ClientFlightVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientVehicle(generic, record)
{
}
