// Segment and triangle intersection.
#include "game_engine/mesh/Triangle.h"

// Solves for the hit's barycentric weights u and v and then for its distance t, leaving at the
// first bound that fails, so hit is written only when the result is true.
bool Triangle::IntersectRay(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& origin,
                            const Vector3d& direction, Vector3d& hit)
{
    const Vector3d e1 = b - a;
    const Vector3d e2 = c - a;
    const Vector3d p = Cross(direction, e2);
    const float det = Dot(e1, p);
    if (det == 0.0f)
        return false;
    const float inverse = 1.0f / det;
    const Vector3d s = origin - a;
    const float u = Dot(s, p) * inverse;
    // The negated form also turns away a NaN, which fails both comparisons.
    if (!(u > 0.0f && u < 1.0f))
        return false;
    const Vector3d q = Cross(s, e1);
    const float v = Dot(direction, q) * inverse;
    if (!(v > 0.0f && u + v < 1.0f))
        return false;
    const float t = Dot(e2, q) * inverse;
    if (!(t < 0.0f))
        return false;
    hit = origin + direction.Scaled(t);
    return true;
}
