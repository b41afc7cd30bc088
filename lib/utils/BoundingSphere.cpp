// Sphere intersection tests and Ritter's bounding sphere.
#include "utils/BoundingSphere.h"

#include <cmath>

namespace {

// Tests lines, rays and segments against a sphere and builds a sphere around points. The three
// intersection methods share Hit, which finds one crossing; the forward and segment forms then
// reject it by its offset from the origin. Hit relies on m_radiusSquared, so it must change
// together with m_radius.
float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float DistanceSquared(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Dot(d, d);
}

void Copy(float* to, const float from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

BoundingSphere::BoundingSphere(float x, float y, float z, float radius)
    : m_centre{x, y, z}, m_radius(radius), m_radiusSquared(radius * radius)
{
}

// Projects the centre onto the line and steps back half the chord. From the origin towards +x, a
// sphere at (5, 0, 0) with radius 2 gives l2 = 25, tca = 5, h2 = 4 and t = 3, so the hit is (3, 0,
// 0).
bool BoundingSphere::Hit(const float origin[3], const float direction[3], float hit[3]) const
{
    const float toCentre[3] = {m_centre[0] - origin[0], m_centre[1] - origin[1], m_centre[2] - origin[2]};
    const float l2 = Dot(toCentre, toCentre);
    float d[3];
    Copy(d, direction);
    if (l2 < m_radiusSquared) {
        // From inside, the far crossing along the direction is the nearer one along its opposite.
        d[0] = -d[0];
        d[1] = -d[1];
        d[2] = -d[2];
    }
    const float tca = Dot(toCentre, d);
    // The squared half chord, by Pythagoras; this holds only for a direction of unit length.
    const float h2 = m_radiusSquared - (l2 - tca * tca);
    // Written as a negation so that a NaN also counts as a miss.
    if (!(h2 > 0.0f))
        return false;
    // From inside, t is negative and d is reversed, so the hit lies along the original direction.
    // With radius 2 around 0 and origin x = 1 looking to +x, t = 1 - 2 = -1 and the hit is at x =
    // 2.
    const float t = tca - std::sqrt(h2);
    hit[0] = origin[0] + d[0] * t;
    hit[1] = origin[1] + d[1] * t;
    hit[2] = origin[2] + d[2] * t;
    return true;
}

bool BoundingSphere::IntersectRay(const float origin[3], const float direction[3], float* hit) const
{
    // A local point keeps the caller's hit untouched on a miss and lets hit be null.
    float point[3];
    if (!Hit(origin, direction, point))
        return false;
    if (hit)
        Copy(hit, point);
    return true;
}

bool BoundingSphere::IntersectRayForward(const float origin[3], const float direction[3], float* hit) const
{
    float point[3];
    if (!Hit(origin, direction, point))
        return false;
    const float offset[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
    // A negative dot product means the hit is behind the origin; a hit exactly at the origin
    // counts.
    if (Dot(offset, direction) < 0.0f)
        return false;
    if (hit)
        Copy(hit, point);
    return true;
}

bool BoundingSphere::IntersectSegment(const float origin[3], const float direction[3], float length,
                                      float* hit) const
{
    float point[3];
    if (!Hit(origin, direction, point))
        return false;
    const float offset[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
    // Comparing squares saves a root; a hit at exactly length still counts.
    if (Dot(offset, direction) < 0.0f || length * length < Dot(offset, offset))
        return false;
    if (hit)
        Copy(hit, point);
    return true;
}

void BoundingSphere::FromPoints(const PointSource& source)
{
    const int count = source.GetPointCount();
    if (count <= 0) {
        *this = BoundingSphere();
        return;
    }

    // The points of smallest and largest x, y and z; the first of equal points stays.
    float minimum[3][3], maximum[3][3];
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k) {
            // Starting values that any coordinate strictly between -1e8 and 1e8 replaces.
            minimum[axis][k] = 1e8f;
            maximum[axis][k] = -1e8f;
        }
    }
    for (int i = 0; i < count; ++i) {
        float p[3];
        source.GetPoint(i, p[0], p[1], p[2]);
        for (int axis = 0; axis < 3; ++axis) {
            // Keeps the whole point, not just this coordinate, because the pairs are compared by
            // their distance in space.
            if (p[axis] < minimum[axis][axis])
                Copy(minimum[axis], p);
            if (p[axis] > maximum[axis][axis])
                Copy(maximum[axis], p);
        }
    }

    // The widest of the three pairs; the x pair unless another is strictly wider.
    int widest = 0;
    float widestSquared = DistanceSquared(minimum[0], maximum[0]);
    for (int axis = 1; axis < 3; ++axis) {
        const float span = DistanceSquared(minimum[axis], maximum[axis]);
        if (span > widestSquared) {
            widest = axis;
            widestSquared = span;
        }
    }
    for (int k = 0; k < 3; ++k)
        m_centre[k] = (minimum[widest][k] + maximum[widest][k]) * 0.5f;
    m_radiusSquared = DistanceSquared(maximum[widest], m_centre);
    m_radius = std::sqrt(m_radiusSquared);

    // Grow the sphere towards each point outside it, keeping its far side in place.
    for (int i = 0; i < count; ++i) {
        float p[3];
        // The points are fetched a second time, so the source must give the same ones in both
        // passes.
        source.GetPoint(i, p[0], p[1], p[2]);
        const float distanceSquared = DistanceSquared(p, m_centre);
        if (distanceSquared > m_radiusSquared) {
            const float distance = std::sqrt(distanceSquared);
            const float radius = (distance + m_radius) * 0.5f;
            // Moves the centre towards p. With centre 0, radius 1 and p at x = 3, the new radius
            // is 2 and the centre (2 * 0 + 1 * 3) / 3 = 1, covering -1 to 3. distance is above
            // zero here, as p lies outside the sphere.
            for (int k = 0; k < 3; ++k)
                m_centre[k] = (radius * m_centre[k] + (distance - radius) * p[k]) / distance;
            m_radius = radius;
            m_radiusSquared = radius * radius;
        }
    }
}
