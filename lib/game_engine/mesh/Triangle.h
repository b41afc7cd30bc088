// The segment and triangle intersection that ray tests against mesh triangles share.
#pragma once

#include "game_engine/core/Vector3d.h"

// The Moeller-Trumbore test in single precision. Callers pass as direction the unit vector from the
// segment's end to its start and as origin the start, so the accepted side is t < 0: a hit lies from the
// start towards the end. A hit exactly on an edge, or a direction in the triangle's plane, is no hit.
struct Triangle {
    static bool IntersectRay(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& origin,
                             const Vector3d& direction, Vector3d& hit);
};
