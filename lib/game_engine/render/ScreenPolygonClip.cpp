// Sutherland-Hodgman clipping of screen polygons against the four sides of the clip rectangle.
#include "game_engine/render/ScreenPolygonClip.h"

#include <algorithm>

namespace {

// A self-crossing quad can cross a line once per edge; the passes never need more room than this.
constexpr int kWorkVertices = 32;

enum class Side { Top, Bottom, Left, Right };

// A point exactly on the line counts as inside, matching the strict comparisons in
// ScreenOutcodeOf. Top is the smaller y.
bool Inside(const ScreenVertex& v, Side side, float line)
{
    switch (side) {
    case Side::Top:
        return v.y >= line;
    case Side::Bottom:
        return v.y <= line;
    case Side::Left:
        return v.x >= line;
    case Side::Right:
        return v.x <= line;
    }
    return true;
}

// The vertex where the edge a -> b crosses the line; a's colour.
ScreenVertex Crossing(const ScreenVertex& a, const ScreenVertex& b, Side side, float line)
{
    const bool horizontal = side == Side::Top || side == Side::Bottom;
    const float from = horizontal ? a.y : a.x;
    const float to = horizontal ? b.y : b.x;
    // The divisor cannot be zero, since ClipPass calls this only when one end is inside and the
    // other is not. For a = (0, -10), b = (40, 30) and a top line at 0, t is 10 / 40 = 0.25 and
    // the crossing is (10, 0).
    const float t = (line - from) / (to - from);
    ScreenVertex v;
    v.x = horizontal ? a.x + (b.x - a.x) * t : line;
    v.y = horizontal ? line : a.y + (b.y - a.y) * t;
    v.z = a.z + (b.z - a.z) * t;
    v.rhw = a.rhw + (b.rhw - a.rhw) * t;
    v.colour = a.colour;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}

// Walks the edges in order, writing the start vertex if it is inside and then the crossing if the
// edge changes sides. This keeps the winding; a triangle with one corner cut off comes out with
// four vertices.
int ClipPass(const ScreenVertex* in, int count, Side side, float line, ScreenVertex* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const ScreenVertex& a = in[i];
        const ScreenVertex& b = in[(i + 1) % count];
        const bool aInside = Inside(a, side, line);
        const bool bInside = Inside(b, side, line);
        if (aInside && written < kWorkVertices)
            out[written++] = a;
        if (aInside != bInside && written < kWorkVertices)
            out[written++] = Crossing(a, b, side, line);
    }
    return written;
}

} // namespace

uint32_t ScreenOutcodeOf(const ScreenVertex& vertex, const ScreenClipRect& rect)
{
    uint32_t code = 0;
    if (vertex.y < rect.top)
        code |= kOutsideTop;
    if (vertex.y > rect.bottom)
        code |= kOutsideBottom;
    if (vertex.x < rect.left)
        code |= kOutsideLeft;
    if (vertex.x > rect.right)
        code |= kOutsideRight;
    return code;
}

int ClipScreenPolygon(const ScreenVertex* polygon, int count, const ScreenClipRect& rect,
                      ScreenVertex out[kMaxClippedVertices])
{
    if (polygon == nullptr || count < 3 || count > 4)
        return 0;
    uint32_t any = 0;
    uint32_t all = ~0u;
    for (int i = 0; i < count; ++i) {
        const uint32_t code = ScreenOutcodeOf(polygon[i], rect);
        any |= code;
        all &= code;
    }
    // A bit common to all vertices means the whole polygon lies beyond one side. A polygon passing
    // outside a corner may share no bit; the passes below then reduce it to nothing.
    if (all != 0)
        return 0;
    if (any == 0) {
        std::copy(polygon, polygon + count, out);
        return count;
    }

    ScreenVertex first[kWorkVertices];
    ScreenVertex second[kWorkVertices];
    std::copy(polygon, polygon + count, first);
    // Each pass reads one buffer and writes the other, and the swap makes the result the next
    // input, so after the loop the final polygon is in "in".
    ScreenVertex* in = first;
    ScreenVertex* next = second;
    const Side sides[] = {Side::Top, Side::Bottom, Side::Left, Side::Right};
    const float lines[] = {rect.top, rect.bottom, rect.left, rect.right};
    for (int pass = 0; pass < 4; ++pass) {
        count = ClipPass(in, count, sides[pass], lines[pass], next);
        if (count < 3)
            return 0;
        std::swap(in, next);
    }
    // A convex quad gains at most one vertex per side, 4 + 4 = 8. A larger result is dropped
    // whole, not cut short, and out stays untouched.
    if (count > kMaxClippedVertices)
        return 0;
    std::copy(in, in + count, out);
    return count;
}
