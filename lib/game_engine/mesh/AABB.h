// Axis-aligned boxes: a minimum and a maximum corner.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

struct AABB {
    // The box that any first point replaces on every axis.
    static constexpr float kEmptyMinimum = 1.0e9f;
    static constexpr float kEmptyMaximum = -1.0e9f;

    Vector3d minimum;
    Vector3d maximum;

    // All six values zero.
    void Clear()
    {
        minimum = {};
        maximum = {};
    }
    // Minimum 1e9 and maximum -1e9 on every axis, so that the first Grow sets both corners.
    void SetEmpty()
    {
        minimum.Set(kEmptyMinimum, kEmptyMinimum, kEmptyMinimum);
        maximum.Set(kEmptyMaximum, kEmptyMaximum, kEmptyMaximum);
    }
    // Boxes overlap unless one's minimum exceeds the other's maximum on some axis; touching faces overlap.
    bool Overlaps(const AABB& other) const
    {
        return !(minimum.x > other.maximum.x || other.minimum.x > maximum.x || minimum.y > other.maximum.y ||
                 other.minimum.y > maximum.y || minimum.z > other.maximum.z || other.minimum.z > maximum.z);
    }
    // Whether the triangle touches the box: a corner inside answers at once, corners all beyond one face
    // reject it, and anything else is clipped against the box.
    bool IntersectsTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c) const;

    // Widens the box to hold the point.
    void Grow(const Vector3d& p)
    {
        if (p.x < minimum.x)
            minimum.x = p.x;
        if (p.x > maximum.x)
            maximum.x = p.x;
        if (p.y < minimum.y)
            minimum.y = p.y;
        if (p.y > maximum.y)
            maximum.y = p.y;
        if (p.z < minimum.z)
            minimum.z = p.z;
        if (p.z > maximum.z)
            maximum.z = p.z;
    }
    // Widens the box to hold the point (x, y, z) transformed by m as a row vector, translation included.
    void GrowTransformed(const Matrix& m, float x, float y, float z)
    {
        Grow({x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
              x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
              x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]});
    }
};
