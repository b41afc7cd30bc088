// Slider bar: properties, value clamping, the press, drag and release mapping, and drawing.
#include "ui/widgets/UISliderbar.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Maps pointer positions to a value between two limits, and that value back to a thumb position.
// ProcessMessage sends a button press to Press, which sets the value and records where the drag
// began; DragTo works from that record until Release ends the drag. Presses, drags and SetValue
// all store through StoreClamped, whose result tells them whether there is a change to report.
// Press, DragTo and Render share TrackLength and Range, so a change to either affects input and
// drawing together.
bool IsAnyButtonDown(int32_t type)
{
    return type == UIMessageLeftDown || type == UIMessageMiddleDown || type == UIMessageRightDown;
}

bool IsAnyButtonUp(int32_t type)
{
    return type == UIMessageLeftUp || type == UIMessageMiddleUp || type == UIMessageRightUp;
}

} // namespace

void UISliderbar::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name :
         {"LowerLimit", "OnChange", "Style", "UpperLimit", "Value", "ValueUpdateContinuous"})
        names.insert(name);
    UIWidget::GetPropertyNames(names);
}

bool UISliderbar::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Value")) {
        int parsed = 0;
        if (!UIParseInteger(value, parsed))
            return false;
        // Clamps against the limits held at this moment, so they have to be set before the value:
        // with the default limits 0 and 0, a "Value" of 50 is stored as 0.
        SetValue(parsed, true);
        return true;
    }
    // The limits are stored as given: the value and the other limit stay where they are.
    if (AsciiEqualsNoCase(name, "LowerLimit"))
        return UIParseInteger(value, m_lowerLimit);
    if (AsciiEqualsNoCase(name, "UpperLimit"))
        return UIParseInteger(value, m_upperLimit);
    if (AsciiEqualsNoCase(name, "ValueUpdateContinuous"))
        return UIParseBoolean(value, m_continuous);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    return UIWidget::SetProperty(name, value);
}

bool UISliderbar::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Value"))
        return UIFormatInteger(value, m_value);
    if (AsciiEqualsNoCase(name, "LowerLimit"))
        return UIFormatInteger(value, m_lowerLimit);
    if (AsciiEqualsNoCase(name, "UpperLimit"))
        return UIFormatInteger(value, m_upperLimit);
    if (AsciiEqualsNoCase(name, "ValueUpdateContinuous"))
        return UIFormatBoolean(value, m_continuous);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    return UIWidget::GetProperty(name, value);
}

// Takes 64 bits because a drag can compute a value beyond the int32_t range; the narrowing cast
// comes after the clamp.
bool UISliderbar::StoreClamped(int64_t value)
{
    if (value < m_lowerLimit)
        value = m_lowerLimit;
    else if (value > m_upperLimit)
        value = m_upperLimit;
    const int32_t clamped = static_cast<int32_t>(value);
    if (clamped == m_value)
        return false;
    m_value = clamped;
    return true;
}

void UISliderbar::FireChange()
{
    FireEvent(&UIEventCallback::OnSliderbarChanged, this, "OnChange");
}

void UISliderbar::SetValue(int32_t value, bool fire)
{
    // The store has to stay on the left of the &&: with the operands swapped, a call with fire off
    // would not store the value.
    if (StoreClamped(value) && fire)
        FireChange();
}

// With limits 10 and 20 and a value of 15, a new upper limit of 5 makes both limits and the value
// 5. The event comes last, so a handler sees the final state, and it fires whether or not the
// slider is continuous.
void UISliderbar::SetUpperLimit(int32_t limit)
{
    if (m_lowerLimit > limit)
        m_lowerLimit = limit;
    m_upperLimit = limit;
    if (m_value > limit) {
        m_value = limit;
        FireChange();
    }
}

void UISliderbar::SetLowerLimit(int32_t limit)
{
    if (m_upperLimit < limit)
        m_upperLimit = limit;
    m_lowerLimit = limit;
    if (m_value < limit) {
        m_value = limit;
        FireChange();
    }
}

int32_t UISliderbar::ThumbLength() const
{
    const UIImageStyle* thumb = m_style ? m_style->GetImage(UISliderbarStyle::Slider) : nullptr;
    if (thumb == nullptr)
        return 0;
    return IsVertical() ? thumb->GetHeight() : thumb->GetWidth();
}

// How far the thumb's leading edge can travel: a 220 wide bar with a 20 wide thumb gives 200.
int32_t UISliderbar::TrackLength() const
{
    return AlongAxis(GetSize()) - ThumbLength();
}

void UISliderbar::Press(const UIPoint& point)
{
    const int32_t coordinate = AlongAxis(point);
    const int32_t track = TrackLength();
    const int64_t range = Range();
    int64_t value = m_lowerLimit;
    // Also guards the division; with no travel or equal limits the value stays at the lower limit.
    if (track > 0 && range != 0) {
        // Subtracting half the thumb centres it on the pointer. With a track of 200, a thumb of 20
        // and limits 0 to 100, a press at 110 gives position 100 and value 50.
        const int64_t position = std::max<int64_t>(int64_t{coordinate} - ThumbLength() / 2, 0);
        value += UIRoundToInt(static_cast<double>(range) * static_cast<double>(position) / track);
    }
    m_dragging = true;
    m_dragStartCoordinate = coordinate;
    // Kept before clamping so that a drag stays aligned with the pointer. In the same example a
    // press at 218 records 104 while 100 is stored, and moving back to 210 gives 104 - 4 = 100.
    m_dragStartValue = value;
    if (StoreClamped(value) && m_continuous)
        FireChange();
}

void UISliderbar::DragTo(const UIPoint& point, bool force)
{
    const int32_t track = TrackLength();
    const int64_t range = Range();
    int64_t value = m_lowerLimit;
    if (track > 0 && range != 0) {
        // Measured from the press rather than the previous move, so rounding does not add up over
        // a drag. It is positive toward the start of the bar, hence the subtractions below.
        const int64_t travel = int64_t{m_dragStartCoordinate} - AlongAxis(point);
        // The vertical case rounds, while the horizontal one divides integers and truncates toward
        // zero: 19 forward on a track of 100 with a range of 10 adds 190 / 100 = 1.
        if (IsVertical())
            value = m_dragStartValue -
                    UIRoundToInt(static_cast<double>(travel) * static_cast<double>(range) / track);
        else
            value = m_dragStartValue - travel * range / track;
    }
    // The value is stored either way; the condition on the right decides only whether the change
    // is reported.
    if (StoreClamped(value) && (force || m_continuous))
        FireChange();
}

void UISliderbar::Release()
{
    // A button can come up without a press having reached this slider; that must not fire an
    // event.
    if (!m_dragging)
        return;
    // A slider that does not report while dragging reports once here, changed or not.
    if (!m_continuous)
        FireChange();
    // Cleared after the event, so a handler that asks IsDragging still gets true.
    m_dragging = false;
}

bool UISliderbar::ProcessMessage(const UIMessage& message)
{
    // The base class goes first, and a message it consumes neither starts, moves nor ends a drag.
    if (UIWidget::ProcessMessage(message))
        return true;
    if (!m_style)
        return false;
    if (m_style->GetImage(UISliderbarStyle::Slider) == nullptr)
        return true;
    const UIPoint point{message.x, message.y};
    if (IsAnyButtonDown(message.type))
        Press(point);
    else if (IsAnyButtonUp(message.type))
        Release();
    else if (message.type == UIMessageMouseMove && m_dragging)
        DragTo(point, false);
    return true;
}

void UISliderbar::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_style)
        return;
    const UISliderbarStyle& style = *m_style.Get();
    const UIImageStyle* start = style.GetImage(UISliderbarStyle::StartCap);
    const UIImageStyle* middle = style.GetImage(UISliderbarStyle::Background);
    const UIImageStyle* end = style.GetImage(UISliderbarStyle::EndCap);
    const bool vertical = style.IsVertical();
    if (vertical) {
        DrawStripVertical(canvas, GetHeight(), start, middle, end);
    } else {
        // The track is centred across the widget by the height of its background image.
        const int32_t down = (GetHeight() - (middle != nullptr ? middle->GetHeight() : 0)) / 2;
        canvas.Translate(0, down);
        DrawStripHorizontal(canvas, GetWidth(), start, middle, end);
        // Undone before the thumb is drawn, since the thumb is placed from the widget's own
        // origin.
        canvas.Translate(0, -down);
    }

    const UIImageStyle* thumb = style.GetImage(UISliderbarStyle::Slider);
    if (thumb == nullptr)
        return;
    const int32_t track = TrackLength();
    const int64_t range = Range();
    int32_t offset = 0;
    // The reverse of the mapping in Press: value 50 of 0 to 100 on a track of 200 gives offset
    // 100. The division is done in double because an integer quotient would be 0 for values below
    // the upper limit.
    if (track > 0 && range != 0)
        offset = UIRoundToInt(static_cast<double>(int64_t{m_value} - m_lowerLimit) /
                              static_cast<double>(range) * track);
    thumb->Draw(GetClock().GetTicks(), canvas, vertical ? UIPoint{0, offset} : UIPoint{offset, 0});
}
