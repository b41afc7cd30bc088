// The geodesic generator: the faces of a base solid cut into small triangles whose corners lie on a sphere.
#pragma once

#include "vlengine/ShapeGenerator.h"
#include "vlengine/ShapeMesh.h"

#include <cstdint>

class PlanarTexCoords;

struct GeodesicShapeParams {
    float radius = 1.0f;    // clamped to [0, 1e30]
    int32_t frequency = 1;  // segments per base edge, clamped to [1, 200]
    uint8_t dome = 0;       // upper half only
    uint8_t closedBase = 1; // a dome gets a centre vertex and a fan closing its rim
    int32_t solid = 0;      // 0 tetrahedron, 1 octahedron, 2 icosahedron
    uint8_t generateTexCoords = 0;
    PlanarTexCoords* texCoords = nullptr; // not owned
};

class GeodesicShape : public ShapeGenerator {
public:
    // Allocates and fills out. False when a count does not fit 16 bits (nothing allocated), when memory runs
    // out, and for the octahedron solids, which have counts but no base (their arrays stay zero).
    bool Build(const GeodesicShapeParams& params, ShapeMesh& out) const;

    // Appends n - 1 points of the great arc from vertex a to vertex b at the write index, which advances:
    // point i is (sin(i t / n) b + sin((n - i) t / n) a) / sin t with t the angle between them. When a is at
    // the origin (or a and b coincide) the points are copies of a. Nothing for n <= 1.
    static void InsertArcPoints(ShapeVertex* vertices, uint32_t& writeIndex, uint16_t a, uint16_t b, int n);
};
