// Body operations over ODE bodies.
#include "platform/physkit/PhysBody.h"

#include "platform/physkit/PhysOdeConvert.h"

namespace platform {

namespace {

PhysVector ToVector(const dReal* v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

} // namespace

void PhysBody::SetMass(float mass, float inertiaX, float inertiaY, float inertiaZ)
{
    dMass m;
    dMassSetParameters(&m, mass, 0, 0, 0, inertiaX, inertiaY, inertiaZ, 0, 0, 0);
    dBodySetMass(m_body, &m);
}

float PhysBody::Mass() const
{
    dMass m;
    dBodyGetMass(m_body, &m);
    return static_cast<float>(m.mass);
}

void PhysBody::SetPosition(const PhysVector& position)
{
    dBodySetPosition(m_body, position.x, position.y, position.z);
}

PhysVector PhysBody::Position() const
{
    return ToVector(dBodyGetPosition(m_body));
}

void PhysBody::SetRotation(const PhysMatrix& rotation)
{
    dMatrix3 r;
    ToOdeRotation(rotation, r);
    dBodySetRotation(m_body, r);
}

PhysMatrix PhysBody::Transform() const
{
    return FromOdePose(dBodyGetRotation(m_body), dBodyGetPosition(m_body));
}

void PhysBody::SetLinearVelocity(const PhysVector& velocity)
{
    dBodySetLinearVel(m_body, velocity.x, velocity.y, velocity.z);
}

PhysVector PhysBody::LinearVelocity() const
{
    return ToVector(dBodyGetLinearVel(m_body));
}

void PhysBody::SetAngularVelocity(const PhysVector& velocity)
{
    dBodySetAngularVel(m_body, velocity.x, velocity.y, velocity.z);
}

PhysVector PhysBody::AngularVelocity() const
{
    return ToVector(dBodyGetAngularVel(m_body));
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

} // namespace platform
