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
OverlayRect QuadBounds(const OverlayQuad& quad);
