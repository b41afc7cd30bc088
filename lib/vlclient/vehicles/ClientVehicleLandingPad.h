// The client object of a vehicle landing pad: it marks the pads' landing surfaces by their surface type.
#pragma once

#include "vlclient/vehicles/ClientMapObject.h"

#include <cstdint>

class ClientVehicleLandingPad : public ClientMapObject {
public:
    // The surface type of landing surfaces.
    static constexpr uint32_t kLandingSurface = 37;

    ClientVehicleLandingPad(GameObject* generic, ClientGameObjectProperties* record);
    ~ClientVehicleLandingPad() override;

    // The placed object's; then the materials "landing_pad" and "landing_platform+null", where the engine
    // holds them, become landing surfaces unless they are already; and the pad waits for the map's objects
    // (event 2).
    bool Initialize() override;
    // The base reaction; event 2 ends the wait.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

private:
    void StopWaiting();

    bool m_waiting = false;
};
