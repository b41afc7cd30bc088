// Image fragments: source canvas by name, source rectangle and offset, and the cut-and-scale blit.
#include "ui/widgets/UIImageFragment.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Draws a rectangle of a named source canvas, moved by an offset and cut to a clip. Draw and
// DrawScaled both go through DrawCut, which takes the moved rectangle from GetPlacedRect, cuts it,
// scales the remainder and turns its corner back into a source position for the blit. Offset sums
// are made in 64 bits and limited to 32 bits, so extreme offsets do not wrap.
int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

void UIImageFragment::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert("Source");
    names.insert("SourceRect");
    names.insert("Offset");
    UIBaseObject::GetPropertyNames(names);
}

bool UIImageFragment::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Source")) {
        // The result is not used: an unknown name detaches the source, yet the call returns what
        // the base says about the text.
        SetSourceByName(value);
        // The text is kept as well, so that Link can try an unknown name again.
        return UIBaseObject::SetProperty(name, value);
    }
    if (AsciiEqualsNoCase(name, "SourceRect")) {
        UIRect rect;
        if (!UIParseRect(value, rect))
            return false;
        SetSourceRect(rect);
        return true;
    }
    if (AsciiEqualsNoCase(name, "Offset"))
        return UIParsePoint(value, m_offset);
    return UIBaseObject::SetProperty(name, value);
}

bool UIImageFragment::GetProperty(std::string_view name, UIString& value) const
{
    // Without a source the request reaches the base, which was handed the text by SetProperty.
    if (AsciiEqualsNoCase(name, "Source") && m_source) {
        value = UINarrowToWide(m_source->GetName());
        return true;
    }
    if (AsciiEqualsNoCase(name, "SourceRect")) {
        if (m_sourceRectGiven)
            return UIFormatRect(value, m_sourceRect);
        value.clear();
        return true;
    }
    if (AsciiEqualsNoCase(name, "Offset"))
        return UIFormatPoint(value, m_offset);
    return UIBaseObject::GetProperty(name, value);
}

bool UIImageFragment::SetSourceByName(const UIString& name)
{
    // Empty text skips the lookup and, like an unknown name, detaches the source and returns
    // false.
    UICanvas* canvas = name.empty() ? nullptr : UIManager::Instance().GetCanvas(name);
    m_source.Set(canvas);
    return canvas != nullptr;
}

void UIImageFragment::SetSourceRect(const UIRect& rect)
{
    m_sourceRect = rect;
    m_sourceRectGiven = true;
}

UIRect UIImageFragment::GetPlacedRect() const
{
    // A rectangle 0, 0, 16, 16 with offset 100, 20 lands on 100, 20, 116, 36.
    return {Saturate(int64_t{m_sourceRect.left} + m_offset.x),
            Saturate(int64_t{m_sourceRect.top} + m_offset.y),
            Saturate(int64_t{m_sourceRect.right} + m_offset.x),
            Saturate(int64_t{m_sourceRect.bottom} + m_offset.y)};
}

void UIImageFragment::Draw(UICanvas& canvas, const UIRect& clip) const
{
    DrawCut(canvas, clip, nullptr);
}

void UIImageFragment::DrawScaled(UICanvas& canvas, const UIRect& clip, const UIPoint& size) const
{
    DrawCut(canvas, clip, &size);
}

bool UIImageFragment::DrawCut(UICanvas& canvas, const UIRect& clip, const UIPoint* size) const
{
    UIRect placed = GetPlacedRect();
    // Rectangles that merely touch do not overlap, as right and bottom edges are exclusive.
    if (placed.top >= clip.bottom || placed.left >= clip.right || clip.top >= placed.bottom ||
        clip.left >= placed.right)
        return false;
    placed = {std::max(placed.left, clip.left), std::max(placed.top, clip.top),
              std::min(placed.right, clip.right), std::min(placed.bottom, clip.bottom)};

    const UIFloatPoint& scale = canvas.GetScale();
    const double sx = scale.x;
    const double sy = scale.y;
    // Positions count from the clip's corner and are then scaled: a placed span of 100 to 116 with
    // a clip from 104 and scale 2 is cut to 104 to 116, giving destination 0 and extent 24.
    UIPoint destination{UIRoundToInt(sx * (int64_t{placed.left} - clip.left)),
                        UIRoundToInt(sy * (int64_t{placed.top} - clip.top))};
    UIPoint extent{UIRoundToInt(sx * (int64_t{placed.right} - placed.left)),
                   UIRoundToInt(sy * (int64_t{placed.bottom} - placed.top))};
    if (size != nullptr) {
        // The destination against (0, 0, size): the same overlap rule, then only the far edges can move.
        const int64_t right = int64_t{destination.x} + extent.x;
        const int64_t bottom = int64_t{destination.y} + extent.y;
        if (destination.y >= size->y || destination.x >= size->x || bottom <= 0 || right <= 0)
            return false;
        const int64_t left = std::max<int64_t>(destination.x, 0);
        const int64_t top = std::max<int64_t>(destination.y, 0);
        destination = {Saturate(left), Saturate(top)};
        // With size 30, a destination of 20 and an extent of 24, the right edge 44 drops to 30,
        // leaving an extent of 10.
        extent = {Saturate(std::min<int64_t>(right, size->x) - left),
                  Saturate(std::min<int64_t>(bottom, size->y) - top)};
    }
    // Undoing the offset on the cut corner gives the source position, unscaled: with offset 100
    // and a cut at 104 it is 4, so the pixels cut off at the left are skipped.
    const UIPoint sourcePoint{Saturate(int64_t{placed.left} - m_offset.x),
                              Saturate(int64_t{placed.top} - m_offset.y)};
    return canvas.BltFrom(m_source.Get(), sourcePoint, destination, extent);
}
