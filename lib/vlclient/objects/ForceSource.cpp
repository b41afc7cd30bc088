// The force source's goals and its step. Built without fused multiply-adds, so the step gives the same
// floats on every machine.
#include "vlclient/objects/ForceSource.h"

#include <algorithm>
#include <cmath>

namespace {

// Squared lengths below this count as no vector at all.
constexpr float kNoVectorSquared = 1e-30f;
// Squared contact normals below this do not define a surface.
constexpr float kNoNormalSquared = 1e-15f;
// Distances and accelerations up to this count as none.
constexpr float kNegligible = 1e-8f;
// Velocity changes up to this long are dropped rather than scaled.
constexpr float kNegligibleChange = 0.00001f;
// A standing direction goal stays reached while the object is no faster than this above its target speed.
constexpr float kStandingSlack = 0.01f;
// How far beyond the braking limit the braking toward a point may go.
constexpr float kBrakingMargin = 1.2f;

float NonNegative(float value)
{
    return value < 0.0f ? 0.0f : value;
}

} // namespace

void ForceSource::Clear()
{
    m_kind = kNone;
    m_vector = {};
    m_radius = 0.0f;
    m_magnitude = 0.0f;
    m_finalSpeed = 0.0f;
}

void ForceSource::Reset()
{
    Clear();
    m_kind = kDirection;
}

void ForceSource::SetDirection(const Vector3d& direction, const float& magnitude)
{
    m_kind = kDirection;
    m_radius = 0.0f;
    m_vector = direction;
    m_magnitude = NonNegative(magnitude);
    if (Dot(direction, direction) < kNoVectorSquared) {
        m_vector = {};
        m_magnitude = 0.0f;
    }
    m_finalSpeed = m_magnitude;
}

void ForceSource::SetPoint(const Vector3d& point, const float& radius, const float& speed,
                           const float& finalSpeed)
{
    m_kind = kPoint;
    m_vector = point;
    m_radius = NonNegative(radius);
    m_magnitude = NonNegative(speed);
    if (Dot(point, point) < kNoVectorSquared) {
        m_vector = {};
        m_magnitude = 0.0f;
    }
    m_finalSpeed = std::min(NonNegative(finalSpeed), m_magnitude);
}

void ForceSource::SetStrength(float strength)
{
    m_strength = NonNegative(strength);
}

void ForceSource::SetAcceleration(float acceleration)
{
    m_acceleration = NonNegative(acceleration);
}

void ForceSource::SetBraking(float braking)
{
    m_braking = NonNegative(braking);
}

bool ForceSource::Step(const MotionStep& step, int32_t mode, const Vector3d& g, const Vector3d& n,
                       const Vector3d& v, const Vector3d& p, float tolerance, Vector3d& dv,
                       Vector3d* applied) const
{
    if (mode == kModeNone || m_kind == kNone) {
        dv = {};
        if (applied != nullptr)
            *applied = {};
        return false;
    }
    Vector3d force = m_kind == kPoint ? m_vector - p : m_vector;
    // What the object already moves with along the surface.
    Vector3d along = v;
    if (mode == kModeSurface) {
        // The goal slides along gravity onto the surface; the velocity loses its part into the surface.
        const float gravityIntoSurface = Dot(g, n);
        if (gravityIntoSurface != 0.0f)
            force = force - g.Scaled(Dot(n, force) / gravityIntoSurface);
        const float normalSquared = Dot(n, n);
        if (normalSquared > kNoNormalSquared)
            along = along - n.Scaled(Dot(n, along) / normalSquared);
    }
    const float distance = force.Length();
    force = distance != 0.0f ? force.Scaled(1.0f / distance) : Vector3d{};
    float speed = m_magnitude * m_strength;
    float limit = m_acceleration;
    bool reached = false;
    if (m_kind == kPoint) {
        const float remaining = distance - (m_radius + tolerance);
        if (remaining > kNegligible) {
            if (limit > kNegligible) {
                const float finalSpeed = m_finalSpeed * m_strength;
                const float current = along.Length();
                // Half the difference of the squared speeds: the work per unit mass to reach the final speed.
                const float work = (finalSpeed - current) * (current + (finalSpeed - current) * 0.5f);
                const float reach = work / limit;
                if (remaining * remaining <= reach * reach) {
                    const float braking = std::max(m_braking, limit);
                    const float needed = -work / remaining;
                    speed = finalSpeed;
                    limit = std::min(needed >= limit ? needed : limit, braking * kBrakingMargin);
                }
            }
        } else {
            reached = true;
            speed = m_finalSpeed * m_strength;
        }
    } else if (speed == 0.0f) {
        reached = true;
    }
    const Vector3d desired = force.Scaled(speed);
    dv = desired - along;
    const float largest = limit * step.dt;
    const float change = dv.Length();
    if (change > largest)
        dv = change > kNegligibleChange ? dv.Scaled(largest / change) : Vector3d{};
    if (m_kind == kDirection && reached && (along + dv).Length() > speed + kStandingSlack)
        reached = false;
    if (applied != nullptr)
        *applied = desired;
    return reached;
}
