// Clipping of screen-space polygons to the screen clip rectangle, before they are queued in screen batches.
#pragma once

#include "game_engine/render/ScreenVertex.h"

#include <cstdint>

// The rectangle of two-dimensional drawing, in pixels; points on its edges are inside.
struct ScreenClipRect {
    float top = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
};

// Outcode bits of a vertex against the rectangle.
enum ScreenOutcode : uint32_t {
    kOutsideTop = 1,
    kOutsideBottom = 2,
    kOutsideLeft = 4,
    kOutsideRight = 8,
};

uint32_t ScreenOutcodeOf(const ScreenVertex& vertex, const ScreenClipRect& rect);

// The most vertices a clipped convex quad can have; screen batches reserve room for this many.
constexpr int kMaxClippedVertices = 8;

// Clips the polygon (count 3 to 4 vertices in ring order) against the edges top, bottom, left, right in
// that order, and writes what remains to out. A vertex made where an edge crosses a line takes the line's
// coordinate, interpolates the other coordinate, z, reciprocal w, u and v, and keeps the colour of the edge's
// first vertex. Returns the remaining count: the count itself when every vertex is inside (copied
// unchanged), 0 when nothing is left, when all vertices share an outside bit, or when a self-crossing
// polygon would leave more than kMaxClippedVertices.
int ClipScreenPolygon(const ScreenVertex* polygon, int count, const ScreenClipRect& rect,
                      ScreenVertex out[kMaxClippedVertices]);
