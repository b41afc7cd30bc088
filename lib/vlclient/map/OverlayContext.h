// The draw context of the overlay walk: how world units of a continent map become pixels, with the screen
// transform the items add on the way down the tree.
#pragma once

#include "vlclient/map/OverlayGeometry.h"
#include "vlclient/map/OverlayTransform.h"

#include <cstdint>

class UICanvas;

// A plain value, copied from each parent to each child. World x runs east and y north; pixels run right and
// down. A fresh context maps world (0, 0) to pixel (1, 1): the centre fields start at 1, not at the middle of
// the screen rectangle.
struct OverlayContext {
    // World units per pixel, and its inverse.
    float zoom = 1.0f;
    float pixelsPerUnit = 1.0f;
    // The pixel position of the world centre.
    float screenCenterX = 1.0f;
    float screenCenterY = 1.0f;
    // The world position shown at the screen centre.
    float worldCenterX = 0.0f;
    float worldCenterY = 0.0f;
    OverlayRect screenRect{0.0f, 0.0f, 800.0f, 600.0f};
    OverlayRect worldRect{0.0f, 0.0f, 8192.0f, 8192.0f};
    OverlayTransform transform;

    void Reset() { *this = OverlayContext(); }
    // The screen rectangle, its centre, and the world rectangle it shows at the zoom and world centre set
    // before.
    void SetScreenRect(const OverlayRect& rect);

    // Absolute pixels, without the transform.
    OverlayPoint WorldToScreen(const OverlayPoint& world) const;
    // Pixels relative to the screen rectangle's corner: the space the transform works in.
    OverlayPoint WorldToMapPixel(const OverlayPoint& world) const;
    OverlayPoint WorldToTransformedPixel(const OverlayPoint& world) const;
    // The screen rectangle of a world rectangle, widened by pixel margins given in world orientation (x0
    // west, y0 south, x1 east, y1 north).
    OverlayRect WorldRectToScreen(const OverlayRect& rect, const OverlayRect& margins) const;
    OverlayRect WorldRectToMapPixels(const OverlayRect& rect, const OverlayRect& margins) const;
    // The rectangle's corners through the transform.
    OverlayQuad RectToQuad(const OverlayRect& rect) const;
    OverlayQuad WorldRectToQuad(const OverlayRect& rect, const OverlayRect& margins) const;

    // 0 entirely outside the screen rectangle, 2 entirely inside (edges included), 1 otherwise; by the quad's
    // bounding box.
    int ClassifyQuad(const OverlayQuad& quad) const;
    bool QuadOnScreen(const OverlayQuad& quad) const { return ClassifyQuad(quad) != 0; }
    bool RectOnScreen(const OverlayRect& rect) const { return QuadOnScreen(RectToQuad(rect)); }
    // A pixel of a rectangle standing for the visible world rectangle, and back.
    OverlayPoint ScreenToWorldIn(const OverlayRect& rect, const OverlayPoint& p) const;
    OverlayPoint WorldToScreenIn(const OverlayRect& rect, const OverlayPoint& world) const;

    // The canvas takes the transform: its matrix, its rounded translation and whether it turns.
    void ApplyToCanvas(UICanvas& canvas) const;
    // Nothing for no turn; else the transform turns about the pivot.
    void RotateAbout(const OverlayPoint& pivot, float turns);
    // Nothing for no turn at scale 1; else the transform scales and turns about the pivot.
    void ScaleRotateAbout(const OverlayPoint& pivot, float turns, float scale);
    // Cancels the turn and scale applied so far about the pivot, keeping the pivot where the transform puts
    // it: an icon keeps its screen size and orientation on a turned or zoomed map.
    void KeepUpright(const OverlayPoint& pivot);
};

// The canvas's current colour as ARGB, its alpha from the opacity.
uint32_t CanvasColor(const UICanvas& canvas);
