// A client object whose vehicle gauges and weapon flags a test or benchmark sets by hand: the client side
// of a vehicle or a weapon as the HUD reads it.
#pragma once

#include "game_objects/model/GameObject.h"
#include "testkit/vlclient/StillClientObject.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/WeaponRole.h"

namespace testkit {

// Made on a game object, it becomes that object's client object.
class GaugeClient final : public StillClientObject, public WeaponRole {
public:
    explicit GaugeClient(GameObject* object) : StillClientObject(object) { object->mClientObject = this; }
    float GetHealth() override { return mObject->mHealth; }
    void GetVelocity(Vector3d& out) override { out = velocity; }
    // The weapon part: the ammunition display is the test's, the rest idle.
    WeaponRole* AsWeapon() override { return this; }
    bool HidesAmmo() override { return hidesAmmo; }
    bool GetMuzzle(Vector3d&, Matrix&) override { return false; }
    uint32_t GetFireDelayMs() override { return 0; }
    bool IsCharging() override { return false; }
    void SetCharging(bool) override {}
    Crosshair* GetCachedCrosshair() override { return nullptr; }
    void SetCachedCrosshair(Crosshair*) override {}
    const char* GetCrosshairName() override { return nullptr; }
    void SetPlacementValid(bool) override {}
    bool IsPlacementValid() const override { return false; }
    void StopFiring() override {}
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
