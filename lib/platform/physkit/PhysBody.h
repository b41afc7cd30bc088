// A rigid body of the dynamics world: mass, pose, velocities and its enabled state.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>

struct dxBody;

namespace platform {

// Made and destroyed by the universe; a new body is enabled, at the origin, with identity orientation and
// ODE's unit mass.
class PhysBody {
public:
    // Mass with a diagonal inertia tensor about the body's origin.
    void SetMass(float mass, float inertiaX, float inertiaY, float inertiaZ);
    float Mass() const;

    void SetPosition(const PhysVector& position);
    PhysVector Position() const;
    // Sets the orientation from the rotation rows of a transform (its translation is ignored).
    void SetRotation(const PhysMatrix& rotation);
    // The body's pose as a layer transform.
    PhysMatrix Transform() const;

    void SetLinearVelocity(const PhysVector& velocity);
    PhysVector LinearVelocity() const;
    void SetAngularVelocity(const PhysVector& velocity);
    PhysVector AngularVelocity() const;

    bool IsEnabled() const;
    void Enable();
    void Disable();

    void SetUserData(void* data) { m_userData = data; }
    void* UserData() const { return m_userData; }

private:
    friend class PhysUniverse;

    dxBody* m_body = nullptr;
    void* m_userData = nullptr;
    // Velocities at the start of the last step, for the acceleration test of auto-disabling.
    PhysVector m_lastLinear;
    PhysVector m_lastAngular;
    size_t m_slot = 0;
};

} // namespace platform
