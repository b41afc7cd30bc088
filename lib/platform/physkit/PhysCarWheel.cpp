// The car wheel over ODE's hinge-2 joint, with the suspension travel held by the layer.
#include "platform/physkit/PhysCarWheel.h"

#include "platform/physkit/PhysBody.h"

#include <ode/ode.h>

#include <cmath>

namespace platform {

namespace {

// The squared sine below which two axes count as parallel.
constexpr float kParallel = 1e-6f;

// Narrows ODE's dReal, which may be double, to float. Only the first three values are read, as a
// dVector3 carries a fourth that is mere padding.
PhysVector ToVector(const dReal* v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

float Dot(const PhysVector& a, const PhysVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A vector of length zero yields the z axis instead of a division by zero, so callers always
// receive a usable direction. For example (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
PhysVector Unit(const PhysVector& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? PhysVector{v.x / length, v.y / length, v.z / length}
                         : PhysVector{0.0f, 0.0f, 1.0f};
}

} // namespace

PhysCarWheel::PhysCarWheel(dxWorld* world, PhysBody* chassis, PhysBody* wheel)
    : PhysJoint(kPhysCarWheel, chassis, wheel)
{
    // Created outside any joint group, so the joint lives until the destructor destroys it.
    m_joint = dJointCreateHinge2(world, nullptr);
    Attach(m_joint);
    SetSteeringLock(false);
}

PhysCarWheel::~PhysCarWheel()
{
    dJointDestroy(m_joint);
}

void PhysCarWheel::ApplyEnabled()
{
    if (IsEnabled())
        dJointEnable(m_joint);
    else
        dJointDisable(m_joint);
}

void PhysCarWheel::SetPosition(const PhysVector& position)
{
    dVector3 local;
    // The point is kept in the chassis's frame, so the attachment travels and turns with the
    // chassis; AttachmentWorld turns it back into world coordinates whenever it is needed.
    dBodyGetPosRelPoint(OdeBody(Body(0)), position.x, position.y, position.z, local);
    m_attachment = ToVector(local);
    // Until this is set ApplyAnchor does nothing, so an axis or a reference given earlier is only
    // stored and takes effect on the anchor here.
    m_hasPosition = true;
    ApplyAnchor();
}

void PhysCarWheel::SetHingeAxis(const PhysVector& axis)
{
    const PhysVector unit = Unit(axis);
    dVector3 local;
    // A direction is only rotated into the chassis's frame, not shifted by the body's position as
    // the attachment point is.
    dBodyVectorFromWorld(OdeBody(Body(0)), unit.x, unit.y, unit.z, local);
    m_hingeAxis = ToVector(local);
    ApplyAxes();
}

void PhysCarWheel::SetSteeringAxis(const PhysVector& axis)
{
    const PhysVector unit = Unit(axis);
    dVector3 local;
    dBodyVectorFromWorld(OdeBody(Body(0)), unit.x, unit.y, unit.z, local);
    m_steeringAxis = ToVector(local);
    ApplyAxes();
    // The rest position lies m_reference along the steering axis from the attachment, so a new
    // axis direction moves the anchor too. The hinge axis has no part in that sum, which is why
    // SetHingeAxis leaves the anchor alone.
    ApplyAnchor();
}

void PhysCarWheel::ApplyAxes()
{
    // ODE stops the program on two parallel axes: the pair reaches it only once the axes stand apart.
    const PhysVector steering = SteeringAxisWorld();
    dVector3 hinge;
    dBodyVectorToWorld(OdeBody(Body(0)), m_hingeAxis.x, m_hingeAxis.y, m_hingeAxis.z, hinge);
    // The cross product of the two axes. Both have unit length, so its squared length is the
    // squared sine of the angle between them, and the 1e-6 threshold corresponds to about 0.001
    // radians.
    const float cx = steering.y * static_cast<float>(hinge[2]) - steering.z * static_cast<float>(hinge[1]);
    const float cy = steering.z * static_cast<float>(hinge[0]) - steering.x * static_cast<float>(hinge[2]);
    const float cz = steering.x * static_cast<float>(hinge[1]) - steering.y * static_cast<float>(hinge[0]);
    if (cx * cx + cy * cy + cz * cz < kParallel)
        return;
    const dVector3 world = {steering.x, steering.y, steering.z};
    dJointSetHinge2Axes(m_joint, world, hinge);
}

PhysVector PhysCarWheel::AttachmentWorld() const
{
    dVector3 world;
    dBodyGetRelPointPos(OdeBody(Body(0)), m_attachment.x, m_attachment.y, m_attachment.z, world);
    return ToVector(world);
}

PhysVector PhysCarWheel::SteeringAxisWorld() const
{
    dVector3 world;
    dBodyVectorToWorld(OdeBody(Body(0)), m_steeringAxis.x, m_steeringAxis.y, m_steeringAxis.z, world);
    return ToVector(world);
}

void PhysCarWheel::ApplyAnchor()
{
    if (!m_hasPosition)
        return;
    // ODE's spring pulls the wheel's anchor onto the chassis's: the chassis's goes to the rest position and
    // the wheel's to the wheel's centre, by setting the anchor while the wheel stands at the rest position.
    const PhysVector base = AttachmentWorld();
    const PhysVector axis = SteeringAxisWorld();
    // With the attachment at height 1, the axis straight up and a reference of -0.3, the rest
    // position is at height 0.7.
    const PhysVector rest{base.x + m_reference * axis.x, base.y + m_reference * axis.y,
                          base.z + m_reference * axis.z};
    dxBody* wheel = OdeBody(Body(1));
    const dReal* at = dBodyGetPosition(wheel);
    // The position is copied out because dBodyGetPosition returns a pointer into the body itself,
    // which the next call overwrites; restoring through that pointer would leave the wheel at the
    // rest position.
    const dReal kept[3] = {at[0], at[1], at[2]};
    dBodySetPosition(wheel, rest.x, rest.y, rest.z);
    dJointSetHinge2Anchor(m_joint, rest.x, rest.y, rest.z);
    // The joint keeps its anchor relative to each body, so moving the wheel back does not undo the
    // anchor: the distance between the wheel's centre and the rest position becomes the spring's
    // deflection.
    dBodySetPosition(wheel, kept[0], kept[1], kept[2]);
}

void PhysCarWheel::SetSuspension(float stiffness, float damping, float softness, float lowLimit,
                                 float highLimit, float reference)
{
    m_stiffness = stiffness;
    m_damping = damping;
    m_softness = softness;
    m_low = lowLimit;
    m_high = highLimit;
    // Only the reference shifts the anchor. The stiffness and damping are picked up by BeforeStep
    // and the limits by AfterStep, so they need no call to ODE here.
    const bool moved = reference != m_reference;
    m_reference = reference;
    if (moved)
        ApplyAnchor();
}

float PhysCarWheel::SuspensionPosition() const
{
    const PhysVector base = AttachmentWorld();
    const PhysVector axis = SteeringAxisWorld();
    const PhysVector wheel = ToVector(dBodyGetPosition(OdeBody(Body(1))));
    // The projection on the axis drops any sideways offset. With the attachment at (0, 0, 1), the
    // wheel at (0.2, 0, 0.7) and the axis along z, the result is -0.3.
    return Dot({wheel.x - base.x, wheel.y - base.y, wheel.z - base.z}, axis);
}

void PhysCarWheel::SetSteeringLock(bool locked)
{
    m_locked = locked;
    // The high stop first, so that the low stop never lies above it.
    dJointSetHinge2Param(m_joint, dParamHiStop, locked ? 0 : dInfinity);
    dJointSetHinge2Param(m_joint, dParamLoStop, locked ? 0 : -dInfinity);
}

void PhysCarWheel::SetHingeMotor(float speed, float forceLimit)
{
    dJointSetHinge2Param(m_joint, dParamVel2, speed);
    // ODE expects a force limit that is not negative, so the sign is dropped; the direction comes
    // from the speed alone.
    dJointSetHinge2Param(m_joint, dParamFMax2, std::fabs(forceLimit));
}

// ODE turns and measures the first body (the chassis) against the second (the wheel); the steering here is
// the wheel's turn against the chassis, counterclockwise about the steering axis (to the left) positive.
void PhysCarWheel::SetSteeringMotor(float speed, float forceLimit)
{
    dJointSetHinge2Param(m_joint, dParamVel, -speed);
    dJointSetHinge2Param(m_joint, dParamFMax, std::fabs(forceLimit));
}

float PhysCarWheel::HingeMotorSpeed() const
{
    return static_cast<float>(dJointGetHinge2Param(m_joint, dParamVel2));
}

float PhysCarWheel::HingeMotorForceLimit() const
{
    return static_cast<float>(dJointGetHinge2Param(m_joint, dParamFMax2));
}

float PhysCarWheel::SteeringMotorSpeed() const
{
    // Undoes the negation in SetSteeringMotor: a speed of 1.5 is stored in ODE as -1.5 and reads
    // back as 1.5.
    return -static_cast<float>(dJointGetHinge2Param(m_joint, dParamVel));
}

float PhysCarWheel::SteeringMotorForceLimit() const
{
    return static_cast<float>(dJointGetHinge2Param(m_joint, dParamFMax));
}

float PhysCarWheel::SteeringAngle() const
{
    return -static_cast<float>(dJointGetHinge2Angle1(m_joint));
}

void PhysCarWheel::BeforeStep(float seconds)
{
    float erp = 0.0f;
    float cfm = 0.0f;
    // The error reduction and force mixing depend on the step's length as well as on the spring,
    // so they are worked out anew before each step.
    SpringParameters(m_stiffness, m_damping, seconds, erp, cfm);
    dJointSetHinge2Param(m_joint, dParamSuspensionERP, erp);
    dJointSetHinge2Param(m_joint, dParamSuspensionCFM, cfm);
}

// Runs on the poses and velocities that the step has just produced, and needs both bodies. A wheel
// within its limits, or exactly on one, is left untouched.
void PhysCarWheel::AfterStep(float)
{
    const float position = SuspensionPosition();
    float limit = 0.0f;
    if (position > m_high)
        limit = m_high;
    else if (position < m_low)
        limit = m_low;
    else
        return;
    PhysBody* chassis = Body(0);
    PhysBody* wheel = Body(1);
    const PhysVector axis = SteeringAxisWorld();
    // The signed way back to the limit: at position 0.13 with a high limit of 0.1 the shift is
    // -0.03 along the axis. Only the wheel moves; the chassis stays where it is.
    const float shift = limit - position;
    const PhysVector centre = wheel->CentreOfMass();
    const PhysVector moved{centre.x + shift * axis.x, centre.y + shift * axis.y, centre.z + shift * axis.z};
    dBodySetPosition(OdeBody(wheel), moved.x, moved.y, moved.z);
    // Whatever speed still carries the wheel outwards goes.
    const PhysVector own = wheel->LinearVelocity();
    // The chassis's velocity at the wheel's corrected centre, including what its spin adds there.
    // Subtracting it keeps the motion that the wheel shares with the chassis from counting as
    // suspension speed.
    const PhysVector carried = chassis->PointVelocity(moved);
    const float outwards = Dot({own.x - carried.x, own.y - carried.y, own.z - carried.z}, axis);
    // Only the part along the axis and away from the range is removed, so rolling and sideways
    // speed remain and a wheel already on its way back keeps its speed. With a chassis at rest,
    // the axis along z and the wheel at its high limit, a velocity of (5, 0, 2) becomes (5, 0, 0).
    if ((limit == m_high && outwards > 0.0f) || (limit == m_low && outwards < 0.0f))
        wheel->SetLinearVelocity(
            {own.x - outwards * axis.x, own.y - outwards * axis.y, own.z - outwards * axis.z});
}

} // namespace platform
