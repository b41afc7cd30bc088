// The plane of a ground triangle and the height it gives a point, shared by the map queries, the ground
// height cache and the detail flora.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

// The plane of the triangle a, b, c: normal (b - a) x (c - b) scaled to unit length (zero below a length of
// 1e-6), d = -(n . c), w = -1 / nz (0 when nz is 0).
Plane GroundPlaneFromTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c);

// (x nx + y ny + d) w: the height of the plane over (x, y).
inline float GroundPlaneHeight(const Plane& plane, float x, float y)
{
    return (x * plane.nx + y * plane.ny + plane.d) * plane.w;
}
