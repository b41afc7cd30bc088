// A probe of the ground under a point of the terrain: the triangle found there and its plane.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

class QuadTree;

// Whether p lies inside the triangle in x and y: the three edge cross products are all non-negative, so the
// corners go counter-clockwise.
bool IsInsideTriangleXY(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c);
// The height of the plane at (x, y): (a x + b y + d) times its -1 / c.
float PlaneHeightAt(const Plane& plane, float x, float y);

// A record of its user's, brought up to date by Update.
struct GroundProbe {
    // Asks the current world's terrain quadtree for the triangle under (x, y, 0); keeps whether one was found
    // and, when found, its corners and plane.
    void Update(float x, float y);
    // The same on a given tree (null: nothing found).
    void Update(QuadTree* tree, float x, float y);

    uint8_t found = 0;
    Vector3d corners[3];
    // Normal (b - a) x (c - b) normalised (zero when shorter than 1e-6), d = -(n . c), w = -1 / nz (0 when
    // nz is 0).
    Plane plane;
};
