// The cone limit over a one-axis ODE angular motor with a stop.
#include "platform/physkit/PhysConeLimit.h"

#include "platform/physkit/PhysBody.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

PhysVector Unit(const PhysVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? PhysVector{v.x / length, v.y / length, v.z / length}
                         : PhysVector{0.0f, 0.0f, 1.0f};
}

PhysVector ToWorld(dxBody* body, const PhysVector& v)
{
    // No body stands for the world, whose axis is already in world coordinates.
    if (!body)
        return v;
    dVector3 world;
    dBodyVectorToWorld(body, v.x, v.y, v.z, world);
    return {static_cast<float>(world[0]), static_cast<float>(world[1]), static_cast<float>(world[2])};
}

} // namespace

PhysConeLimit::PhysConeLimit(dxWorld* world, PhysBody* body0, PhysBody* body1)
    : PhysJoint(kPhysConeLimit, body0, body1)
{
    m_motor = dJointCreateAMotor(world, nullptr);
    Attach(m_motor);
    // In user mode the motor does not measure its own angle but takes the one it is given, which
    // is why BeforeStep must supply both axis and angle for every step.
    dJointSetAMotorMode(m_motor, dAMotorUser);
    dJointSetAMotorNumAxes(m_motor, 1);
    dJointSetAMotorAxis(m_motor, 0, 0, 1, 0, 0);
}

PhysConeLimit::~PhysConeLimit()
{
    dJointDestroy(m_motor);
}

void PhysConeLimit::ApplyEnabled()
{
    if (IsEnabled())
        dJointEnable(m_motor);
    else
        dJointDisable(m_motor);
}

void PhysConeLimit::SetAxes(const PhysVector& bodyAxis, const PhysVector& otherAxis)
{
    // Unit length lets the dot product of the two axes serve directly as the cosine of their
    // angle.
    m_axes[0] = Unit(bodyAxis);
    m_axes[1] = Unit(otherAxis);
}

void PhysConeLimit::WorldAxes(PhysVector& bodyAxis, PhysVector& otherAxis) const
{
    bodyAxis = ToWorld(OdeBody(Body(0)), m_axes[0]);
    otherAxis = ToWorld(OdeBody(Body(1)), m_axes[1]);
}

float PhysConeLimit::Angle() const
{
    PhysVector a;
    PhysVector b;
    WorldAxes(a, b);
    // Rounding can push the dot product of two unit vectors slightly beyond 1, where acos would
    // return NaN; the clamp prevents that.
    return std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f));
}

void PhysConeLimit::BeforeStep(float seconds)
{
    PhysVector a;
    PhysVector b;
    WorldAxes(a, b);
    const float angle = std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f));
    // The axis about which body 0's axis tilts away from the other one.
    const PhysVector tilt{b.y * a.z - b.z * a.y, b.z * a.x - b.x * a.z, b.x * a.y - b.y * a.x};
    // This length is the sine of the angle. Near zero the axes are parallel or opposite and define
    // no tilt axis to normalise, so the stop is opened for the step, clearing the one left from an
    // earlier step.
    const float length = std::sqrt(tilt.x * tilt.x + tilt.y * tilt.y + tilt.z * tilt.z);
    if (length < 1e-6f) {
        dJointSetAMotorParam(m_motor, dParamHiStop, dInfinity);
        return;
    }
    const PhysVector axis{tilt.x / length, tilt.y / length, tilt.z / length};
    // The relative spin about that axis, to stop the body before the step would carry it past the edge.
    const PhysVector spin0 = Body(0)->AngularVelocity();
    // The world does not spin, so without a second body only body 0's spin counts.
    const PhysVector spin1 = Body(1) ? Body(1)->AngularVelocity() : PhysVector{};
    const float opening =
        (spin0.x - spin1.x) * axis.x + (spin0.y - spin1.y) * axis.y + (spin0.z - spin1.z) * axis.z;
    // Only spin that widens the angle is added; closing spin never makes it look smaller than it
    // is. At 0.50 radians, opening at 2 radians per second over a 0.02 second step, the prediction
    // is 0.54, which already passes a half-angle of 0.52.
    const float predicted = angle + std::max(opening, 0.0f) * seconds;
    dJointSetAMotorAxis(m_motor, 0, 0, axis.x, axis.y, axis.z);
    dJointSetAMotorAngle(m_motor, 0, predicted);
    dJointSetAMotorParam(m_motor, dParamLoStop, -dInfinity);
    // With the low stop at minus infinity, the motor resists only a predicted angle beyond the
    // half-angle and leaves motion inside the cone free.
    dJointSetAMotorParam(m_motor, dParamHiStop, m_halfAngle);
}

} // namespace platform
