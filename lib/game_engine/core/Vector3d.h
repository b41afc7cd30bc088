// The engine's three-component float vector: positions and directions in the z-up world.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cmath>

struct Vector3d {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Vector3dFloat;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3d& Set(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
        return *this;
    }

    Vector3d operator+(const Vector3d& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vector3d operator-(const Vector3d& other) const { return {x - other.x, y - other.y, z - other.z}; }

    // Adds the components in place.
    Vector3d& Add(float dx, float dy, float dz)
    {
        x += dx;
        y += dy;
        z += dz;
        return *this;
    }

    Vector3d Scaled(float factor) const { return {x * factor, y * factor, z * factor}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // The vector scaled to unit length; a zero vector stays zero.
    Vector3d Normalized() const
    {
        const float length = Length();
        return length > 0.0f ? Scaled(1.0f / length) : Vector3d{};
    }

    // Scales the vector to unit length in place; a zero vector becomes (1, 1, 1), so callers that divide by
    // its components never divide by zero.
    Vector3d& NormalizeOrOnes()
    {
        const float length = Length();
        if (length > 0.0f)
            return *this = Scaled(1.0f / length);
        return Set(1.0f, 1.0f, 1.0f);
    }

    float DistanceSquared(const Vector3d& other) const
    {
        const float dx = x - other.x;
        const float dy = y - other.y;
        const float dz = z - other.z;
        return dx * dx + dy * dy + dz * dz;
    }
    // The squared distance on the ground plane: z is ignored.
    float DistanceSquaredXY(const Vector3d& other) const
    {
        const float dx = x - other.x;
        const float dy = y - other.y;
        return dx * dx + dy * dy;
    }
};

inline Vector3d Cross(const Vector3d& a, const Vector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Dot(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
