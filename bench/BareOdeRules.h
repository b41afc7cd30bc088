// What the rigid-body layer does around ODE on every step that a bare ODE reference must do too, so that
// both do the same work: a sweep-and-prune space, no test of a pair when neither side rides an awake body,
// and a body kept awake while it accelerates (ODE itself only compares speeds).
#pragma once

#include <ode/ode.h>

#include <array>
#include <vector>

namespace bare_ode {

// The layer's space kind.
inline dSpaceID CreateSpace()
{
    return dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
}

// The layer's sleeping rule for pairs: fixed or resting against fixed or resting is not tested.
inline bool EitherAwake(dGeomID a, dGeomID b)
{
    dBodyID first = dGeomGetBody(a);
    dBodyID second = dGeomGetBody(b);
    return (first && dBodyIsEnabled(first)) || (second && dBodyIsEnabled(second));
}

// The layer's sleeping rule for bodies: thresholds on squared linear and angular acceleration over a step,
// as the physics factory sets them.
class AccelerationWake {
public:
    AccelerationWake(float linear = 0.5f, float angular = 0.02f) : m_linear(linear), m_angular(angular) {}

    void Add(dBodyID body)
    {
        m_bodies.push_back(body);
        m_last.emplace_back();
    }

    void BeforeStep()
    {
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            const dReal* v = dBodyGetLinearVel(m_bodies[i]);
            const dReal* w = dBodyGetAngularVel(m_bodies[i]);
            m_last[i] = {v[0], v[1], v[2], w[0], w[1], w[2]};
        }
    }

    void AfterStep(float seconds)
    {
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            dBodyID body = m_bodies[i];
            if (!dBodyIsEnabled(body))
                continue;
            const dReal* v = dBodyGetLinearVel(body);
            const dReal* w = dBodyGetAngularVel(body);
            if (Squared(v, &m_last[i][0], seconds) > m_linear ||
                Squared(w, &m_last[i][3], seconds) > m_angular)
                dBodyEnable(body);
        }
    }

    int Awake() const
    {
        int n = 0;
        for (dBodyID body : m_bodies)
            n += dBodyIsEnabled(body);
        return n;
    }

private:
    static float Squared(const dReal* now, const dReal* before, float seconds)
    {
        float sum = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = static_cast<float>(now[axis] - before[axis]) / seconds;
            sum += d * d;
        }
        return sum;
    }

    float m_linear;
    float m_angular;
    std::vector<dBodyID> m_bodies;
    std::vector<std::array<dReal, 6>> m_last;
};

} // namespace bare_ode
