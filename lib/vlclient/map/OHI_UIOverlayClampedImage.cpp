// An icon that stays on the edge of the map while its position lies outside, optionally turned to point at
// where it really is.
#include "vlclient/map/OHI_UIOverlayClampedImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Replaces the plain icon's quad when its position falls outside the map rectangle less an inset.
// GetScreenQuad converts the position to a screen pixel and ClampedPixel moves that pixel
// according to clampMode. An unmoved pixel hands over to the base class; a moved one is taken back
// to map pixels, where the quad is built around it and optionally turned. Drawing and hit tests in
// the base go through the virtual GetScreenQuad, so they follow the clamped place too.
const char kClassName[] = "OHI_UIOverlayClampedImage";

// The factor along d from the centre c to the edge pair (low, high) of one axis; -1 when d is 0.
float EdgeFactor(float d, float c, float low, float high)
{
    if (d == 0.0f)
        return -1.0f;
    // With centre 50, high edge 90 and d 80 the factor is 0.5: halfway to the point the line meets
    // the edge. A factor above 1 means the point lies before the edge.
    return ((d > 0.0f ? high : low) - c) / d;
}

} // namespace

OHI_UIOverlayClampedImage::OHI_UIOverlayClampedImage(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayImage(parent, enabled)
{
}

const char* OHI_UIOverlayClampedImage::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayClampedImage::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayImage::IsA(className);
}

OverlayPoint OHI_UIOverlayClampedImage::ClampedPixel(const OverlayContext& context,
                                                     const OverlayPoint& p) const
{
    const OverlayRect& r = context.screenRect;
    const OverlayPoint c{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    const OverlayPoint d{p.x - c.x, p.y - c.y};
    const float inset = edgeInset;
    OverlayPoint q = p;
    switch (clampMode) {
    case kRound: {
        // The radius is not allowed below zero, so the test below fails for a length of zero and
        // the division is never by zero.
        const float radius = std::max(std::min(c.x - r.x0, c.y - r.y0) - inset, 0.0f);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (radius < length)
            q = {c.x + d.x * (radius / length), c.y + d.y * (radius / length)};
        break;
    }
    case kTowardsCentre: {
        const float tx = EdgeFactor(d.x, c.x, r.x0 + inset, r.x1 - inset);
        const float ty = EdgeFactor(d.y, c.y, r.y0 + inset, r.y1 - inset);
        // The nearer of the two edges stops the icon. An axis without movement gives -1, and the
        // larger value then picks the other axis. On a 200 x 100 map without inset, the point
        // (300, 100) has factors 0.5 and 1 and lands on (200, 75).
        float k = tx > 0.0f && ty > 0.0f ? std::min(tx, ty) : std::max(tx, ty);
        k = std::max(k, 0.0f);
        if (k <= 1.0f)
            q = {c.x + d.x * k, c.y + d.y * k};
        break;
    }
    case kPerAxis:
        if (d.x >= 0.0f && p.x > r.x1 - inset)
            q.x = r.x1 - inset;
        else if (d.x < 0.0f && p.x < r.x0 + inset)
            q.x = r.x0 + inset;
        if (d.y >= 0.0f && p.y > r.y1 - inset)
            q.y = r.y1 - inset;
        else if (d.y < 0.0f && p.y < r.y0 + inset)
            q.y = r.y0 + inset;
        break;
    default:
        break;
    }
    return q;
}

UIImageStyle* OHI_UIOverlayClampedImage::GetScreenQuad(const OverlayContext& context, OverlayQuad& quad)
{
    const OverlayPoint p = context.WorldToTransformedPixel(GetPosition());
    const OverlayPoint q = ClampedPixel(context, p);
    // Exact comparison works because q starts as a copy of p and stays one when nothing is
    // clamped.
    if (q.x == p.x && q.y == p.y)
        return OHI_UIOverlayImage::GetScreenQuad(context, quad);

    UIImageStyle* picture = edgeImage ? edgeImage : styleImage;
    const float bx0 = useEdgeBounds ? edgeBoundsX0 : boundsX0, bx1 = useEdgeBounds ? edgeBoundsX1 : boundsX1;
    const float by0 = useEdgeBounds ? edgeBoundsY0 : boundsY0, by1 = useEdgeBounds ? edgeBoundsY1 : boundsY1;
    OverlayContext placed = context;
    // The clamped point is a pixel after the transform, but RectToQuad applies the transform
    // itself, so the point first goes back through the inverse.
    OverlayTransform inverse = context.transform;
    inverse.Invert();
    const OverlayPoint mapPixel = inverse.Apply(q);
    if (pointsToTarget) {
        // The factor is 1 / (2 pi) and gives turns. A target straight down the screen gives 0, one
        // straight to the right -0.25, before the offset is added.
        const float angle = std::atan2(-(p.x - q.x), p.y - q.y) * 0.15915494f + pointAngleOffset;
        // The map's turn has to be taken out first, since the angle was measured on the screen.
        placed.KeepUpright(mapPixel);
        placed.ScaleRotateAbout(mapPixel, angle, 1.0f);
    }
    // Bounds are in world orientation while pixel y grows downwards, so the y bounds are
    // subtracted and change places.
    quad = placed.RectToQuad({mapPixel.x + bx0, mapPixel.y - by1, mapPixel.x + bx1, mapPixel.y - by0});
    return picture;
}
