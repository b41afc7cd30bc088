// Occluder set-up and the hidden tests.
#include "game_engine/mesh/Occluder.h"

#include "game_engine/mesh/FrustumMath.h"

// Builds the region hidden behind a quadrilateral and tests shapes against it. Set orders the
// corners so that the eye is in front, then lays a plane through the eye and each edge; the tests
// ask whether a shape is behind all five planes. When Set returns false, the earlier planes and
// corners are left as they were.
bool Occluder::Set(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                   const Vector3d& d)
{
    const Plane own = Plane::FromTriangle(a, b, c);
    const float v = own.Value(eye);
    if (v >= -0.1f && v <= 0.1f)
        return false;
    if (v > 0.1f) {
        plane = own;
        corners[0] = a;
        corners[1] = b;
        corners[2] = c;
        corners[3] = d;
    } else {
        // The same plane facing the other way, through the same corners taken in the other sense.
        Plane flipped;
        const Vector3d n = Cross(b - a, c - b).Normalized();
        flipped.nx = n.x;
        flipped.ny = n.y;
        flipped.nz = n.z;
        flipped.d = -Dot(n, c);
        flipped.w = n.z != 0.0f ? -1.0f / n.z : 0.0f;
        plane = flipped;
        corners[0] = d;
        corners[1] = c;
        corners[2] = b;
        corners[3] = a;
    }
    // Relies on the corner order chosen above, which turns each side's normal outward so that
    // points seen through the quadrilateral get negative values.
    sides[0] = Plane::FromTriangle(eye, corners[0], corners[1]);
    sides[1] = Plane::FromTriangle(eye, corners[1], corners[2]);
    sides[2] = Plane::FromTriangle(eye, corners[2], corners[3]);
    sides[3] = Plane::FromTriangle(corners[3], corners[0], eye);
    return true;
}

bool Occluder::HidesBox(const Vector3d& minimum, const Vector3d& maximum) const
{
    if (!BoxBehindPlane(plane, minimum, maximum))
        return false;
    for (const Plane& side : sides)
        if (!BoxBehindPlane(side, minimum, maximum))
            return false;
    return true;
}

bool Occluder::HidesPoint(const Vector3d& p) const
{
    return HidesSphere(p, 0.0f);
}

// Four points suffice because the hidden region, an intersection of half-spaces, is convex:
// whatever lies between hidden points is hidden too.
bool Occluder::HidesQuad(const Vector3d points[4]) const
{
    for (int i = 0; i < 4; ++i)
        if (!HidesPoint(points[i]))
            return false;
    return true;
}

// Adding the radius tests the sphere's foremost point: value -3 with radius 2 gives -1, behind,
// but with radius 4 gives 1. Exactly 0 still counts as hidden.
bool Occluder::HidesSphere(const Vector3d& centre, float radius) const
{
    if (plane.Value(centre) + radius > 0.0f)
        return false;
    for (const Plane& side : sides)
        if (side.Value(centre) + radius > 0.0f)
            return false;
    return true;
}
