// A client object whose answers the HUD tests set: its game object, kind, position, eye, zoom and health.
#pragma once

#include "vlclient/objects/ClientGameObject.h"

namespace hudtest {

// Answers client object queries from plain public fields, so a test sets up an object by assigning
// them, before or between calls. Nothing is computed or checked, and the tree calls do nothing.
class FakeClientObject : public ClientGameObject {
public:
    GameObject* object = nullptr;
    int32_t kind = 1;
    Vector3d position;
    Vector3d eye;
    EulerAngles16 angles;
    float zoom = 1.0f;
    float health = 100.0f;
    ClientGameObject* parent = nullptr;

    GameObject* GetGameObject() override { return object; }
    ClientGameObject* GetParent() override { return parent; }
    bool IsKindOf(int32_t value) override { return value == kind; }
    void GetPosition(Vector3d& out) override { out = position; }
    float GetHealth() override { return health; }
    void ShowTree() override {}
    void HideTree() override {}
    float GetZoomFactor() override { return zoom; }
    // Fills both outputs and still returns false, so a caller that looks only at the result takes
    // no eye point from it.
    bool GetEyePoint(Vector3d& outEye, EulerAngles16& outAngles) override
    {
        outEye = eye;
        outAngles = angles;
        return false;
    }
    // Yaw comes from the z angle and pitch from x.
    void GetViewAngles(int32_t& yaw, int32_t& pitch) override
    {
        yaw = angles.z;
        pitch = angles.x;
    }
};

} // namespace hudtest
