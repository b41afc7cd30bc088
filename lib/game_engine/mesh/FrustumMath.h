// Box-against-plane tests shared by the frustum and its occluders.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

// The box corners nearest to and farthest from the plane's negative side: per axis the minimum where the
// plane's coefficient is at least 0, else the maximum, for the near corner; the other for the far corner.
inline void NearFarCorners(const Plane& plane, const Vector3d& minimum, const Vector3d& maximum,
                           Vector3d& near, Vector3d& far)
{
    near.x = plane.nx >= 0.0f ? minimum.x : maximum.x;
    far.x = plane.nx >= 0.0f ? maximum.x : minimum.x;
    near.y = plane.ny >= 0.0f ? minimum.y : maximum.y;
    far.y = plane.ny >= 0.0f ? maximum.y : minimum.y;
    near.z = plane.nz >= 0.0f ? minimum.z : maximum.z;
    far.z = plane.nz >= 0.0f ? maximum.z : minimum.z;
}

// True when the whole box lies strictly on the plane's negative side.
inline bool BoxBehindPlane(const Plane& plane, const Vector3d& minimum, const Vector3d& maximum)
{
    Vector3d near, far;
    NearFarCorners(plane, minimum, maximum, near, far);
    return plane.Value(near) <= 0.0f && plane.Value(far) < 0.0f;
}
