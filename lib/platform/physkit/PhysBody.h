// A rigid body of the dynamics world: mass properties, pose, velocities, forces, impulses and its enabled
// state.
#pragma once

#include "platform/physkit/PhysMatrix.h"

#include <cstddef>
#include <vector>

struct dxBody;

namespace platform {

class PhysModel;

// Made and destroyed by the universe; a new body is enabled, at the origin, with identity orientation, mass 1
// and inertia (1, 1, 1).
//
// The body has a frame of its own (its position and orientation) and a centre of mass placed in that frame by
// the centre-of-mass transform. ODE keeps the centre of mass at a body's origin, so the layer keeps ODE's
// body at the centre of mass and shifts the body's frame, its models and its readings by the offset:
// positions and transforms read and set here are the frame's, velocities are the centre of mass's. Masses and
// inertias that ODE cannot take (not positive, not finite) are kept as given but stepped as small positive
// values, with a diagnostic. Impulses are gathered and applied as velocity changes at the start of the next
// step; angular damping slows the spin implicitly at each step (a torque of minus damping times the angular
// velocity).
class PhysBody {
public:
    // Mass with a diagonal inertia tensor about the centre of mass.
    void SetMass(float mass, float inertiaX, float inertiaY, float inertiaZ);
    // The mass alone; the inertia is kept.
    void SetMass(float mass);
    void SetInertia(float inertiaX, float inertiaY, float inertiaZ);
    float Mass() const { return m_mass; }
    PhysVector Inertia() const { return m_inertia; }

    // The centre of mass relative to the body's frame; reading back returns what was set. Its translation
    // places the centre of mass; its rotation is kept but moves nothing (the inertia stays diagonal in the
    // body's frame).
    void SetCentreOfMassTransform(const PhysMatrix& transform);
    const PhysMatrix& CentreOfMassTransform() const { return m_centreOfMass; }
    // The centre of mass in the world.
    PhysVector CentreOfMass() const;

    void SetPosition(const PhysVector& position);
    PhysVector Position() const;
    // Sets the orientation from the rotation rows of a transform (its translation is ignored). The body's
    // position stays where it is.
    void SetRotation(const PhysMatrix& rotation);
    void SetQuaternion(const PhysQuaternion& rotation);
    PhysQuaternion Quaternion() const;
    // The body's pose as a layer transform.
    PhysMatrix Transform() const;

    void SetLinearVelocity(const PhysVector& velocity);
    PhysVector LinearVelocity() const;
    // Radians per second about the world axes.
    void SetAngularVelocity(const PhysVector& velocity);
    PhysVector AngularVelocity() const;
    // The velocity of a world point moving with the body.
    PhysVector PointVelocity(const PhysVector& point) const;

    // Forces and torques gathered for the next step; each step starts them again at zero.
    void ResetForces();
    void AddForce(const PhysVector& force);
    // A force at a world point adds the torque (point - centre of mass) x force too.
    void AddForceAtPosition(const PhysVector& force, const PhysVector& point);
    void AddTorque(const PhysVector& torque);
    PhysVector Force() const;
    PhysVector Torque() const;

    // Impulses gathered for the next step.
    void ResetImpulses();
    void AddImpulse(const PhysVector& impulse);
    void AddImpulseAtPosition(const PhysVector& impulse, const PhysVector& point);
    PhysVector Impulse() const { return m_impulse; }
    PhysVector AngularImpulse() const { return m_angularImpulse; }

    // Linear plus rotational.
    float KineticEnergy() const;

    void SetAngularDamping(float damping) { m_angularDamping = damping; }
    float AngularDamping() const { return m_angularDamping; }

    bool IsEnabled() const;
    void Enable();
    void Disable();

    void SetUserData(void* data) { m_userData = data; }
    void* UserData() const { return m_userData; }

private:
    friend class PhysUniverse;
    friend class PhysJoint;

    void ApplyMass();
    // The centre-of-mass offset in the body's frame.
    PhysVector Offset() const { return m_centreOfMass.TranslationPart(); }
    // Applies the gathered impulses and the angular damping before a step of the given length.
    void BeginStep(float seconds);
    // Whether BeginStep has anything to do.
    bool HasStepWork() const
    {
        return m_impulsePending || m_angularDamping > 0.0f;
    }
    // Keeps the velocities at the start of a step, for the acceleration test after it.
    void RememberVelocities();
    // Squared linear and angular acceleration over a step since RememberVelocities.
    void Accelerations(float seconds, float& linear, float& angular) const;

    dxBody* m_body = nullptr;
    void* m_userData = nullptr;
    float m_mass = 1.0f;
    PhysVector m_inertia{1.0f, 1.0f, 1.0f};
    PhysMatrix m_centreOfMass = PhysMatrix::Identity();
    PhysVector m_impulse;
    PhysVector m_angularImpulse;
    // Set once an impulse is added, until the impulses are reset.
    bool m_impulsePending = false;
    float m_angularDamping = 0.0f;
    // Models riding on the body, placed again when its centre of mass moves.
    std::vector<PhysModel*> m_riders;
    // Velocities at the start of the last step, for the acceleration test of auto-disabling.
    PhysVector m_lastLinear;
    PhysVector m_lastAngular;
    size_t m_slot = 0;
};

} // namespace platform
