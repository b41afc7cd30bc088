// Ground heights under (x, y) answered from the last terrain triangle found and its plane, and the small
// geometry helpers that go with it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

class MapQuery;

// 1 when the point lies on the inner side of all three edges of a, b, c taken counter-clockwise in x and y
// (a point on an edge counts as inside), else 0.
int32_t PointInTriangle2D(const Vector3d& a, const Vector3d& point, const Vector3d& b, const Vector3d& c);

struct BoundingBox {
    // Widens the box (min x, min y, min z, max x, max y, max z) to include the point.
    static void Grow(float box[6], float x, float y, float z);
};

// The terrain comes from the map query's terrain quadtree, through its engine.
class GroundHeightCache {
public:
    explicit GroundHeightCache(MapQuery& query);

    // The ground height, 0 when no terrain triangle lies under the point. The same point twice answers the
    // same height without work; a point inside the cached triangle costs one plane evaluation.
    float HeightAt(float x, float y);
    // Looks the triangle under the point up again; without a terrain quadtree nothing changes.
    void Refresh(float x, float y);
    // Queues the cached triangle as a debug wire triangle.
    void DrawTriangle(uint32_t flags, uint32_t colour);

    bool Stale() const { return m_stale; }
    bool HasTriangle() const { return m_hasTriangle; }
    const Plane& GetPlane() const { return m_plane; }

private:
    bool InsideCachedTriangle(float x, float y) const;

    MapQuery& m_query;
    bool m_stale = true;
    bool m_hasTriangle = false;
    float m_lastX = -1.0e9f;
    float m_lastY = -1.0e9f;
    float m_lastHeight = 0.0f;
    Vector3d m_corners[3] = {{-10.0f, -10.0f, 0.0f}, {-10.0f, -9.0f, 0.0f}, {-10.0f, -11.0f, 0.0f}};
    Plane m_plane{0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
};
