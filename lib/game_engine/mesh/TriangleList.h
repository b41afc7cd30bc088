// A list of triangles with their face normals and bounds, as collision representations keep them.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"

#include <cstdint>
#include <vector>

class TriangleList {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::TriList;

    TriangleList() = default;
    ~TriangleList();
    TriangleList(const TriangleList&) = delete;
    TriangleList& operator=(const TriangleList&) = delete;

    // Replaces the list with the triangles of points, three points each (a trailing one or two are
    // ignored). Normals are the unit (p1 - p0) x (p2 - p1), or zero for a degenerate triangle; the bounds
    // take every point. The arrays come from the engine memory manager and stay null for no triangles.
    void Build(const std::vector<Vector3d>& points);
    // Frees the arrays; the list is empty afterwards.
    void Release();

    int32_t triangleCount = 0;
    AABB bounds;
    Vector3d* vertices = nullptr; // three per triangle
    Vector3d* normals = nullptr;  // one per triangle
};
