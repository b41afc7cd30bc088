// A client object standing still at the origin over a game object (or none), at full health and not zoomed:
// the base of the tests' client objects, which override only what their test reads.
#pragma once

#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"

namespace testkit {

class StillClientObject : public ClientGameObject {
public:
    explicit StillClientObject(GameObject* object = nullptr) : ClientGameObject(object), mObject(object) {}
    GameObject* GetGameObject() override { return mObject; }
    ClientGameObject* GetParent() override { return nullptr; }
    // The game object's kinds; none without one.
    bool IsKindOf(int32_t kind) override { return mObject != nullptr && mObject->IsKindOf(kind); }
    void GetPosition(Vector3d& out) override { out = {}; }
    float GetHealth() override { return 100.0f; }
    void ShowTree() override {}
    void HideTree() override {}
    float GetZoomFactor() override { return 1.0f; }
    bool GetEyePoint(Vector3d& eye, EulerAngles16& angles) override
    {
        eye = {};
        angles = {};
        return false;
    }
    void GetViewAngles(int32_t& yaw, int32_t& pitch) override { yaw = pitch = 0; }

protected:
    GameObject* mObject;
};

} // namespace testkit
