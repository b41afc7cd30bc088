// The shape records of template primitives: box, sphere and cylinder.
#pragma once

// Plain shape data: a box is held by two corners, a sphere or cylinder by its centre. Nothing here
// derives radiusSquared, so whoever writes radius must set both.
struct BoxShape {
    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};

    float Side(int axis) const { return maximum[axis] - minimum[axis]; }
};

struct SphereShape {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    float reserved[2] = {0.0f, 0.0f};
};

struct CylinderShape {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float height = 0.0f;
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    float reserved[2] = {0.0f, 0.0f};
};
