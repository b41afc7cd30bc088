// A cone limit: keeps an axis of body 0 within a half-angle of an axis of body 1 (or of the world).
#pragma once

#include "platform/physkit/PhysJoint.h"

namespace platform {

// ODE has no cone limit. Before each step the layer measures the angle between the two axes (with the turn
// the present spin would add over the step) and, once that goes past the half-angle, gives an ODE angular
// motor a one-sided stop about the axis that tilts them apart: ODE's solver then puts the torque that holds
// the body at the cone's edge.
class PhysConeLimit final : public PhysJoint {
public:
    ~PhysConeLimit() override;

    // Body 0's axis in its own frame; body 1's in its own, or in world coordinates for the world.
    void SetAxes(const PhysVector& bodyAxis, const PhysVector& otherAxis);
    void SetHalfAngle(float radians) { m_halfAngle = radians; }
    float HalfAngle() const { return m_halfAngle; }
    // The present angle between the two axes, in radians.
    float Angle() const;

private:
    friend class PhysUniverse;
    PhysConeLimit(dxWorld* world, PhysBody* body0, PhysBody* body1);

    void BeforeStep(float seconds) override;
    void ApplyEnabled() override;
    // Both axes in the world.
    void WorldAxes(PhysVector& bodyAxis, PhysVector& otherAxis) const;

    dxJoint* m_motor = nullptr;
    PhysVector m_axes[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    float m_halfAngle = 3.1415927f;
};

} // namespace platform
