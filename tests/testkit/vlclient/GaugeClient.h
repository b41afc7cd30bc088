// A client object whose vehicle gauges and weapon flags a test or benchmark sets by hand: the client side
// of a vehicle or a weapon as the HUD reads it.
#pragma once

#include "game_objects/model/GameObject.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/objects/ClientGameObject.h"

namespace testkit {

// Made on a game object, it becomes that object's client object.
class GaugeClient final : public StillClientObject {
public:
    explicit GaugeClient(GameObject* object) : StillClientObject(object) { object->mClientObject = this; }
    float GetHealth() override { return mObject->mHealth; }
    void GetVelocity(Vector3d& out) override { out = velocity; }
    bool HidesAmmo() override { return hidesAmmo; }
    float GetForwardSpeed() override { return forwardSpeed; }
    uint32_t GetDriveFlags() override { return driveFlags; }
    bool HasAfterburner() override { return afterburner; }
    float GetAfterburnerFraction() override { return afterburnerFraction; }
    float GetFlightTopSpeed() override { return flightTopSpeed; }
    float GetFlightMaxHeight() override { return flightMaxHeight; }

    Vector3d velocity{};
    bool hidesAmmo = false;
    float forwardSpeed = 0.0f;
    uint32_t driveFlags = 0;
    bool afterburner = false;
    float afterburnerFraction = 0.0f;
    float flightTopSpeed = 0.0f;
    float flightMaxHeight = 0.0f;

private:
};

} // namespace testkit
