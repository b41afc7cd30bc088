// The plane of a ground triangle.
#include "vlengine/GroundPlane.h"

#include <cmath>

// Builds the plane that GroundPlaneHeight evaluates, with the division by nz done once in w.
Plane GroundPlaneFromTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    const Vector3d e1 = b - a;
    const Vector3d e2 = c - b;
    Vector3d n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle with almost no area gets a zero normal, so d and w become 0 and its height is 0
    // everywhere.
    n = length < 1.0e-6f ? Vector3d() : n.Scaled(1.0f / length);
    Plane plane;
    plane.nx = n.x;
    plane.ny = n.y;
    plane.nz = n.z;
    plane.d = -(n.x * c.x + n.y * c.y + n.z * c.z);
    plane.w = n.z != 0.0f ? -1.0f / n.z : 0.0f;
    return plane;
}
