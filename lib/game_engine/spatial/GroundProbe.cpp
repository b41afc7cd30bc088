// The ground probe's triangle look-up and plane.
#include "game_engine/spatial/GroundProbe.h"

#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/Universe.h"

// Looks up the triangle of a terrain quadtree under a point and derives the plane from which
// PlaneHeightAt reads the ground height. A failed look-up clears only found: corners and plane
// keep their earlier values, so found must be checked first.
bool IsInsideTriangleXY(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    auto edge = [&p](const Vector3d& from, const Vector3d& to) {
        return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
    };
    return edge(a, b) >= 0.0f && edge(b, c) >= 0.0f && edge(c, a) >= 0.0f;
}

float PlaneHeightAt(const Plane& plane, float x, float y)
{
    return (plane.nx * x + plane.ny * y + plane.d) * plane.w;
}

void GroundProbe::Update(float x, float y)
{
    Update(Universe::GetCurrentTerrain(), x, y);
}

void GroundProbe::Update(QuadTree* tree, float x, float y)
{
    Vector3d point{x, y, 0.0f};
    Vector3d triangle[3];
    found = tree && tree->GetQuadTreeTri(point, triangle) ? 1 : 0;
    if (!found)
        return;
    const Vector3d& a = triangle[0];
    const Vector3d& b = triangle[1];
    const Vector3d& c = triangle[2];
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
    Vector3d normal = Cross(b - a, c - b);
    const float length = normal.Length();
    normal = length < 1.0e-6f ? Vector3d{} : normal.Scaled(1.0f / length);
    plane.nx = normal.x;
    plane.ny = normal.y;
    plane.nz = normal.z;
    plane.d = -Dot(normal, c);
    // A vertical or degenerate triangle gets 0, which makes PlaneHeightAt return 0 there. For a
    // level, upward-facing triangle at z = 5, d = -5 and w = -1, giving -5 * -1 = 5.
    plane.w = normal.z != 0.0f ? -1.0f / normal.z : 0.0f;
}
