// A walkable triangle collected by the universe's ground-height query.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

struct EngineHandle;

struct GroundTriangle {
    Vector3d corners[3];
    // Unit normal of (Q - P) x (R - Q) for corners P, Q, R, d = -(n . R), and -1 / nz (0 when nz is 0).
    Plane plane;
    EngineHandle* material = nullptr; // the material handle received with the triangle
};
