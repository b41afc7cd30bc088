// The cached terrain triangle and its plane.
#include "vlengine/GroundHeightCache.h"

#include "vlengine/GroundPlane.h"
#include "vlengine/MapQuery.h"
#include "vlengine/WorldEngine.h"

namespace {

// Which side of the edge a -> b the point lies on: 0 or above is the inner side (counter-clockwise).
float EdgeSide(const Vector3d& a, const Vector3d& b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

} // namespace

int32_t PointInTriangle2D(const Vector3d& a, const Vector3d& point, const Vector3d& b, const Vector3d& c)
{
    return EdgeSide(a, b, point.x, point.y) >= 0.0f && EdgeSide(b, c, point.x, point.y) >= 0.0f &&
                   EdgeSide(c, a, point.x, point.y) >= 0.0f
               ? 1
               : 0;
}

void BoundingBox::Grow(float box[6], float x, float y, float z)
{
    const float point[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (point[i] < box[i])
            box[i] = point[i];
        if (point[i] > box[i + 3])
            box[i + 3] = point[i];
    }
}

GroundHeightCache::GroundHeightCache(MapQuery& query) : m_query(query)
{
}

bool GroundHeightCache::InsideCachedTriangle(float x, float y) const
{
    return PointInTriangle2D(m_corners[0], Vector3d{x, y, 0.0f}, m_corners[1], m_corners[2]) != 0;
}

void GroundHeightCache::Refresh(float x, float y)
{
    WorldEngine* engine = m_query.GetEngine();
    if (m_query.terrainTree == nullptr || engine == nullptr)
        return;
    m_hasTriangle = engine->GetQuadTreeTri(m_query.terrainTree, Vector3d{x, y, 0.0f}, m_corners);
    if (!m_hasTriangle)
        return;
    m_plane = GroundPlaneFromTriangle(m_corners[0], m_corners[1], m_corners[2]);
}

float GroundHeightCache::HeightAt(float x, float y)
{
    if (x == m_lastX && y == m_lastY)
        return m_lastHeight;
    m_lastX = x;
    m_lastY = y;
    // After a failed lookup the corners still hold the last triangle found, which no longer answers: look
    // again rather than give 0 over ground that is there.
    if (m_stale || !m_hasTriangle || !InsideCachedTriangle(x, y)) {
        Refresh(x, y);
        m_stale = false;
    }
    m_lastHeight = m_hasTriangle ? GroundPlaneHeight(m_plane, x, y) : 0.0f;
    return m_lastHeight;
}

void GroundHeightCache::DrawTriangle(uint32_t flags, uint32_t colour)
{
    if (WorldEngine* engine = m_query.GetEngine())
        engine->AddWireTri(m_corners[0], m_corners[1], m_corners[2], colour, flags);
}
