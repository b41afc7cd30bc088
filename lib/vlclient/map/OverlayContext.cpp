// The draw context of the overlay walk: how world units of a continent map become pixels, with the screen
// transform the items add on the way down the tree.
#include "vlclient/map/OverlayContext.h"

#include "ui/core/UICanvas.h"

#include <cmath>

// Maps points and rectangles between world units, absolute pixels and pixels relative to the
// screen rectangle's corner, and stacks turns and scales on the transform. SetScreenRect reads
// zoom and the world centre, so both must be set first: zoom 2 on an 800 by 600 rectangle shows
// 1600 by 1200 world units. It leaves pixelsPerUnit alone, so whoever changes zoom must keep the
// two inverse. World rectangles then go through WorldRectToMapPixels and RectToQuad to become the
// quads ClassifyQuad judges.
void OverlayContext::SetScreenRect(const OverlayRect& rect)
{
    screenRect = rect;
    screenCenterX = (rect.x0 + rect.x1) * 0.5f;
    screenCenterY = (rect.y0 + rect.y1) * 0.5f;
    const float halfWidth = (rect.x1 - rect.x0) * 0.5f * zoom;
    const float halfHeight = (rect.y1 - rect.y0) * 0.5f * zoom;
    worldRect = {worldCenterX - halfWidth, worldCenterY - halfHeight, worldCenterX + halfWidth,
                 worldCenterY + halfHeight};
}

// Y is subtracted the other way round because north is up while pixels grow downwards. With centre
// pixel (400, 300), world centre (0, 0) and 0.5 pixels per unit, world (100, 100) lands on (450,
// 250).
OverlayPoint OverlayContext::WorldToScreen(const OverlayPoint& world) const
{
    return {(world.x - worldCenterX) * pixelsPerUnit + screenCenterX,
            (worldCenterY - world.y) * pixelsPerUnit + screenCenterY};
}

OverlayPoint OverlayContext::WorldToMapPixel(const OverlayPoint& world) const
{
    const OverlayPoint screen = WorldToScreen(world);
    return {screen.x - screenRect.x0, screen.y - screenRect.y0};
}

OverlayPoint OverlayContext::WorldToTransformedPixel(const OverlayPoint& world) const
{
    return transform.Apply(WorldToMapPixel(world));
}

OverlayRect OverlayContext::WorldRectToScreen(const OverlayRect& rect, const OverlayRect& margins) const
{
    // The north edge y1 becomes the top of the result, so the y edges and their margins swap
    // places. Margins are added after scaling and stay in pixels at every zoom: a y1 margin of 15
    // lifts the top edge by 15.
    const float ppu = pixelsPerUnit;
    return {(rect.x0 - worldCenterX) * ppu + screenCenterX + margins.x0,
            (worldCenterY - rect.y1) * ppu + screenCenterY - margins.y1,
            (rect.x1 - worldCenterX) * ppu + screenCenterX + margins.x1,
            (worldCenterY - rect.y0) * ppu + screenCenterY - margins.y0};
}

OverlayRect OverlayContext::WorldRectToMapPixels(const OverlayRect& rect, const OverlayRect& margins) const
{
    const OverlayRect screen = WorldRectToScreen(rect, margins);
    return {screen.x0 - screenRect.x0, screen.y0 - screenRect.y0, screen.x1 - screenRect.x0,
            screen.y1 - screenRect.y0};
}

OverlayQuad OverlayContext::RectToQuad(const OverlayRect& rect) const
{
    return {{transform.Apply({rect.x0, rect.y0}), transform.Apply({rect.x1, rect.y0}),
             transform.Apply({rect.x1, rect.y1}), transform.Apply({rect.x0, rect.y1})}};
}

OverlayQuad OverlayContext::WorldRectToQuad(const OverlayRect& rect, const OverlayRect& margins) const
{
    return RectToQuad(WorldRectToMapPixels(rect, margins));
}

int OverlayContext::ClassifyQuad(const OverlayQuad& quad) const
{
    const OverlayRect box = QuadBounds(quad);
    const OverlayRect& s = screenRect;
    // Strict comparisons let a box that only touches the edge count as partly visible.
    if (box.x1 < s.x0 || box.x0 > s.x1 || box.y1 < s.y0 || box.y0 > s.y1)
        return 0;
    if (box.x0 >= s.x0 && box.x1 <= s.x1 && box.y0 >= s.y0 && box.y1 <= s.y1)
        return 2;
    return 1;
}

// Needs a rectangle with width and height, as both are divisors. With a world rectangle of 0 to
// 8192 and a pixel rectangle of 800 by 600, pixel (400, 150) gives world (4096, 6144);
// WorldToScreenIn takes that back to the same pixel.
OverlayPoint OverlayContext::ScreenToWorldIn(const OverlayRect& rect, const OverlayPoint& p) const
{
    return {worldRect.x0 + (p.x - rect.x0) / (rect.x1 - rect.x0) * (worldRect.x1 - worldRect.x0),
            worldRect.y0 + (1.0f - (p.y - rect.y0) / (rect.y1 - rect.y0)) * (worldRect.y1 - worldRect.y0)};
}

OverlayPoint OverlayContext::WorldToScreenIn(const OverlayRect& rect, const OverlayPoint& world) const
{
    return {(world.x - worldRect.x0) / (worldRect.x1 - worldRect.x0) * (rect.x1 - rect.x0) + rect.x0,
            (worldRect.y1 - world.y) / (worldRect.y1 - worldRect.y0) * (rect.y1 - rect.y0) + rect.y0};
}

void OverlayContext::ApplyToCanvas(UICanvas& canvas) const
{
    float matrix[9];
    transform.CopyMatrix(matrix);
    // The separate translation is the sum of the Translate calls, not the matrix's last column;
    // after a turn about a pivot that sum is back where it was, while the column may not be.
    canvas.SetTransform(matrix,
                        {static_cast<int32_t>(std::lround(transform.GetTranslateX())),
                         static_cast<int32_t>(std::lround(transform.GetTranslateY()))},
                        transform.IsRotated());
}

void OverlayContext::RotateAbout(const OverlayPoint& pivot, float turns)
{
    if (turns == 0.0f)
        return;
    // Each step acts before those already there, so a point is first moved by minus the pivot,
    // then turned, then moved back.
    transform.Translate(pivot.x, pivot.y);
    transform.Rotate(turns);
    transform.Translate(-pivot.x, -pivot.y);
}

void OverlayContext::ScaleRotateAbout(const OverlayPoint& pivot, float turns, float scale)
{
    if (turns == 0.0f && scale == 1.0f)
        return;
    transform.Translate(pivot.x, pivot.y);
    if (scale != 1.0f)
        transform.Scale(scale, scale);
    if (turns != 0.0f)
        transform.Rotate(turns);
    transform.Translate(-pivot.x, -pivot.y);
}

void OverlayContext::KeepUpright(const OverlayPoint& pivot)
{
    if (transform.GetRotation() == 0.0f && transform.GetScaleX() == 1.0f && transform.GetScaleY() == 1.0f)
        return;
    transform.Translate(pivot.x, pivot.y);
    // Scale multiplies rows and Rotate mixes columns, so the reciprocal scales and the opposite
    // turn undo any earlier mix of the two. Neither scale may be zero.
    transform.Scale(1.0f / transform.GetScaleX(), 1.0f / transform.GetScaleY());
    transform.Rotate(-transform.GetRotation());
    transform.Translate(-pivot.x, -pivot.y);
    // The undoing leaves rounding errors; writing the exact identity removes them and keeps the
    // translation column just computed.
    transform.SetElement(0, 0, 1.0f);
    transform.SetElement(0, 1, 0.0f);
    transform.SetElement(1, 0, 0.0f);
    transform.SetElement(1, 1, 1.0f);
}

uint32_t CanvasColor(const UICanvas& canvas)
{
    const UICanvasState& state = canvas.GetState();
    // Clamping keeps the rounded alpha within its eight bits: opacity 0.5 gives 128, and 1.7 gives
    // 255.
    const auto alpha =
        static_cast<uint32_t>(std::lround(std::fmin(std::fmax(state.opacity, 0.0f), 1.0f) * 255.0f));
    return alpha << 24 | uint32_t(state.colorR) << 16 | uint32_t(state.colorG) << 8 | state.colorB;
}
