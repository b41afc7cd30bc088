// The mesh record the dome generators fill: 24-byte vertices (position, colour, one texture coordinate) and
// 16-bit triangle indices, owned by the caller.
#pragma once

#include <cstdint>
#include <memory>

// Position, packed 0xAARRGGBB colour and one 2-D texture coordinate, the layout the cloud layer uploads as
// it stands. New vertices are all zero.
struct ShapeVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(ShapeVertex) == 24);

struct ShapeMesh {
    std::unique_ptr<ShapeVertex[]> vertices;
    std::unique_ptr<uint16_t[]> indices; // three per triangle
    uint16_t indexCount = 0;             // 3 x triangleCount
    uint16_t vertexCount = 0;
    uint16_t triangleCount = 0;

    // The smallest and largest x (axis 0), y (1) or z (2) over all vertices; both 0 for another axis or a
    // mesh without vertices.
    void GetAxisRange(int axis, float& min, float& max) const;
    // Frees both arrays and zeroes the counts.
    void Clear();
    // Allocates zeroed arrays for the counts, which must each fit 16 bits (three indices per triangle).
    // False, with nothing allocated, when a count does not fit; false with the failed array left null when
    // memory runs out.
    bool Allocate(int64_t vertexCount, int64_t triangleCount);
};
