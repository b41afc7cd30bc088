// Ray against cylinder, after Cychosz and Waggenspack.
#include "game_engine/mesh/Cylinder.h"

#include <cmath>

// Intersects a ray with an endless cylinder by finding the point nearest the axis and stepping
// half a chord either way, which the member function turns into points for an upright cylinder.
bool IntersectRayCylinder(const Vector3d& start, const Vector3d& direction, const Vector3d& base,
                          const Vector3d& axis, float radius, float& entry, float& exit)
{
    const Vector3d rc = start - base;
    Vector3d n = Cross(direction, axis);
    const float ln = n.Length();
    if (ln == 0.0f) {
        entry = -1e21f;
        exit = 1e21f;
        const Vector3d across = rc - axis.Scaled(Dot(rc, axis));
        return across.Length() <= radius;
    }
    n = n.Scaled(1.0f / ln);
    const float d = std::fabs(Dot(rc, n));
    if (d > radius)
        return false;
    const float t = -Dot(Cross(rc, axis), n) / ln;
    const Vector3d o = Cross(n, axis).Normalized();
    // From (-5, 3, 0) along +x, radius 5 round the z axis: d = 3, t = 5, s = 4, so entry 1 and
    // exit 9. Distances are not clamped: a cylinder behind the start gives negative ones.
    const float s = std::fabs(std::sqrt(radius * radius - d * d) / Dot(direction, o));
    entry = t - s;
    exit = t + s;
    return true;
}

bool Cylinder::IntersectRay(const Vector3d& start, const Vector3d& direction, Vector3d& entryPoint,
                            Vector3d& exitPoint) const
{
    float entry, exit;
    if (!IntersectRayCylinder(start, direction, base, {0.0f, 0.0f, 1.0f}, radius, entry, exit))
        return false;
    entryPoint = start + direction.Scaled(entry);
    exitPoint = start + direction.Scaled(exit);
    return true;
}
