// The relative-pose joint emulated over an ODE fixed joint or over ODE linear and angular motor rows.
#include "platform/physkit/PhysRelativePose.h"

#include "platform/physkit/PhysBody.h"

#include <ode/ode.h>

#include <cmath>

namespace platform {

namespace {

// Holds body 0 at a target pose relative to body 1 or the world through three ODE joints, of which
// either the fixed joint or the pair of motors is enabled, or none. The strengths choose the mode,
// and ApplyEnabled switches the joints whenever they or the enabled state change. BeforeStep then
// sets the fixed joint once for a given target, or works out the motors' speeds afresh from the
// present error. m_fixedSet links the two halves: a new attachment or orientation, or leaving the
// fixed mode, clears it so that the next step sets the joint again.
bool AllAtLeast(const float values[3], float limit)
{
    return values[0] >= limit && values[1] >= limit && values[2] >= limit;
}

bool AnyAtLeast(const float values[3], float limit)
{
    return values[0] >= limit || values[1] >= limit || values[2] >= limit;
}

} // namespace

PhysRelativePose::PhysRelativePose(dxWorld* world, PhysBody* body0, PhysBody* body1)
    : PhysJoint(kPhysRelativePose, body0, body1)
{
    // The null group leaves each joint to be destroyed singly, which the destructor does.
    m_fixed = dJointCreateFixed(world, nullptr);
    m_linearMotor = dJointCreateLMotor(world, nullptr);
    m_angularMotor = dJointCreateAMotor(world, nullptr);
    Attach(m_fixed);
    Attach(m_linearMotor);
    Attach(m_angularMotor);
    dJointSetLMotorNumAxes(m_linearMotor, 3);
    dJointSetAMotorMode(m_angularMotor, dAMotorUser);
    dJointSetAMotorNumAxes(m_angularMotor, 3);
    // ODE creates joints enabled, while the strengths start at zero and mean Free, so this turns
    // all three off until strengths are given.
    ApplyEnabled();
}

PhysRelativePose::~PhysRelativePose()
{
    dJointDestroy(m_fixed);
    dJointDestroy(m_linearMotor);
    dJointDestroy(m_angularMotor);
}

PhysRelativePose::Mode PhysRelativePose::CurrentMode() const
{
    // One weaker axis is enough to leave the fixed mode: five strengths at 1e10 and one at 1e9
    // give Motors.
    if (AllAtLeast(m_linear, kRigid) && AllAtLeast(m_angular, kRigid))
        return Mode::Fixed;
    if (AnyAtLeast(m_linear, kOff) || AnyAtLeast(m_angular, kOff))
        return Mode::Motors;
    return Mode::Free;
}

void PhysRelativePose::ApplyEnabled()
{
    const Mode mode = IsEnabled() ? CurrentMode() : Mode::Free;
    const auto apply = [](dxJoint* joint, bool on) {
        if (on)
            dJointEnable(joint);
        else
            dJointDisable(joint);
    };
    apply(m_fixed, mode == Mode::Fixed);
    apply(m_linearMotor, mode == Mode::Motors);
    apply(m_angularMotor, mode == Mode::Motors);
    if (mode != Mode::Fixed)
        m_fixedSet = false;
}

void PhysRelativePose::SetAttachment(int side, const PhysVector& position)
{
    m_attachment[side & 1] = position;
    // Only the fixed joint needs to be told; the motors read the attachments and orientation anew
    // before each step.
    m_fixedSet = false;
}

void PhysRelativePose::SetLinearStrength(const float strength[3])
{
    for (int i = 0; i < 3; ++i)
        m_linear[i] = strength[i];
    ApplyEnabled();
}

void PhysRelativePose::SetAngularStrength(const float strength[3])
{
    for (int i = 0; i < 3; ++i)
        m_angular[i] = strength[i];
    ApplyEnabled();
}

void PhysRelativePose::SetRelativeOrientation(const PhysQuaternion& orientation)
{
    m_orientation = orientation;
    m_fixedSet = false;
}

PhysVector PhysRelativePose::TargetPoint() const
{
    const PhysVector& a = m_attachment[1];
    if (!Body(1))
        return a;
    dVector3 world;
    dBodyGetRelPointPos(OdeBody(Body(1)), a.x, a.y, a.z, world);
    return {static_cast<float>(world[0]), static_cast<float>(world[1]), static_cast<float>(world[2])};
}

PhysQuaternion PhysRelativePose::TargetOrientation() const
{
    // Body 1's rotation stands on the left, so m_orientation is applied first and is taken in body
    // 1's frame.
    return Body(1) ? Multiply(Body(1)->Quaternion(), m_orientation) : m_orientation;
}

void PhysRelativePose::SetFixedTarget()
{
    // ODE's fixed joint keeps the bodies' poses at the time it is set: set it with body 0 at the target.
    dxBody* body = OdeBody(Body(0));
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    // ODE returns pointers into the body itself, which the calls below overwrite, so the pose is
    // copied to be put back afterwards.
    const dReal keptPosition[3] = {p[0], p[1], p[2]};
    const dQuaternion keptRotation = {q[0], q[1], q[2], q[3]};

    const PhysQuaternion target = TargetOrientation();
    const dQuaternion rotation = {target.w, target.x, target.y, target.z};
    // The rotation must be set before the arm is taken, since dBodyVectorToWorld uses the body's
    // current rotation.
    dBodySetQuaternion(body, rotation);
    const PhysVector& a = m_attachment[0];
    dVector3 arm;
    dBodyVectorToWorld(body, a.x, a.y, a.z, arm);
    const PhysVector point = TargetPoint();
    // Stepping back by the arm puts the attachment on the target: with an arm of (0, 1, 0) and a
    // point at (5, 3, 0), the body goes to (5, 2, 0).
    dBodySetPosition(body, point.x - arm[0], point.y - arm[1], point.z - arm[2]);
    dJointSetFixed(m_fixed);
    dBodySetQuaternion(body, keptRotation);
    dBodySetPosition(body, keptPosition[0], keptPosition[1], keptPosition[2]);
    m_fixedSet = true;
}

void PhysRelativePose::SetMotors(float seconds)
{
    // Body 1's axes in the world (the world's own for the world).
    dVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (Body(1)) {
        const dReal* r = dBodyGetRotation(OdeBody(Body(1)));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                axes[i][j] = r[j * 4 + i];
    }

    // Where body 0's attachment is against where it is held.
    const PhysVector& a = m_attachment[0];
    dVector3 at;
    dBodyGetRelPointPos(OdeBody(Body(0)), a.x, a.y, a.z, at);
    const PhysVector point = TargetPoint();
    const dReal offset[3] = {at[0] - point.x, at[1] - point.y, at[2] - point.z};

    // The rotation from the target orientation to body 0's, as a world rotation vector.
    PhysQuaternion error = Multiply(Body(0)->Quaternion(), Conjugate(TargetOrientation()));
    // A quaternion and its negative are the same rotation; a scalar part of zero or more picks the
    // shorter way, so 350 degrees becomes 10 the other way.
    if (error.w < 0.0f)
        error = {-error.w, -error.x, -error.y, -error.z};
    const double sine =
        std::sqrt(double(error.x) * error.x + double(error.y) * error.y + double(error.z) * error.z);
    // The vector part is the axis times the sine of half the angle, and the scale makes it the
    // axis times the angle: for 90 degrees, 1.5708 / 0.7071 = 2.221. Near zero the ratio tends to
    // 2, which also avoids dividing by zero.
    const double scale = sine > 1e-12 ? 2.0 * std::atan2(sine, double(error.w)) / sine : 2.0;
    const dReal turn[3] = {error.x * scale, error.y * scale, error.z * scale};

    for (int i = 0; i < 3; ++i) {
        const int group = i * dParamGroup;
        // Frame 0 gives the axes in world coordinates, so they must be set again each step as body
        // 1 turns.
        dJointSetLMotorAxis(m_linearMotor, i, 0, axes[i][0], axes[i][1], axes[i][2]);
        dJointSetAMotorAxis(m_angularMotor, i, 0, axes[i][0], axes[i][1], axes[i][2]);
        const float strengths[2] = {m_linear[i], m_angular[i]};
        // The error is split along each axis, and the speed below removes it in one step: 0.02 too
        // far over 0.01 seconds asks for -2.
        const dReal errors[2] = {dCalcVectorDot3(offset, axes[i]), dCalcVectorDot3(turn, axes[i])};
        dxJoint* motors[2] = {m_linearMotor, m_angularMotor};
        for (int kind = 0; kind < 2; ++kind) {
            const auto set = kind == 0 ? dJointSetLMotorParam : dJointSetAMotorParam;
            // A motor keeps its last force limit, so a free axis must have it set to zero.
            if (strengths[kind] < kOff) {
                set(motors[kind], dParamFMax + group, 0);
                continue;
            }
            // A hard row toward the target, as strong as the axis's strength allows.
            set(motors[kind], dParamVel + group, -errors[kind] / seconds);
            set(motors[kind], dParamCFM + group, 0);
            set(motors[kind], dParamFMax + group, strengths[kind]);
        }
    }
}

void PhysRelativePose::BeforeStep(float seconds)
{
    // SetMotors divides by the step's length, so an empty step ends here.
    if (seconds <= 0.0f)
        return;
    switch (CurrentMode()) {
    case Mode::Fixed:
        if (!m_fixedSet)
            SetFixedTarget();
        break;
    case Mode::Motors:
        SetMotors(seconds);
        break;
    case Mode::Free:
        break;
    }
}

} // namespace platform
