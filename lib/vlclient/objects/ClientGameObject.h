// The client-side wrapper of a game object, as the UI controller's frame and the camera read it.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InputRecords.h"

#include <cstdint>

class GameObject;
class Joystick;

// What the UI controller reads of the controlled client object; the avatar's own queries answer neutral
// values for other kinds.
class ClientGameObject {
public:
    virtual ~ClientGameObject() = default;

    virtual GameObject* GetGameObject() = 0;
    // The client object this one sits in, or null.
    virtual ClientGameObject* GetParent() = 0;
    // The kind test of the generic object (1 avatar, 3 vehicle).
    virtual bool IsKindOf(int32_t kind) = 0;
    virtual void GetPosition(Vector3d& out) = 0;
    virtual float GetHealth() = 0;
    virtual void ShowTree() = 0;
    virtual void HideTree() = 0;
    // 1.0 when not zoomed.
    virtual float GetZoomFactor() = 0;
    // Looking through a scope: the view narrows and no UI is drawn.
    virtual bool IsScoped() = 0;
    virtual bool IsFirstPerson() = 0;
    // The eye point and the look angles of the first-person view.
    virtual void GetEyePoint(Vector3d& eye, EulerAngles16& angles) = 0;
    // The avatar's two view angles (yaw, pitch); 0 for other kinds.
    virtual void GetViewAngles(int32_t& yaw, int32_t& pitch) = 0;
    // The centre of the avatar's target's sphere; false without a target.
    virtual bool GetTargetCentre(Vector3d& out) = 0;

    // The input of the controlled object: the frame's mouse state as scaled, smoothed and inverted, and the
    // joystick, whose axes it reads itself.
    virtual void OnMouseLook(const MouseState& /*input*/) {}
    virtual void OnMoveInput(Joystick& /*joystick*/) {}
    // The avatar's zoom and the zoom step of a held weapon; a held object's client object, or null.
    virtual void SetZoomFactor(float /*factor*/) {}
    virtual int32_t GetZoomStep() { return 0; }
    virtual void SetZoomStep(int32_t /*step*/) {}
    virtual ClientGameObject* GetHeldWeapon() { return nullptr; }
    // The avatar is told whether the map view is shown, then refreshes its state.
    virtual void SetMapView(bool /*shown*/) {}
    virtual void RefreshMapState() {}
};
