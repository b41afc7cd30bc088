// Body operations over ODE bodies, with the centre-of-mass offset, impulses and damping the layer adds.
#include "platform/physkit/PhysBody.h"

#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysModel.h"
#include "platform/physkit/PhysOdeConvert.h"

#include <cmath>

namespace platform {

namespace {

// The smallest mass and inertia stepped.
constexpr float kSmallest = 1e-6f;

// Carries out the body's operations on an ODE body, refusing values that would spoil its state.
// Most setters pass their input through Usable and then write straight to ODE, while readings are
// converted back to float. Changes of pose go through SetPosition and Transform, which hold the
// conversion between the body's frame and the centre of mass, and changes of mass go through
// ApplyMass. Impulses are the exception: they gather in this object until BeginStep turns them
// into velocity. Accelerations compares the present velocities with those RememberVelocities
// stored, so that call has to come first.
PhysVector ToVector(const dReal* v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

PhysVector Add(const PhysVector& a, const PhysVector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

PhysVector Subtract(const PhysVector& a, const PhysVector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

PhysVector Cross(const PhysVector& a, const PhysVector& b)
{
    // The order of the operands sets the sign: x cross y gives +z, y cross x gives -z.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Steppable(float value, const char* what)
{
    // The mass and inertia are divisors in the step and in BeginStep, so zero must not reach them.
    // A mass of 0 is stepped as 0.000001.
    if (std::isfinite(value) && value >= kSmallest)
        return value;
    PhysDiagnostic("PhysBody::SetMass: %s %g not valid - stepping with %g.\n", what, value, kSmallest);
    return kSmallest;
}

// Poses and speeds beyond this, and forces beyond the second, would overflow ODE's step into numbers that are
// not finite, which ends the process: they are refused.
constexpr float kLargestPlace = 1e9f;
constexpr float kLargestForce = 1e15f;

bool Usable(const PhysVector& v, float largest, const char* operation)
{
    // The finite test comes first, and one bad component refuses the whole vector, so a body never
    // takes part of a value.
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= largest &&
        std::fabs(v.y) <= largest && std::fabs(v.z) <= largest)
        return true;
    PhysDiagnostic("PhysBody::%s: (%g, %g, %g) not valid - ignored.\n", operation, v.x, v.y, v.z);
    return false;
}

} // namespace

void PhysBody::ApplyMass()
{
    dMass m;
    // The three zeros after the mass put the centre of mass at ODE's origin, which ODE requires of
    // a body; the last three leave the inertia without off-diagonal terms.
    dMassSetParameters(&m, Steppable(m_mass, "Mass"), 0, 0, 0, Steppable(m_inertia.x, "Inertia"),
                       Steppable(m_inertia.y, "Inertia"), Steppable(m_inertia.z, "Inertia"), 0, 0, 0);
    dBodySetMass(m_body, &m);
}

void PhysBody::SetMass(float mass, float inertiaX, float inertiaY, float inertiaZ)
{
    m_mass = mass;
    m_inertia = {inertiaX, inertiaY, inertiaZ};
    ApplyMass();
}

void PhysBody::SetMass(float mass)
{
    // ApplyMass sends mass and inertia together, so the stored inertia is passed on again, and a
    // stored value that is not valid is reported again too.
    m_mass = mass;
    ApplyMass();
}

void PhysBody::SetInertia(float inertiaX, float inertiaY, float inertiaZ)
{
    m_inertia = {inertiaX, inertiaY, inertiaZ};
    ApplyMass();
}

void PhysBody::SetCentreOfMassTransform(const PhysMatrix& transform)
{
    if (!Usable(transform.TranslationPart(), kLargestPlace, "SetCentreOfMassTransform"))
        return;
    // Read before the offset changes: Position works with the current offset, so reading it
    // afterwards would give a shifted frame.
    const PhysVector frame = Position();
    m_centreOfMass = transform;
    // Moves ODE's body to the new centre while the frame stays put. With the frame at (5, 0, 0),
    // no rotation and an offset changed from 0 to (1, 0, 0), ODE's body goes from x = 5 to x = 6.
    SetPosition(frame);
    // The shapes are placed after the body has moved, so that they follow the new offset.
    for (PhysModel* model : m_riders)
        model->PlaceShapes();
}

PhysVector PhysBody::CentreOfMass() const
{
    return ToVector(dBodyGetPosition(m_body));
}

void PhysBody::SetPosition(const PhysVector& position)
{
    // The offset is given in the body's frame and must be turned into world directions before it
    // is added. The limit is then tested on the sum, which is what ODE receives.
    const PhysVector centre = Add(position, Transform().TransformDirection(Offset()));
    if (!Usable(centre, kLargestPlace, "SetPosition"))
        return;
    dBodySetPosition(m_body, centre.x, centre.y, centre.z);
}

PhysVector PhysBody::Position() const
{
    return Transform().TranslationPart();
}

void PhysBody::SetRotation(const PhysMatrix& rotation)
{
    SetQuaternion(QuaternionOf(rotation));
}

void PhysBody::SetQuaternion(const PhysQuaternion& rotation)
{
    // This is the squared length, so the limit of 1e-12 below means a length of 0.000001.
    // Components so large that the sum overflows are refused as well.
    const float length =
        rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
    if (!std::isfinite(length) || length < 1e-12f) {
        PhysDiagnostic("PhysBody::SetQuaternion: Rotation not valid - ignored.\n");
        return;
    }
    // Turning ODE's body swings the frame around the centre of mass, so the frame's position is
    // taken before the turn and put back after it.
    const PhysVector frame = Position();
    // ODE also keeps the scalar part first. It normalizes what it is given, so the input need not
    // have unit length.
    const dQuaternion q = {rotation.w, rotation.x, rotation.y, rotation.z};
    dBodySetQuaternion(m_body, q);
    SetPosition(frame);
}

PhysQuaternion PhysBody::Quaternion() const
{
    const dReal* q = dBodyGetQuaternion(m_body);
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
}

PhysMatrix PhysBody::Transform() const
{
    PhysMatrix pose = FromOdePose(dBodyGetRotation(m_body), dBodyGetPosition(m_body));
    // The reverse of SetPosition: ODE's origin is the centre of mass, and taking away the turned
    // offset gives the frame's origin.
    pose.SetTranslation(Subtract(pose.TranslationPart(), pose.TransformDirection(Offset())));
    return pose;
}

void PhysBody::SetLinearVelocity(const PhysVector& velocity)
{
    if (!Usable(velocity, kLargestPlace, "SetLinearVelocity"))
        return;
    dBodySetLinearVel(m_body, velocity.x, velocity.y, velocity.z);
}

PhysVector PhysBody::LinearVelocity() const
{
    return ToVector(dBodyGetLinearVel(m_body));
}

void PhysBody::SetAngularVelocity(const PhysVector& velocity)
{
    if (!Usable(velocity, kLargestPlace, "SetAngularVelocity"))
        return;
    dBodySetAngularVel(m_body, velocity.x, velocity.y, velocity.z);
}

PhysVector PhysBody::AngularVelocity() const
{
    return ToVector(dBodyGetAngularVel(m_body));
}

PhysVector PhysBody::PointVelocity(const PhysVector& point) const
{
    // For a spin of 2 about z and a point 3 along x from the centre, the cross product adds (0, 6,
    // 0) to the linear velocity.
    return Add(LinearVelocity(), Cross(AngularVelocity(), Subtract(point, CentreOfMass())));
}

void PhysBody::ResetForces()
{
    dBodySetForce(m_body, 0, 0, 0);
    dBodySetTorque(m_body, 0, 0, 0);
}

void PhysBody::AddForce(const PhysVector& force)
{
    if (!Usable(force, kLargestForce, "AddForce"))
        return;
    dBodyAddForce(m_body, force.x, force.y, force.z);
}

void PhysBody::AddForceAtPosition(const PhysVector& force, const PhysVector& point)
{
    if (!Usable(force, kLargestForce, "AddForceAtPosition") ||
        !Usable(point, kLargestPlace, "AddForceAtPosition"))
        return;
    // ODE takes the lever arm from its own origin, which is the centre of mass here, so no
    // correction for the offset is needed.
    dBodyAddForceAtPos(m_body, force.x, force.y, force.z, point.x, point.y, point.z);
}

void PhysBody::AddTorque(const PhysVector& torque)
{
    if (!Usable(torque, kLargestForce, "AddTorque"))
        return;
    dBodyAddTorque(m_body, torque.x, torque.y, torque.z);
}

PhysVector PhysBody::Force() const
{
    return ToVector(dBodyGetForce(m_body));
}

PhysVector PhysBody::Torque() const
{
    return ToVector(dBodyGetTorque(m_body));
}

void PhysBody::ResetImpulses()
{
    m_impulse = {};
    m_angularImpulse = {};
    m_impulsePending = false;
}

void PhysBody::AddImpulse(const PhysVector& impulse)
{
    if (!Usable(impulse, kLargestForce, "AddImpulse"))
        return;
    m_impulse = Add(m_impulse, impulse);
    m_impulsePending = true;
}

void PhysBody::AddImpulseAtPosition(const PhysVector& impulse, const PhysVector& point)
{
    if (!Usable(impulse, kLargestForce, "AddImpulseAtPosition") ||
        !Usable(point, kLargestPlace, "AddImpulseAtPosition"))
        return;
    m_impulse = Add(m_impulse, impulse);
    // The lever arm uses the centre of mass at the time of this call, not at the step. An impulse
    // of (0, 10, 0) applied 2 along x from the centre adds (0, 0, 20).
    m_angularImpulse = Add(m_angularImpulse, Cross(Subtract(point, CentreOfMass()), impulse));
    m_impulsePending = true;
}

float PhysBody::KineticEnergy() const
{
    dMass m;
    // Read from ODE so that the energy matches the values being stepped, which differ from Mass()
    // and Inertia() when those were not valid.
    dBodyGetMass(m_body, &m);
    const PhysVector v = LinearVelocity();
    // The spin in the body's frame, where the inertia is diagonal.
    const PhysMatrix rotation = Transform();
    const PhysVector w = AngularVelocity();
    // Each row of the transform is a body axis in world directions, so the three products are the
    // spin about those axes.
    const PhysVector local{w.x * rotation.m[0][0] + w.y * rotation.m[0][1] + w.z * rotation.m[0][2],
                           w.x * rotation.m[1][0] + w.y * rotation.m[1][1] + w.z * rotation.m[1][2],
                           w.x * rotation.m[2][0] + w.y * rotation.m[2][1] + w.z * rotation.m[2][2]};
    const float linear = static_cast<float>(m.mass) * (v.x * v.x + v.y * v.y + v.z * v.z);
    const float angular = static_cast<float>(m.I[0]) * local.x * local.x +
                          static_cast<float>(m.I[5]) * local.y * local.y +
                          static_cast<float>(m.I[10]) * local.z * local.z;
    return 0.5f * (linear + angular);
}

bool PhysBody::IsEnabled() const
{
    return dBodyIsEnabled(m_body) != 0;
}

void PhysBody::Enable()
{
    dBodyEnable(m_body);
}

void PhysBody::Disable()
{
    dBodyDisable(m_body);
}

namespace {

// The squared length of the change per second; limits compared with it must be squared too. A
// change of 0.1 over 0.01 seconds is 10, returned as 100. The seconds must not be zero.
float LengthSquared(const PhysVector& a, const PhysVector& b, float seconds)
{
    const float dx = (a.x - b.x) / seconds;
    const float dy = (a.y - b.y) / seconds;
    const float dz = (a.z - b.z) / seconds;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void PhysBody::RememberVelocities()
{
    m_lastLinear = ToVector(dBodyGetLinearVel(m_body));
    m_lastAngular = ToVector(dBodyGetAngularVel(m_body));
}

void PhysBody::Accelerations(float seconds, float& linear, float& angular) const
{
    linear = LengthSquared(ToVector(dBodyGetLinearVel(m_body)), m_lastLinear, seconds);
    angular = LengthSquared(ToVector(dBodyGetAngularVel(m_body)), m_lastAngular, seconds);
}

// Impulses come before damping, so spin gained from an impulse is already damped in the same step.
void PhysBody::BeginStep(float seconds)
{
    const bool pushed = m_impulse.x != 0.0f || m_impulse.y != 0.0f || m_impulse.z != 0.0f ||
                        m_angularImpulse.x != 0.0f || m_angularImpulse.y != 0.0f ||
                        m_angularImpulse.z != 0.0f;
    if (pushed) {
        dMass m;
        dBodyGetMass(m_body, &m);
        const dReal* v = dBodyGetLinearVel(m_body);
        // An impulse of 10 on a mass of 2 adds 5 to the speed, whatever the length of the step.
        dBodySetLinearVel(m_body, v[0] + m_impulse.x / m.mass, v[1] + m_impulse.y / m.mass,
                          v[2] + m_impulse.z / m.mass);
        // The angular impulse turned into the body's frame, divided by the diagonal inertia, and back.
        const dReal* r = dBodyGetRotation(m_body);
        const dReal l[3] = {m_angularImpulse.x, m_angularImpulse.y, m_angularImpulse.z};
        dReal local[3];
        // ODE stores the rotation as rows of four, so r[i], r[4 + i] and r[8 + i] form column i,
        // which is body axis i; I[i * 5] picks the diagonal entries 0, 5 and 10.
        for (int i = 0; i < 3; ++i)
            local[i] = (r[0 + i] * l[0] + r[4 + i] * l[1] + r[8 + i] * l[2]) / m.I[i * 5];
        const dReal* w = dBodyGetAngularVel(m_body);
        dReal spin[3];
        for (int i = 0; i < 3; ++i)
            spin[i] = w[i] + r[i * 4 + 0] * local[0] + r[i * 4 + 1] * local[1] + r[i * 4 + 2] * local[2];
        dBodySetAngularVel(m_body, spin[0], spin[1], spin[2]);
        // Cleared once applied, or the next step would apply the same impulses again.
        ResetImpulses();
    }
    if (m_angularDamping > 0.0f && seconds > 0.0f) {
        // Implicit: each component about the body's axes shrinks by 1 / (1 + h c / I).
        dMass m;
        dBodyGetMass(m_body, &m);
        const dReal* r = dBodyGetRotation(m_body);
        const dReal* w = dBodyGetAngularVel(m_body);
        dReal local[3];
        // With a step of 0.01, damping 10 and inertia 1 the divisor is 1.1. Because it stays above
        // 1, strong damping slows the spin towards zero but cannot reverse it.
        for (int i = 0; i < 3; ++i)
            local[i] = (r[0 + i] * w[0] + r[4 + i] * w[1] + r[8 + i] * w[2]) /
                       (1.0 + seconds * m_angularDamping / m.I[i * 5]);
        dReal spin[3];
        for (int i = 0; i < 3; ++i)
            spin[i] = r[i * 4 + 0] * local[0] + r[i * 4 + 1] * local[1] + r[i * 4 + 2] * local[2];
        dBodySetAngularVel(m_body, spin[0], spin[1], spin[2]);
    }
}

} // namespace platform
