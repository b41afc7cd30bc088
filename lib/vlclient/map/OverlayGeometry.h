// Points, rectangles and quads of the overlay items, and the point and rectangle tests of their hit areas.
#pragma once

struct OverlayPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Left, top, right, bottom for screen rectangles; west, south, east, north for world rectangles.
struct OverlayRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// Corners in drawing order: top-left, top-right, bottom-right, bottom-left when built from a rectangle.
struct OverlayQuad {
    OverlayPoint corners[4];
};

OverlayPoint PointAdd(const OverlayPoint& a, float dx, float dy);
float DistanceSquared(const OverlayPoint& a, const OverlayPoint& b);

// Inside a convex quad of either winding; points on an edge are inside. A quad without area holds nothing.
bool PointInQuad(const OverlayPoint& p, const OverlayQuad& quad);
// Inside the round area of a quad: the circle about the middle of its edge midpoints, of the mean squared
// distance to the first two of them.
bool PointInQuadCircle(const OverlayPoint& p, const OverlayQuad& quad);
// The quad's bounding box and the rectangle (in either corner order) overlap, edges included.
bool QuadIntersectsRect(const OverlayQuad& quad, const OverlayRect& rect);
// The area of a simple quad, whatever its winding.
float QuadArea(const OverlayQuad& quad);
// The bounding box of the four corners.
inline OverlayRect QuadBounds(const OverlayQuad& quad)
{
    const OverlayPoint* c = quad.corners;
    auto low = [](float a, float b) { return b < a ? b : a; };
    auto high = [](float a, float b) { return a < b ? b : a; };
    return {low(low(c[0].x, c[1].x), low(c[2].x, c[3].x)), low(low(c[0].y, c[1].y), low(c[2].y, c[3].y)),
            high(high(c[0].x, c[1].x), high(c[2].x, c[3].x)),
            high(high(c[0].y, c[1].y), high(c[2].y, c[3].y))};
}
