// Planes as a unit normal and a distance, with the projection and segment tests against them.
#pragma once

#include "game_engine/core/Vector3d.h"

// Points p on the plane satisfy n . p + d = 0. w keeps -1 / nz (0 when nz is 0) for height look-ups. The
// frustum keeps unnormalised planes in the same record and sets only the first four values.
struct Plane {
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float d = 0.0f;
    float w = 0.0f;

    // The plane through a, b and c: normal (b - c) x (a - b) scaled to unit length, or zero when that
    // length is below 1e-6; d = -(n . a).
    static Plane FromTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c);

    Vector3d Normal() const { return {nx, ny, nz}; }
    // n . p + d: positive in front of the plane.
    float Value(const Vector3d& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
    // A point of the plane on the first axis whose normal component is not zero, tried z, y, x; the origin
    // for a zero normal.
    Vector3d AnyPoint() const;

    // The foot of p on the plane; AnyPoint itself when the normal is zero.
    void ProjectPoint(const Vector3d& p, Vector3d& out) const;
    // Where the segment from s along e meets the plane: false when e runs parallel to it, when the hit lies
    // behind s (t < 0) or, with limit, beyond s + e (t > 1).
    bool IntersectSegment(const Vector3d& s, const Vector3d& e, bool limit, float& t, Vector3d& point) const;
};
