// A client object whose vehicle gauges and weapon flags a test or benchmark sets by hand: the client side
// of a vehicle or a weapon as the HUD reads it.
#pragma once

#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"

namespace testkit {

// Made on a game object, it becomes that object's client object.
class GaugeClient final : public ClientGameObject {
public:
    explicit GaugeClient(GameObject* object) : mObject(object) { object->mClientObject = this; }
    GameObject* GetGameObject() override { return mObject; }
    ClientGameObject* GetParent() override { return nullptr; }
    bool IsKindOf(int32_t kind) override { return mObject->IsKindOf(kind); }
    void GetPosition(Vector3d& out) override { out = {}; }
    float GetHealth() override { return mObject->mHealth; }
    void ShowTree() override {}
    void HideTree() override {}
    float GetZoomFactor() override { return 1.0f; }
    bool IsScoped() override { return false; }
    bool IsFirstPerson() override { return false; }
    void GetEyePoint(Vector3d& eye, EulerAngles16& angles) override { eye = {}, angles = {}; }
    void GetViewAngles(int32_t& yaw, int32_t& pitch) override { yaw = pitch = 0; }
    bool GetTargetCentre(Vector3d&) override { return false; }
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
    GameObject* mObject;
};

} // namespace testkit
