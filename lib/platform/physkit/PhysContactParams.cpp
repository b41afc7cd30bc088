// Setting contact parameters, with negative values refused as zero.
#include "platform/physkit/PhysContactParams.h"

#include "platform/physkit/PhysDiagnostics.h"

namespace platform {

namespace {

// Shared by the setters below; the two names serve only the diagnostic's text. A NaN fails the
// comparison as a negative value does, so it becomes zero too.
float NonNegative(float value, const char* setter, const char* what)
{
    if (value >= 0.0f)
        return value;
    PhysDiagnostic("PhysContactParams::%s: Negative %s not valid - setting to zero.\n", setter, what);
    return 0.0f;
}

} // namespace

void PhysContactParams::SetType(int type)
{
    // The range test relies on the enumerators running without gaps from the frictionless type to
    // the two-direction type. A refused value leaves the former type in force.
    if (type < kPhysContactFrictionless || type > kPhysContactFriction2D) {
        PhysDiagnostic("PhysContactParams::SetType: Contact type %d not valid - keeping %d.\n", type, m_type);
        return;
    }
    m_type = type;
}

void PhysContactParams::SetFriction(float friction)
{
    // Writes both directions, so a separate second friction has to be set after this call:
    // SetFriction(0.8) followed by SetSecondaryFriction(0.3) gives 0.8 and 0.3, while the reverse
    // order gives 0.8 twice.
    m_friction = m_secondaryFriction = NonNegative(friction, "SetFriction", "friction");
}

void PhysContactParams::SetSecondaryFriction(float friction)
{
    m_secondaryFriction = NonNegative(friction, "SetSecondaryFriction", "friction");
}

void PhysContactParams::SetPrimaryFriction(float friction)
{
    // Leaves the second direction as it was, unlike SetFriction.
    m_friction = NonNegative(friction, "SetPrimaryFriction", "friction");
}

void PhysContactParams::SetSoftness(float softness)
{
    m_softness = NonNegative(softness, "SetSoftness", "softness");
}

void PhysContactParams::SetAdhesion(float adhesion)
{
    m_adhesion = NonNegative(adhesion, "SetAdhesion", "adhesion");
}

void PhysContactParams::SetRestitution(float restitution)
{
    m_restitution = NonNegative(restitution, "SetRestitution", "restitution");
}

void PhysContactParams::SetPrimarySlip(float slip)
{
    m_primarySlip = NonNegative(slip, "SetPrimarySlip", "slip");
}

void PhysContactParams::SetSecondarySlip(float slip)
{
    m_secondarySlip = NonNegative(slip, "SetSecondarySlip", "slip");
}

} // namespace platform
