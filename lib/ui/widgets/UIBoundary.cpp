// Polygon hit testing and the boundary list.
#include "ui/widgets/UIBoundary.h"

#include <algorithm>

// Counts the edges crossed by a ray from the point towards larger x; an odd count means inside.
// Fewer than three points form no area and hit everywhere.
bool UIBoundaryPolygon::HitTest(float x, float y)
{
    if (m_points.size() < 3)
        return true;
    // Edits only mark the bounds stale, so several changes cost one recalculation at the next
    // test.
    if (m_boundsStale)
        UpdateBounds();
    if (x < m_minX || x > m_maxX || y < m_minY || y > m_maxY)
        return false;
    bool inside = false;
    const size_t count = m_points.size();
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const UIFloatPoint& a = m_points[i];
        const UIFloatPoint& b = m_points[j];
        // Including only the lower y of an edge counts a shared corner once. Horizontal edges
        // never match, so the division below cannot be by zero.
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
            // For an edge from (0, 0) to (10, 10) and y 4 the crossing is 4, so x 3 flips the
            // result and x 5 does not.
            const float crossing = (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
            if (x < crossing)
                inside = !inside;
        }
    }
    return inside;
}

void UIBoundaryPolygon::InsertPoint(int index, float x, float y)
{
    // Out of range indexes are clamped: negative ones insert at the front, too large ones append.
    const size_t at = index <= 0 ? 0 : std::min(static_cast<size_t>(index), m_points.size());
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), UIFloatPoint{x, y});
    m_boundsStale = true;
}

void UIBoundaryPolygon::SetPoint(int index, float x, float y)
{
    if (index < 0 || index >= GetPointCount())
        return;
    m_points[static_cast<size_t>(index)] = {x, y};
    m_boundsStale = true;
}

// On a bad index x and y keep their values.
bool UIBoundaryPolygon::GetPoint(int index, float& x, float& y) const
{
    if (index < 0 || index >= GetPointCount())
        return false;
    x = m_points[static_cast<size_t>(index)].x;
    y = m_points[static_cast<size_t>(index)].y;
    return true;
}

void UIBoundaryPolygon::RemovePoint(int index)
{
    if (index < 0 || index >= GetPointCount())
        return;
    m_points.erase(m_points.begin() + index);
    m_boundsStale = true;
}

void UIBoundaryPolygon::UpdateBounds()
{
    m_minX = m_minY = 1000000.0f;
    m_maxX = m_maxY = -1000000.0f;
    for (const UIFloatPoint& point : m_points) {
        m_minX = std::min(m_minX, point.x);
        m_minY = std::min(m_minY, point.y);
        m_maxX = std::max(m_maxX, point.x);
        m_maxY = std::max(m_maxY, point.y);
    }
    m_boundsStale = false;
}

void UIBoundaryList::Add(std::unique_ptr<UIBoundary> boundary)
{
    if (boundary)
        m_boundaries.push_back(std::move(boundary));
}

// The list owns its entries, so a match is destroyed and the caller's pointer dangles.
void UIBoundaryList::Remove(const UIBoundary* boundary)
{
    std::erase_if(m_boundaries,
                  [&](const std::unique_ptr<UIBoundary>& entry) { return entry.get() == boundary; });
}

bool UIBoundaryList::HitTest(const UIPoint& point) const
{
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    // Boundaries add up: one hit is enough, and an empty list misses.
    for (const auto& boundary : m_boundaries) {
        if (boundary->HitTest(x, y))
            return true;
    }
    return false;
}

bool UIBoundaryList::HitTestBoundaries(const UIPoint& point, const UIPoint& ownerSize) const
{
    // Checked first, because a polygon with fewer than three points would otherwise report a hit
    // for an owner without area.
    if (ownerSize.x == 0 || ownerSize.y == 0)
        return false;
    return HitTest(point);
}
