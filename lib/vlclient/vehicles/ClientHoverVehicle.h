// The client side of a hover vehicle: a hull floating on hover pads that sinks to let riders on and off.
#pragma once

#include "vlclient/vehicles/ClientVehicle.h"

class ClientAvatar;

// Made for every class of the hover-vehicle type. Riders getting on or off are queued: the hull first sinks
// by its class's offset, then the queued seat entries and exits run, then it rises again.
class ClientHoverVehicle : public ClientVehicle {
public:
    static ClientGameObject* Make(GameObject* generic, ClientGameObjectProperties* record);

    ClientHoverVehicle(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientHoverVehicle() override;

    // How far the hull is lowered (0 or negative); the occupants' eye point moves with it.
    float GetCameraHeightOffset() override;

    // An avatar getting on (seat index) waits until the hull has sunk; then it is seated.
    virtual void QueueRiderEntry(ClientAvatar* avatar, int32_t seat);
    // An avatar getting off waits the same way; it is placed at its seat's exit point at once.
    virtual void QueueRiderExit(ClientAvatar* avatar, int32_t seat);
    // Sinks the hull while riders are queued, seats them when it is down, and lets it rise afterwards.
    virtual void UpdateHoverOffset(float seconds);
    // Carries out every queued seat entry and exit now.
    virtual void ReleaseRiders();
};
