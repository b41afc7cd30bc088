// Plane construction, projection and segment crossing.
#include "game_engine/mesh/Plane.h"

#include "game_engine/mesh/IntersectionTests.h"

// Builds planes from triangles and answers projection and segment queries by passing a point of
// the plane and its normal to the shared intersection routines.
Plane Plane::FromTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    Vector3d n = Cross(b - c, a - b);
    const float length = n.Length();
    // A degenerate triangle gets a zero normal instead of a division by almost nothing; d is then
    // 0 too, and Value gives 0 everywhere.
    n = length < 1e-6f ? Vector3d{} : n.Scaled(1.0f / length);
    Plane plane;
    plane.nx = n.x;
    plane.ny = n.y;
    plane.nz = n.z;
    plane.d = -Dot(n, a);
    plane.w = n.z != 0.0f ? -1.0f / n.z : 0.0f;
    return plane;
}

Vector3d Plane::AnyPoint() const
{
    // Solves the plane equation with the other two coordinates 0: nz = 0.5 and d = -2 give z = 4.
    if (nz != 0.0f)
        return {0.0f, 0.0f, -d / nz};
    if (ny != 0.0f)
        return {0.0f, -d / ny, 0.0f};
    if (nx != 0.0f)
        return {-d / nx, 0.0f, 0.0f};
    return {};
}

void Plane::ProjectPoint(const Vector3d& p, Vector3d& out) const
{
    ProjectPointOnPlane(p, AnyPoint(), Normal(), out);
}

bool Plane::IntersectSegment(const Vector3d& s, const Vector3d& e, bool limit, float& t,
                             Vector3d& point) const
{
    return IntersectSegmentPlane(s, e, AnyPoint(), Normal(), limit, t, point);
}
