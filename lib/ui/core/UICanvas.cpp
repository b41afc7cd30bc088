// Canvas state operations, blit geometry and segment clipping.
#include "ui/core/UICanvas.h"

#include "ui/core/UIMath.h"

#include <algorithm>
#include <cmath>

// Implements the base canvas: it keeps size, scale and a stack of drawing states, and leaves the
// device hooks as stubs for overrides. A blit goes from position plus origin, through the clip
// test, to source coordinates and transformed corners, and ends in the virtual DrawQuad. Fills
// take the same path with a null source. Origin and matrix must move together, because clipping
// works with the origin while corners go through the matrix. Segment clipping stands apart and
// touches no canvas state.
void UICanvasState::SetOpacity(float value)
{
    opacity = value;
    // NaN fails both range comparisons, so it is tested explicitly and gives alpha 0 instead of
    // reaching the rounding. In between, 0.2 gives 51. The opacity field keeps the raw value, even
    // outside 0 to 1.
    if (value >= 1.0f)
        colorA = 255;
    else if (value <= 0.0f || std::isnan(value))
        colorA = 0;
    else
        colorA = static_cast<uint8_t>(UIRoundToInt(value * 255.0f));
}

UICanvas::UICanvas(UIPoint size) : m_size(size)
{
}

UICanvas::~UICanvas() = default;

bool UICanvas::IsA(int typeId) const
{
    return typeId == TypeId || UIBaseObject::IsA(typeId);
}

const char* UICanvas::GetTypeName() const
{
    return "Canvas";
}

bool UICanvas::IsRenderTargetReady()
{
    return m_renderTarget.Get() == nullptr;
}

void UICanvas::SetRenderTarget(UIBaseObject* target)
{
    m_renderTarget.Set(target);
}

UIBaseObject* UICanvas::GetRenderTarget() const
{
    return m_renderTarget.Get();
}

bool UICanvas::BeginFrame()
{
    m_flushCount = 0;
    return true;
}

void UICanvas::EndFrame()
{
}

void UICanvas::SetSize(const UIPoint& size)
{
    m_size = size;
}

const UIPoint& UICanvas::GetSizeRef() const
{
    return m_size;
}

void UICanvas::GetSize(UIPoint& size)
{
    size = m_size;
}

int32_t UICanvas::GetWidth()
{
    return m_size.x;
}

int32_t UICanvas::GetHeight()
{
    return m_size.y;
}

void UICanvas::SetClipRect(const UIRect&)
{
}

// Leaves the caller's rectangle as it was passed in.
void UICanvas::GetClipRect(UIRect&)
{
}

void UICanvas::SetClipEnabled(bool)
{
}

bool UICanvas::IsClipEnabled()
{
    return false;
}

bool UICanvas::BltFrom(UICanvas* source, const UIPoint& sourcePoint, const UIPoint& destination,
                       const UIPoint& size)
{
    // 64-bit so that far-off positions from markup cannot overflow.
    const int64_t left = int64_t{destination.x} + m_state.originX;
    const int64_t top = int64_t{destination.y} + m_state.originY;
    const int64_t right = left + size.x;
    const int64_t bottom = top + size.y;
    int64_t clippedLeft = left;
    int64_t clippedTop = top;
    int64_t clippedRight = right;
    int64_t clippedBottom = bottom;
    if (!m_state.clipOff) {
        // Strict comparisons: a blit that only touches a clip edge is rejected. With clipOff set
        // nothing is rejected here, not even an empty size.
        if (!(left < m_state.clipRight && top < m_state.clipBottom && right > m_state.clipLeft &&
              bottom > m_state.clipTop))
            return false;
        clippedLeft = std::max<int64_t>(left, m_state.clipLeft);
        clippedTop = std::max<int64_t>(top, m_state.clipTop);
        clippedRight = std::min<int64_t>(right, m_state.clipRight);
        clippedBottom = std::min<int64_t>(bottom, m_state.clipBottom);
    }

    const float scaleX = m_scale.x;
    const float scaleY = m_scale.y;
    // Whatever the clip cut from the destination is cut from the source too, divided by the scale.
    // Destination 10 with width 100, clipped to 30..80 from source 0, reads source 20..70 at scale
    // 1 and 10..35 at scale 2.
    const int64_t srcTop =
        UIRoundToInt(static_cast<float>(clippedTop - top) / scaleY) + int64_t{sourcePoint.y};
    const int64_t srcLeft =
        UIRoundToInt(static_cast<float>(clippedLeft - left) * (1.0f / scaleX)) + int64_t{sourcePoint.x};
    const int64_t srcBottom = srcTop + UIRoundToInt(static_cast<float>(clippedBottom - clippedTop) / scaleY);
    const int64_t srcRight =
        srcLeft + UIRoundToInt(static_cast<float>(clippedRight - clippedLeft) * (1.0f / scaleX));

    // The matrix already contains the translation that Translate also added to the origin, so the
    // origin comes off again before transforming. Otherwise it would count twice.
    const float x0 = static_cast<float>(clippedLeft - m_state.originX);
    const float y0 = static_cast<float>(clippedTop - m_state.originY);
    const float x1 = static_cast<float>(clippedRight - m_state.originX);
    const float y1 = static_cast<float>(clippedBottom - m_state.originY);
    UIQuadPoints corners{{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
    for (UIFloatPoint& corner : corners)
        TransformPoint(corner.x, corner.y);

    // Stays all zero for a fill without a source.
    UIQuadPoints texCoords{};
    if (source != nullptr) {
        const float width = static_cast<float>(source->GetWidth());
        const float height = static_cast<float>(source->GetHeight());
        // A source without a size (an image that failed to load) maps everything to its origin.
        if (width > 0.0f && height > 0.0f) {
            // Normalises to the source size, so 20..70 of a 100 wide source becomes 0.2..0.7.
            // Nothing is clamped: a source rectangle beyond the image gives coordinates outside
            // 0..1.
            const float u0 = static_cast<float>(srcLeft) / width;
            const float u1 = static_cast<float>(srcRight) / width;
            const float v0 = static_cast<float>(srcTop) / height;
            const float v1 = static_cast<float>(srcBottom) / height;
            texCoords = {{{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}};
        }
    }
    return DrawQuad(source, corners, texCoords);
}

bool UICanvas::FillRect(const UIColor& color, const UIRect& rect)
{
    const UICanvasState saved = m_state;
    // The colour's own alpha replaces the one derived from the opacity for this fill.
    m_state.colorR = color.r;
    m_state.colorG = color.g;
    m_state.colorB = color.b;
    m_state.colorA = color.a;
    const bool drawn =
        BltFrom(nullptr, {0, 0}, {rect.left, rect.top}, {rect.right - rect.left, rect.bottom - rect.top});
    // Only the colour bytes are put back, so any other state change made during the blit survives.
    m_state.colorR = saved.colorR;
    m_state.colorG = saved.colorG;
    m_state.colorB = saved.colorB;
    m_state.colorA = saved.colorA;
    return drawn;
}

void UICanvas::DrawLines(UICanvas*, int, const float*)
{
}

void UICanvas::DrawLineStrip(UICanvas*, int, const float*)
{
}

bool UICanvas::DrawQuadColored(UICanvas*, const UIQuadPoints&, const UIQuadPoints&, const UIQuadColors&)
{
    return true;
}

bool UICanvas::DrawQuad(UICanvas*, const UIQuadPoints&, const UIQuadPoints&)
{
    // The base draws nothing but reports success, so a visible BltFrom returns true here.
    return true;
}

void UICanvas::Flush()
{
    ++m_flushCount;
}

void UICanvas::SetTransformActive(bool active)
{
    m_state.transformActive = active;
}

void UICanvas::Refresh()
{
}

void UICanvas::Translate(int32_t dx, int32_t dy)
{
    m_state.originX += dx;
    m_state.originY += dy;
    float* m = m_state.transform;
    const float fx = static_cast<float>(dx);
    const float fy = static_cast<float>(dy);
    // Moves along the canvas's current axes, not the device's: after a quarter turn, Translate(10,
    // 0) adds 10 to the device y.
    m[2] += fy * m[1] + fx * m[0];
    m[5] += fy * m[4] + fx * m[3];
    m[8] += fy * m[7] + fx * m[6];
}

bool UICanvas::ClipIntersect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int64_t l = int64_t{left} + m_state.originX;
    const int64_t t = int64_t{top} + m_state.originY;
    const int64_t r = int64_t{right} + m_state.originX;
    const int64_t b = int64_t{bottom} + m_state.originY;
    // Tested before any bound is written, so a failed call leaves the clip intact. With origin 10
    // and clip 0..100, a request for 20..200 becomes 30..210 and leaves 30..100.
    if (!(m_state.clipTop < b && m_state.clipLeft < r && t < m_state.clipBottom && l < m_state.clipRight))
        return false;
    // Each bound stays between the old bounds, so it fits in 32 bits.
    m_state.clipLeft = static_cast<int32_t>(std::max<int64_t>(m_state.clipLeft, l));
    m_state.clipTop = static_cast<int32_t>(std::max<int64_t>(m_state.clipTop, t));
    m_state.clipRight = static_cast<int32_t>(std::min<int64_t>(m_state.clipRight, r));
    m_state.clipBottom = static_cast<int32_t>(std::min<int64_t>(m_state.clipBottom, b));
    return true;
}

void UICanvas::Rotate(float turns)
{
    const float angle = turns * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float* m = m_state.transform;
    for (int row = 0; row < 3; ++row) {
        // Both old entries are read first, since each new one needs both. Column 2 is untouched,
        // so the turn is about the current local origin. A quarter turn sends (1, 0) to (0, 1).
        const float ma = m[row * 3];
        const float mb = m[row * 3 + 1];
        m[row * 3] = c * ma + s * mb;
        m[row * 3 + 1] = c * mb - s * ma;
    }
    // The clip is an axis-aligned rectangle in unrotated coordinates and cannot describe a turned
    // area. Clipping stays off until PopState or SetTransform replaces the flag.
    m_state.clipOff = true;
}

void UICanvas::TransformPoint(float& x, float& y) const
{
    const float* m = m_state.transform;
    // Temporaries are needed because the second row still uses the original x.
    const float tx = y * m[1] + x * m[0] + m[2];
    const float ty = y * m[4] + x * m[3] + m[5];
    x = tx;
    y = ty;
}

void UICanvas::SetTransform(const float matrix[9], const UIPoint& origin, bool clipOff)
{
    // Matrix and origin must agree, as BltFrom subtracts the one before applying the other. The
    // clip rectangle keeps its bounds.
    std::copy(matrix, matrix + 9, m_state.transform);
    m_state.originX = origin.x;
    m_state.originY = origin.y;
    m_state.clipOff = clipOff;
}

void UICanvas::PushState()
{
    m_stateStack.push_back(m_state);
}

void UICanvas::PopState()
{
    if (m_stateStack.empty())
        return;
    // A reference into the stack, valid only until pop_back, so the state is copied out before the
    // entry is removed.
    const UICanvasState& saved = m_stateStack.back();
    if (saved.transformActive != m_state.transformActive)
        SetTransformActive(saved.transformActive);
    m_state = saved;
    m_stateStack.pop_back();
}

void UICanvas::DrawLine(const float segment[4])
{
    DrawLines(nullptr, 1, segment);
}

namespace {

int OutCode(float x, float y, const UIRect& rect)
{
    // Comparisons are strict, so points on an edge count as inside. For a rectangle 0..100 both
    // ways, (150, -10) gives 1 + 4 = 5.
    int code = 0;
    if (y < static_cast<float>(rect.top))
        code |= 1;
    else if (y > static_cast<float>(rect.bottom))
        code |= 2;
    if (x > static_cast<float>(rect.right))
        code |= 4;
    else if (x < static_cast<float>(rect.left))
        code |= 8;
    return code;
}

// Moves (x, y) along the segment towards (ox, oy) onto the edge of the first set outcode bit: 1, 2, 4, 8.
void MoveOntoEdge(int code, float& x, float& y, float ox, float oy, const UIRect& rect)
{
    // The caller has ruled out a bit shared by both endpoints, so the other end lies off this side
    // and the divisor is not zero. Assigning the edge itself, not a computed value, makes the bit
    // clear exactly.
    if (code & 1) {
        const float edge = static_cast<float>(rect.top);
        x += (ox - x) * (edge - y) / (oy - y);
        y = edge;
    } else if (code & 2) {
        const float edge = static_cast<float>(rect.bottom);
        x += (ox - x) * (edge - y) / (oy - y);
        y = edge;
    } else if (code & 4) {
        const float edge = static_cast<float>(rect.right);
        y += (oy - y) * (edge - x) / (ox - x);
        x = edge;
    } else if (code & 8) {
        const float edge = static_cast<float>(rect.left);
        y += (oy - y) * (edge - x) / (ox - x);
        x = edge;
    }
}

} // namespace

bool UICanvas::ClipSegment(float& x1, float& y1, float& x2, float& y2, const UIRect& rect)
{
    int code1 = OutCode(x1, y1, rect);
    int code2 = OutCode(x2, y2, rect);
    // Each move clears a bit of one endpoint; the bound only guards against rounding that sets one again.
    for (int step = 0; step < 16; ++step) {
        // Both ends lie beyond the same side, so no part can be visible.
        if (code1 & code2)
            return false;
        if ((code1 | code2) == 0)
            return true;
        // The first endpoint is brought fully inside before the second moves. With rectangle
        // 0..100, (150, -10) to (50, 90) first becomes (140, 0), then (100, 40). The coordinates
        // may have changed even when the result is false.
        if (code1 != 0) {
            MoveOntoEdge(code1, x1, y1, x2, y2, rect);
            code1 = OutCode(x1, y1, rect);
        } else {
            MoveOntoEdge(code2, x2, y2, x1, y1, rect);
            code2 = OutCode(x2, y2, rect);
        }
    }
    return false;
}
