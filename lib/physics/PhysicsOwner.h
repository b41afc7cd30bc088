// The game object a physics instance or a deployed fixed model belongs to (a client object).
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

// The client's object class implements this; the physics reaches its owners only through it.
class PhysicsOwner {
public:
    virtual ~PhysicsOwner() = default;

    // The game object's pose, set from the simulation without being fed back into it.
    virtual void SetPositionFromPhysics(const Vector3d& position) = 0;
    virtual void SetOrientationFromPhysics(const EulerAngles16& angles) = 0;
    // The game object's position.
    virtual Vector3d GetGameObjectPosition() = 0;
    // True when the owner has a controller whose query lets the simulation turn the mesh's bones.
    virtual bool ControllerTurnsBones() = 0;
    // The name of the owner's model, as the physics debug file shows it.
    virtual const char* GetModelName() = 0;
    // The owner's inertia scale when it is a vehicle with a vehicle physics record; false otherwise.
    virtual bool GetVehicleInertiaScale(Vector3d& /*scale*/) { return false; }
    // Contacts counted for the owner in a step; the instance reports (1, 1) when it is released. Plain
    // objects do nothing with them.
    virtual void ProcessContacts(int /*count*/, int /*step*/) {}
};
