// The mesh record of the dome generators.
#include "vlengine/ShapeMesh.h"

#include <new>

// Holds the counts and the two arrays of a generated mesh, which Allocate sizes and zeroes for a
// generator to fill, and from which GetAxisRange scans the vertices for their extent.
void ShapeMesh::GetAxisRange(int axis, float& min, float& max) const
{
    min = max = 0.0f;
    if (axis < 0 || axis > 2 || vertexCount == 0 || !vertices)
        return;
    const auto component = [axis](const ShapeVertex& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    min = max = component(vertices[0]);
    for (uint32_t i = 1; i < vertexCount; ++i) {
        const float value = component(vertices[i]);
        if (value < min)
            min = value;
        if (value > max)
            max = value;
    }
}

void ShapeMesh::Clear()
{
    vertices.reset();
    indices.reset();
    indexCount = vertexCount = triangleCount = 0;
}

bool ShapeMesh::Allocate(int64_t newVertexCount, int64_t newTriangleCount)
{
    Clear();
    // The counts are 16-bit: a larger mesh would be allocated short and written past its end.
    constexpr int64_t kLimit = 0xFFFF;
    // Three indices per triangle make the index count the tighter limit: 21845 triangles need
    // 65535 and fit, 21846 need 65538 and do not.
    if (newVertexCount < 0 || newTriangleCount < 0 || newVertexCount > kLimit ||
        3 * newTriangleCount > kLimit)
        return false;
    vertexCount = static_cast<uint16_t>(newVertexCount);
    triangleCount = static_cast<uint16_t>(newTriangleCount);
    indexCount = static_cast<uint16_t>(3 * newTriangleCount);
    vertices.reset(new (std::nothrow) ShapeVertex[vertexCount]());
    if (!vertices)
        return false;
    indices.reset(new (std::nothrow) uint16_t[indexCount]());
    // Zero triangles still succeed, as a zero-length new gives a non-null pointer.
    return indices != nullptr;
}
