// Widget rendering and hit testing: world coordinates, the hit test with boundaries, drawing children, the
// background and three-part strips.
#include "ui/core/UIWidget.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMath.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIRectangleStyle.h"

#include <algorithm>

namespace {

// round(a * b / 255), to nearest.
uint8_t Modulate(uint8_t a, uint8_t b)
{
    // A factor of 255 leaves the other value unchanged and 0 gives 0; 200 with 128 gives 25600 /
    // 255 = 100.4, so 100.
    return static_cast<uint8_t>(UIRoundToInt(a * b / 255.0));
}

// Scales only red, green and blue of the current state, so repeated calls accumulate. Alpha is
// left to SetOpacity.
void ModulateColor(UICanvasState& state, const UIColor& color)
{
    state.colorR = Modulate(state.colorR, color.r);
    state.colorG = Modulate(state.colorG, color.g);
    state.colorB = Modulate(state.colorB, color.b);
}

} // namespace

UIPoint UIWidget::GetWorldLocation() const
{
    UIPoint world = m_location;
    // Each placing widget adds its location and takes off its scroll offset. A widget at (10, 5)
    // inside one at (100, 50) scrolled by (0, 20) ends at (110, 35). The widget's own scroll is
    // left out because it moves its content, not its frame.
    for (const UIWidget* widget = GetPlacingWidget(); widget != nullptr; widget = widget->GetPlacingWidget())
        world = world + widget->m_location - widget->m_scrollLocation;
    return world;
}

UIRect UIWidget::GetWorldRect() const
{
    const UIPoint world = GetWorldLocation();
    return {world.x, world.y, world.x + m_size.x, world.y + m_size.y};
}

bool UIWidget::IsPointInside(const UIPoint& point) const
{
    // The point is relative to the widget's own top left corner. The far edges count as inside, so
    // a width of 100 accepts x from 0 to 100.
    if (point.x < 0 || point.y < 0 || point.x > m_size.x || point.y > m_size.y)
        return false;
    // Boundaries can only narrow the rectangle. Without a list the whole rectangle hits; with a
    // list that has no entries nothing does.
    return !m_boundaries || m_boundaries->HitTestBoundaries(point, m_size);
}

// Tests this widget alone and does not descend into children. With requireInput, a widget that
// takes no input or is disabled is never returned.
UIWidget* UIWidget::GetWidgetFromPoint(const UIPoint& point, bool requireInput)
{
    if (requireInput && (!GetsInput() || !IsEnabled()))
        return nullptr;
    return IsPointInside(point) ? this : nullptr;
}

// Shrinks rect to the overlap, or returns false and leaves it untouched. Edges that merely touch
// do not overlap: 0 to 10 against 10 to 20 fails.
bool UIWidget::IntersectRect(UIRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!(rect.left < right && left < rect.right && rect.top < bottom && top < rect.bottom))
        return false;
    rect = {std::max(rect.left, left), std::max(rect.top, top), std::min(rect.right, right),
            std::min(rect.bottom, bottom)};
    return true;
}

void UIWidget::RenderChildren(UICanvas& canvas, const UIObjectList& widgets)
{
    // Gives the first PopState in the loop a state to pop. Entries skipped before that pop leave
    // the stack depth alone, so one saved state is pending at every turn and after the loop.
    canvas.PushState();
    // Runs from the back of the list, so the first entry is drawn last and lies on top.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (*it == nullptr || !(*it)->IsA(UITypeWidget))
            continue;
        UIWidget& child = *static_cast<UIWidget*>(*it);
        if (!child.IsVisible())
            continue;
        // Back to the saved state; PopState tells the device when the transform switch changes.
        canvas.PopState();
        canvas.PushState();
        UICanvasState& state = canvas.GetState();
        state.SetOpacity(state.opacity * child.m_opacity);
        // A fully transparent child is skipped with everything its Render would draw. The changed
        // state may stay behind here, since the next pop discards it.
        if (state.colorA == 0)
            continue;
        canvas.Flush();
        const UIPoint& at = child.m_location;
        // A child without area leaves an empty clip even where it lies inside the present one.
        if (!canvas.ClipIntersect(at.x, at.y, at.x + child.m_size.x, at.y + child.m_size.y) ||
            canvas.GetState().ClipRect().Width() <= 0 || canvas.GetState().ClipRect().Height() <= 0)
            continue;
        // Done after clipping, so the frame stays put while the content scrolls. At x 10 with a
        // scroll of 30 the origin moves by -20, and content at 30 appears at 10.
        canvas.Translate(at.x - child.m_scrollLocation.x, at.y - child.m_scrollLocation.y);
        if (child.m_rotation != 0.0f) {
            const int32_t halfWidth = child.m_size.x / 2;
            const int32_t halfHeight = child.m_size.y / 2;
            // Moves the origin to the pivot, turns, then moves back, so the child turns about half
            // its size instead of its corner. Integer halving puts the pivot of a 101 wide child
            // at 50.
            canvas.Translate(halfWidth, halfHeight);
            canvas.Rotate(child.m_rotation);
            canvas.SetTransformActive(true);
            canvas.Translate(-halfWidth, -halfHeight);
        }
        // Multiplies into the inherited colour, so tints of nested widgets combine.
        ModulateColor(canvas.GetState(), child.m_color);
        child.Render(canvas);
    }
    canvas.PopState();
}

void UIWidget::RenderBackground(UICanvas& canvas, const UIStateRectangleStyles* fallbackStyles)
{
    if (m_backgroundColor.a == 0)
        return;
    const UIRectangleStyle* style = m_rectangleStyles.SelectRectangleStyle(*this, fallbackStyles);

    UICanvasState& state = canvas.GetState();
    // Colour and opacity are saved by hand and put back at the end, so the background's tint does
    // not reach whatever is drawn next.
    const uint8_t savedR = state.colorR;
    const uint8_t savedG = state.colorG;
    const uint8_t savedB = state.colorB;
    const uint8_t savedA = state.colorA;
    const float savedOpacity = state.opacity;

    ModulateColor(state, m_backgroundTint);
    state.SetOpacity(state.opacity * (static_cast<float>(m_backgroundColor.a) / 255.0f));
    // The plain fill stands in for a missing centre part. A style that has one receives the tint
    // and the background's alpha, but not its red, green and blue.
    if (style == nullptr || style->GetPart(UIRectangleStyle::Center) == nullptr) {
        const uint8_t tintedR = state.colorR;
        const uint8_t tintedG = state.colorG;
        const uint8_t tintedB = state.colorB;
        ModulateColor(state, m_backgroundColor);
        // Offsetting by the scroll location cancels the shift made in RenderChildren, so the fill
        // stays with the frame.
        canvas.BltFrom(nullptr, {0, 0}, m_scrollLocation, m_size);
        UICanvasState& after = canvas.GetState();
        // Takes the background colour out again but keeps the tint, so the style's remaining parts
        // are not coloured by the fill.
        after.colorR = tintedR;
        after.colorG = tintedG;
        after.colorB = tintedB;
    }
    if (style != nullptr)
        style->Render(m_clock->GetTicks(), canvas, GetScrollExtent());

    UICanvasState& restored = canvas.GetState();
    restored.colorR = savedR;
    restored.colorG = savedG;
    restored.colorB = savedB;
    restored.colorA = savedA;
    restored.opacity = savedOpacity;
}

void UIWidget::DrawStripHorizontal(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                                   const UIImageStyle* middle, const UIImageStyle* end,
                                   const UIColor* color) const
{
    DrawStrip(canvas, StripAxis::Horizontal, length, start, middle, end, color);
}

void UIWidget::DrawStripVertical(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                                 const UIImageStyle* middle, const UIImageStyle* end,
                                 const UIColor* color) const
{
    DrawStrip(canvas, StripAxis::Vertical, length, start, middle, end, color);
}

void UIWidget::DrawStripVerticalFromBottom(UICanvas& canvas, int32_t length, const UIImageStyle* start,
                                           const UIImageStyle* middle, const UIImageStyle* end,
                                           const UIColor* color) const
{
    DrawStrip(canvas, StripAxis::VerticalFromBottom, length, start, middle, end, color);
}

// Draws the tiled middle first and the two caps afterwards, all relative to the canvas origin. Any
// part may be null and then counts as length 0.
void UIWidget::DrawStrip(UICanvas& canvas, StripAxis axis, int32_t length, const UIImageStyle* start,
                         const UIImageStyle* middle, const UIImageStyle* end, const UIColor* color) const
{
    const bool horizontal = axis == StripAxis::Horizontal;
    // Extent of a part along the strip.
    auto along = [&](const UIImageStyle* part) {
        if (part == nullptr)
            return 0;
        return horizontal ? part->GetWidth() : part->GetHeight();
    };
    // A point at a distance along the strip.
    auto at = [&](int32_t distance) { return horizontal ? UIPoint{distance, 0} : UIPoint{0, distance}; };
    const int32_t ticks = m_clock->GetTicks();
    const int32_t startLength = along(start);
    const int32_t middleLength = along(middle);
    const int32_t endLength = along(end);

    canvas.PushState();
    if (horizontal)
        canvas.ClipIntersect(0, 0, length, m_size.y);
    else
        canvas.ClipIntersect(0, 0, m_size.x, length);
    if (color != nullptr) {
        UICanvasState& state = canvas.GetState();
        // Replaces the inherited colour instead of multiplying into it; alpha stays as it was.
        state.colorR = color->r;
        state.colorG = color->g;
        state.colorB = color->b;
    }

    // This inner state holds the narrower clip and the shift past the start cap. Popping it before
    // the caps are drawn undoes both.
    canvas.PushState();
    {
        // The middle stops where the end cap begins.
        UICanvasState& state = canvas.GetState();
        UIRect clip = state.ClipRect();
        const int32_t x = state.originX;
        const int32_t y = state.originY;
        // Clip values include the origin, so it is added here. With length 100 and an end cap of
        // 20, the middle is cut at 80 from the origin.
        if (horizontal)
            IntersectRect(clip, x, y, x + length - endLength, y + m_size.y);
        else
            IntersectRect(clip, x, y, x + m_size.x, y + length - endLength);
        state.clipLeft = clip.left;
        state.clipTop = clip.top;
        state.clipRight = clip.right;
        state.clipBottom = clip.bottom;
    }
    if (start != nullptr) {
        const UIPoint offset = at(startLength);
        canvas.Translate(offset.x, offset.y);
    }
    // A middle of length 0 would never advance the loops below.
    if (middle != nullptr && middleLength > 0) {
        if (axis == StripAxis::VerticalFromBottom) {
            // Tiles are laid from the far end back, so any cut tile falls at the top. Length 100
            // with tiles of 30 gives 70, 40, 10 and -20, the last one covering the remaining gap.
            for (int64_t position = int64_t{length} - middleLength;; position -= middleLength) {
                middle->Draw(ticks, canvas, at(static_cast<int32_t>(position)));
                if (position < 1)
                    break;
            }
        } else {
            // Length 100 with tiles of 30 gives 0, 30, 60 and 90, and the clip trims the excess.
            // The 64-bit position cannot overflow on the step past length.
            for (int64_t position = 0; position < length; position += middleLength)
                middle->Draw(ticks, canvas, at(static_cast<int32_t>(position)));
        }
    }
    canvas.PopState();

    // Caps need at least one unit between them: two of 20 are dropped at length 40 and drawn at
    // 41. Strips built from the bottom draw them regardless.
    if (axis == StripAxis::VerticalFromBottom || length - startLength - endLength > 0) {
        if (start != nullptr)
            start->Draw(ticks, canvas, {0, 0});
        if (end != nullptr)
            end->Draw(ticks, canvas, at(length - endLength));
    }
    canvas.PopState();
}
