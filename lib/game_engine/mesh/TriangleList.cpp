// Building a triangle list from loose points.
#include "game_engine/mesh/TriangleList.h"

#include "game_engine/core/MyMem.h"

#include <cassert>

// Turns loose points into arrays of corners and unit face normals that the list owns and gives
// back to the memory manager. Build begins with Release, which the destructor also calls, so a
// list can be filled again.
TriangleList::~TriangleList()
{
    Release();
}

void TriangleList::Release()
{
    if (vertices)
        MyMem::Get()->Delete(vertices);
    if (normals)
        MyMem::Get()->Delete(normals);
    vertices = normals = nullptr;
    triangleCount = 0;
}

void TriangleList::Build(const std::vector<Vector3d>& points)
{
    Release();
    triangleCount = static_cast<int32_t>(points.size() / 3);
    bounds.SetEmpty();
    if (triangleCount == 0)
        return;
    MyMem* memory = MyMem::Get();
    assert(memory && "triangle lists take their arrays from the memory manager, which must exist");
    vertices = memory->NewArray<Vector3d>(static_cast<size_t>(triangleCount) * 3);
    normals = memory->NewArray<Vector3d>(static_cast<size_t>(triangleCount));
    // When one allocation fails the other is freed and the count returns to 0, so the count does
    // not promise missing arrays.
    if (!vertices || !normals) {
        Release();
        return;
    }
    for (int32_t i = 0; i < triangleCount; ++i) {
        const Vector3d& p0 = points[3 * i];
        const Vector3d& p1 = points[3 * i + 1];
        const Vector3d& p2 = points[3 * i + 2];
        bounds.Grow(p0);
        bounds.Grow(p1);
        bounds.Grow(p2);
        // For (0,0,0), (1,0,0), (0,1,0) the edges (1,0,0) and (-1,1,0) give (0,0,1).
        const Vector3d n = Cross(p1 - p0, p2 - p1);
        const float length = n.Length();
        normals[i] = length < 1e-6f ? Vector3d{} : n.Scaled(1.0f / length);
        vertices[3 * i] = p0;
        vertices[3 * i + 1] = p1;
        vertices[3 * i + 2] = p2;
    }
}
