// A quadrilateral that hides, as seen from the eye, whatever lies wholly behind it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

// The corners are stored so that the eye sees them in one turning sense; the own plane has the eye on its
// positive side and each side plane runs through the eye and one edge, so that the hidden region is where
// all five planes are negative.
struct Occluder {
    Vector3d corners[4];
    Plane plane;
    Plane sides[4];

    // False when the eye lies within 0.1 of the quadrilateral's plane; corners may come in either sense.
    bool Set(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d);

    // True when the box is wholly behind all five planes.
    bool HidesBox(const Vector3d& minimum, const Vector3d& maximum) const;
    bool HidesPoint(const Vector3d& p) const;
    // True when all four points are hidden.
    bool HidesQuad(const Vector3d points[4]) const;
    bool HidesSphere(const Vector3d& centre, float radius) const;
};
