// The prismatic and spring wheels over ODE's slider joint.
#include "platform/physkit/PhysSlider.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A value that is not a number becomes 0 and a negative one loses its sign, so -200 is kept as
// 200.
float Absolute(float value)
{
    return std::isnan(value) ? 0.0f : std::fabs(value);
}

float Restitution(float value)
{
    // std::clamp hands a value that is not a number straight back, so that case is taken out
    // first.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace

PhysSlider::PhysSlider(dxWorld* world, PhysBody* chassis, PhysBody* wheel)
    : PhysJoint(kPhysSlider, chassis, wheel)
{
    m_joint = dJointCreateSlider(world, nullptr);
    // The bodies go on before the axis is set, because ODE stores the axis relative to the bodies
    // attached at that moment.
    Attach(m_joint);
    dJointSetSliderAxis(m_joint, 0, 0, 1);
}

PhysSlider::~PhysSlider()
{
    dJointDestroy(m_joint);
}

void PhysSlider::ApplyEnabled()
{
    if (IsEnabled())
        dJointEnable(m_joint);
    else
        dJointDisable(m_joint);
}

void PhysSlider::SetAxis(const PhysVector& axis)
{
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Written as a negation so that a length that is not a number is turned away along with zero;
    // the old axis and origin then stay.
    if (!(length > 0.0f))
        return;
    const float kept = Position();
    m_axis = {axis.x / length, axis.y / length, axis.z / length};
    // ODE takes the present configuration as its zero again.
    dJointSetSliderAxis(m_joint, m_axis.x, m_axis.y, m_axis.z);
    SetLimitPosition(kept);
}

void PhysSlider::SetAttachments(const PhysVector& chassisSide, const PhysVector& wheelSide)
{
    // The difference is projected on the axis: with axis (0, 0, 1), attachments at heights 1.0 and
    // 0.7 give position -0.3.
    SetLimitPosition((wheelSide.x - chassisSide.x) * m_axis.x + (wheelSide.y - chassisSide.y) * m_axis.y +
                     (wheelSide.z - chassisSide.z) * m_axis.z);
}

float PhysSlider::Position() const
{
    return m_origin - static_cast<float>(dJointGetSliderPosition(m_joint));
}

void PhysSlider::SetLimitPosition(float position)
{
    m_origin = position + static_cast<float>(dJointGetSliderPosition(m_joint));
}

void PhysSlider::SetStops(float lower, float upper)
{
    m_stops[0] = lower;
    m_stops[1] = upper;
}

void PhysSlider::SetStopStiffness(float lower, float upper)
{
    m_stiffness[0] = Absolute(lower);
    m_stiffness[1] = Absolute(upper);
}

void PhysSlider::SetStopDamping(float lower, float upper)
{
    m_damping[0] = Absolute(lower);
    m_damping[1] = Absolute(upper);
}

void PhysSlider::SetStopRestitution(float lower, float upper)
{
    m_restitution[0] = Restitution(lower);
    m_restitution[1] = Restitution(upper);
}

void PhysSlider::SetMotor(float speed, float forceLimit)
{
    m_speed = speed;
    m_forceLimit = Absolute(forceLimit);
}

void PhysSlider::BeforeStep(float seconds)
{
    // ODE's stops are in its own measure, which runs against ours.
    if (m_limitsOn && m_stops[0] <= m_stops[1]) {
        // Opening the high stop first keeps the new low stop from standing above the previous
        // step's high stop.
        dJointSetSliderParam(m_joint, dParamHiStop, dInfinity);
        // The sign change swaps the stops: with origin 1.0 and stops 0.2 and 0.5, ODE gets 0.5 as
        // its low stop and 0.8 as its high one.
        dJointSetSliderParam(m_joint, dParamLoStop, m_origin - m_stops[1]);
        dJointSetSliderParam(m_joint, dParamHiStop, m_origin - m_stops[0]);
        const int stop = Position() < 0.5f * (m_stops[0] + m_stops[1]) ? 0 : 1;
        float erp = 0.0f;
        float cfm = 0.0f;
        SpringParameters(m_stiffness[stop], m_damping[stop], seconds, erp, cfm);
        dJointSetSliderParam(m_joint, dParamStopERP, erp);
        dJointSetSliderParam(m_joint, dParamStopCFM, cfm);
        dJointSetSliderParam(m_joint, dParamBounce, m_restitution[stop]);
    } else {
        dJointSetSliderParam(m_joint, dParamLoStop, -dInfinity);
        dJointSetSliderParam(m_joint, dParamHiStop, dInfinity);
    }
    // ODE's position falls as ours grows, so the speed is negated too. A force limit of 0 is what
    // switches the motor off.
    dJointSetSliderParam(m_joint, dParamVel, -m_speed);
    dJointSetSliderParam(m_joint, dParamFMax, m_motorOn ? m_forceLimit : 0.0f);
}

} // namespace platform
