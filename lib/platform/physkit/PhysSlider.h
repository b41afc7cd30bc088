// A prismatic or spring wheel: a wheel that slides along one axis of the chassis between two stops, with a
// motor along it.
#pragma once

#include "platform/physkit/PhysJoint.h"

namespace platform {

// Body 0 is the chassis and body 1 the wheel (or null: the world). Over an ODE slider joint, so the wheel
// keeps the chassis's orientation. The position is the wheel-side attachment's displacement from the
// chassis-side attachment along the axis. Each stop has a stiffness and a damping (kept as absolute values)
// and a restitution (clamped to 0..1); ODE's slider has one set for both stops, so before each step the layer
// gives it the set of the stop nearer to the wheel.
class PhysSlider final : public PhysJoint {
public:
    ~PhysSlider() override;

    // A world direction at the bodies' present poses; it turns with the chassis.
    void SetAxis(const PhysVector& axis);
    // Both in world coordinates at the bodies' present poses.
    void SetAttachments(const PhysVector& chassisSide, const PhysVector& wheelSide);
    float Position() const;
    // Calls the present configuration this position.
    void SetLimitPosition(float position);

    void SetStops(float lower, float upper);
    float LowerStop() const { return m_stops[0]; }
    float UpperStop() const { return m_stops[1]; }
    void SetStopStiffness(float lower, float upper);
    void SetStopDamping(float lower, float upper);
    void SetStopRestitution(float lower, float upper);
    // Index 0 the lower stop, 1 the upper.
    float StopStiffness(int stop) const { return m_stiffness[stop & 1]; }
    float StopDamping(int stop) const { return m_damping[stop & 1]; }
    float StopRestitution(int stop) const { return m_restitution[stop & 1]; }
    void SetLimitsOn(bool on) { m_limitsOn = on; }
    bool LimitsOn() const { return m_limitsOn; }

    // Drives the wheel along the axis towards a speed with at most a force.
    void SetMotor(float speed, float forceLimit);
    void SetMotorOn(bool on) { m_motorOn = on; }
    bool MotorOn() const { return m_motorOn; }
    float MotorSpeed() const { return m_speed; }
    float MotorForceLimit() const { return m_forceLimit; }

private:
    friend class PhysUniverse;
    PhysSlider(dxWorld* world, PhysBody* chassis, PhysBody* wheel);

    void BeforeStep(float seconds) override;
    void ApplyEnabled() override;

    dxJoint* m_joint = nullptr;
    // Position = m_origin - ODE's slider position (which grows as the chassis moves along the axis away from
    // the wheel).
    float m_origin = 0.0f;
    PhysVector m_axis{0.0f, 0.0f, 1.0f};
    float m_stops[2] = {-1e30f, 1e30f};
    float m_stiffness[2] = {0.0f, 0.0f};
    float m_damping[2] = {0.0f, 0.0f};
    float m_restitution[2] = {0.0f, 0.0f};
    bool m_limitsOn = false;
    float m_speed = 0.0f;
    float m_forceLimit = 0.0f;
    bool m_motorOn = false;
};

} // namespace platform
