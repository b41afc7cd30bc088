// The shared part of joints: enabling, attaching and spring parameters.
#include "platform/physkit/PhysJoint.h"

#include "platform/physkit/PhysBody.h"

#include <ode/ode.h>

#include <cfloat>
#include <cmath>

namespace platform {

void PhysJoint::Enable()
{
    m_enabled = true;
    ApplyEnabled();
}

void PhysJoint::Disable()
{
    m_enabled = false;
    ApplyEnabled();
}

dxBody* PhysJoint::OdeBody(const PhysBody* body)
{
    return body ? body->m_body : nullptr;
}

void PhysJoint::Attach(dxJoint* joint) const
{
    dJointAttach(joint, OdeBody(m_bodies[0]), OdeBody(m_bodies[1]));
}

void PhysJoint::SpringParameters(float stiffness, float damping, float seconds, float& erp, float& cfm)
{
    // In double: stiffness and damping may both be the largest float; an infinite one counts as that.
    const double k = std::isnan(stiffness) ? 0.0 : std::fmin(std::fabs(stiffness), FLT_MAX);
    const double d = std::isnan(damping) ? 0.0 : std::fmin(std::fabs(damping), FLT_MAX);
    const double sum = seconds * k + d;
    if (!(sum > 0.0)) {
        erp = 0.0f;
        cfm = 1e9f;
        return;
    }
    erp = static_cast<float>(seconds * k / sum);
    cfm = static_cast<float>(1.0 / sum);
}

} // namespace platform
