// Axis-aligned boxes: a minimum and a maximum corner.
#pragma once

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
};
