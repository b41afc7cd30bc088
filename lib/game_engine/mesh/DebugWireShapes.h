// Debug wire spheres, cylinders, boxes and triangles, queued as wire triangles on the renderer's debug queue.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

// Each shape goes to the installed DebugWireQueue as its triangles, with the colour (ARGB; the queue forces
// the alpha) and the value of every triangle; without a queue nothing is drawn.
class DebugWireShapes {
public:
    // The octahedron with every face split in four, pushed out to the sphere: 32 triangles.
    static void Sphere(const Vector3d& centre, float radius, uint32_t colour, float value);
    // An eight-sided cylinder standing on its base centre: 8 bottom, 16 side and 8 top triangles.
    static void Cylinder(const Vector3d& baseCentre, float height, float radius, uint32_t colour,
                         float value);
    // The twelve triangles of the box's six faces, corners transformed by the matrix.
    static void Box(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform,
                    uint32_t colour, float value);
    static void Triangle(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                         float value);
};
