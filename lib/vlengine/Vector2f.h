// A two-component float vector, as the cloud layer scrolls its textures with.
#pragma once

struct Vector2f {
    float x = 0.0f, y = 0.0f;

    Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }
    Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }
    Vector2f operator*(float s) const { return {x * s, y * s}; }
};

inline Vector2f operator*(float s, const Vector2f& v)
{
    return v * s;
}
