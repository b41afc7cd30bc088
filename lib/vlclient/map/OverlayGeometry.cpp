// Points, rectangles and quads of the overlay items, and the point and rectangle tests of their hit areas.
#include "vlclient/map/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

// Plain arithmetic on points and quads for hit tests. The edge walks in PointInQuad and QuadArea
// join corner 3 back to corner 0, so corners must be given in order around the outline. The circle
// test compares squared distances and needs no square root.
OverlayPoint PointAdd(const OverlayPoint& a, float dx, float dy)
{
    return {a.x + dx, a.y + dy};
}

float DistanceSquared(const OverlayPoint& a, const OverlayPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool PointInQuad(const OverlayPoint& p, const OverlayQuad& quad)
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const OverlayPoint& from = quad.corners[i];
        const OverlayPoint& to = quad.corners[(i + 1) % 4];
        const float ex = to.x - from.x;
        const float ey = to.y - from.y;
        // The sign tells the side of the edge. For the square (0, 0) to (10, 10), point (5, 5)
        // gives -50 on the first two edges, while (15, 5) gives -50 and then 50 and is rejected.
        const float cross = ey * (p.x - from.x) - (p.y - from.y) * ex;
        if (cross == 0.0f)
            continue;
        const int side = cross > 0.0f ? 1 : -1;
        if (sign == 0)
            sign = side;
        else if (side != sign)
            return false;
    }
    // On every edge's line: the quad has no area, and nothing is inside it.
    return sign != 0;
}

float QuadArea(const OverlayQuad& quad)
{
    float twice = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const OverlayPoint& a = quad.corners[i];
        const OverlayPoint& b = quad.corners[(i + 1) % 4];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the signed area; its sign depends only on the winding.
    return std::fabs(twice) * 0.5f;
}

bool PointInQuadCircle(const OverlayPoint& p, const OverlayQuad& quad)
{
    const OverlayPoint* c = quad.corners;
    const OverlayPoint m01{(c[0].x + c[1].x) * 0.5f, (c[0].y + c[1].y) * 0.5f};
    const OverlayPoint m12{(c[1].x + c[2].x) * 0.5f, (c[1].y + c[2].y) * 0.5f};
    const OverlayPoint m23{(c[2].x + c[3].x) * 0.5f, (c[2].y + c[3].y) * 0.5f};
    const OverlayPoint centre{(m01.x + m23.x) * 0.5f, (m01.y + m23.y) * 0.5f};
    // A 20 by 10 rectangle gives squared distances 25 and 100, so the squared radius is 62.5.
    return DistanceSquared(p, centre) <= (DistanceSquared(m01, centre) + DistanceSquared(m12, centre)) * 0.5f;
}

bool QuadIntersectsRect(const OverlayQuad& quad, const OverlayRect& rect)
{
    const float left = std::min(rect.x0, rect.x1), right = std::max(rect.x0, rect.x1);
    const float top = std::min(rect.y0, rect.y1), bottom = std::max(rect.y0, rect.y1);
    // Only the box is tested, so a turned quad can count as overlapping where just an empty corner
    // of its box does.
    const OverlayRect box = QuadBounds(quad);
    return box.x1 >= left && box.x0 <= right && box.y1 >= top && box.y0 <= bottom;
}
