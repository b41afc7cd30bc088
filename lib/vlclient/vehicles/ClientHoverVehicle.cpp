// The client hover vehicle: its making and its rider queue.
#include "vlclient/vehicles/ClientHoverVehicle.h"

#include <new>

ClientGameObject* ClientHoverVehicle::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new (std::nothrow) ClientHoverVehicle(generic, record);
}

ClientHoverVehicle::ClientHoverVehicle(GameObject* generic, ClientGameObjectProperties* record)
    : ClientVehicle(generic, record)
{
}

ClientHoverVehicle::~ClientHoverVehicle() = default;

float ClientHoverVehicle::GetCameraHeightOffset()
{
    return 0.0f;
}

void ClientHoverVehicle::QueueRiderEntry(ClientAvatar* /*avatar*/, int32_t /*seat*/) {}

void ClientHoverVehicle::QueueRiderExit(ClientAvatar* /*avatar*/, int32_t /*seat*/) {}

void ClientHoverVehicle::UpdateHoverOffset(float /*seconds*/) {}

void ClientHoverVehicle::ReleaseRiders() {}
