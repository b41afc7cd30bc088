// A car wheel: a wheel that spins about its hinge axis, steers about the steering axis and rides a
// suspension along it.
#pragma once

#include "platform/physkit/PhysJoint.h"

namespace platform {

// Body 0 is the chassis and body 1 the wheel. Over an ODE hinge-2 joint (axis 1 steering, axis 2 hinge): the
// suspension spring is the joint's suspension, its error reduction and force mixing made from the stiffness
// and damping over each step. ODE has no suspension travel, so after each step the layer puts a wheel that
// went past its low or high limit back on the limit and takes away its speed outwards; the limit softness is
// kept and read back but acts on nothing. Positions along the steering axis are measured from the attachment
// position, positive along the axis; the spring rests at the reference.
class PhysCarWheel final : public PhysJoint {
public:
    ~PhysCarWheel() override;

    // The attachment, in world coordinates at the bodies' present poses.
    void SetPosition(const PhysVector& position);
    // World directions at the bodies' present poses; the hinge axis turns with the wheel's steering. The
    // joint takes the two axes together once they are not parallel, keeping its former pair until then.
    void SetHingeAxis(const PhysVector& axis);
    void SetSteeringAxis(const PhysVector& axis);

    void SetSuspension(float stiffness, float damping, float softness, float lowLimit, float highLimit,
                       float reference);
    float Stiffness() const { return m_stiffness; }
    float Damping() const { return m_damping; }
    float Softness() const { return m_softness; }
    float LowLimit() const { return m_low; }
    float HighLimit() const { return m_high; }
    float Reference() const { return m_reference; }
    // Where the wheel is along the steering axis.
    float SuspensionPosition() const;

    // A locked wheel does not steer.
    void SetSteeringLock(bool locked);
    bool SteeringLock() const { return m_locked; }
    // Drives the wheel's spin about the hinge axis towards a speed with at most a force.
    void SetHingeMotor(float speed, float forceLimit);
    // Drives the steering towards a speed with at most a force; a positive speed turns the wheel to the left
    // (counterclockwise about the steering axis).
    void SetSteeringMotor(float speed, float forceLimit);
    float HingeMotorSpeed() const;
    float HingeMotorForceLimit() const;
    float SteeringMotorSpeed() const;
    float SteeringMotorForceLimit() const;
    // The wheel's steering angle against the chassis in radians, to the left positive.
    float SteeringAngle() const;

private:
    friend class PhysUniverse;
    PhysCarWheel(dxWorld* world, PhysBody* chassis, PhysBody* wheel);

    void BeforeStep(float seconds) override;
    void AfterStep(float seconds) override;
    void ApplyEnabled() override;
    // Gives ODE both axes unless they are parallel.
    void ApplyAxes();
    // Places ODE's anchor at the attachment moved by the reference along the steering axis.
    void ApplyAnchor();
    // The attachment and steering axis in the world.
    PhysVector AttachmentWorld() const;
    PhysVector SteeringAxisWorld() const;

    dxJoint* m_joint = nullptr;
    // The attachment and the two axes in the chassis's frame (from its centre of mass).
    PhysVector m_attachment;
    PhysVector m_steeringAxis{0.0f, 0.0f, 1.0f};
    PhysVector m_hingeAxis{1.0f, 0.0f, 0.0f};
    bool m_hasPosition = false;
    float m_stiffness = 0.0f;
    float m_damping = 0.0f;
    float m_softness = 0.0f;
    float m_low = -1e30f;
    float m_high = 1e30f;
    float m_reference = 0.0f;
    bool m_locked = false;
};

} // namespace platform
