// Slider plane: the knob as the only child, the mapping between knob place and value, input and drawing.
#include "ui/widgets/UISliderplane.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"
#include "ui/widgets/UIButton.h"

#include <algorithm>

namespace {

// Keeps the place of a knob button and a two-axis value in step. SetValue clamps a value and
// derives the knob's location from it; a press or drag goes from ProcessMessage to MoveKnobTo,
// which places the knob first and derives the value from where it landed. Both directions share
// the limits and Travel, the room the knob leaves free. AddChild and ReleaseKnob must stay mirror
// images, since the plane is the knob's holder, callback and parent at once.
int32_t ClampToLimits(int32_t value, int32_t lower, int32_t upper)
{
    return std::max(std::min(value, upper), lower);
}

} // namespace

UISliderplane::~UISliderplane()
{
    ReleaseKnob();
}

void UISliderplane::ReleaseKnob()
{
    UIButton* knob = m_knob;
    if (knob == nullptr)
        return;
    // The member is cleared before the calls below, so that code they set off finds a plane
    // without a knob.
    m_knob = nullptr;
    knob->RemoveCallback(this);
    // A knob that has already been given another parent keeps it.
    if (knob->GetParent() == this)
        knob->SetParent(nullptr);
    // This comes last because it may give up the final hold on the knob, after which the local
    // pointer must not be used.
    knob->Detach(this);
}

void UISliderplane::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name :
         {"LowerLimit", "OnChange", "Style", "UpperLimit", "Value", "ValueUpdateContinuous"})
        names.insert(name);
    UIWidget::GetPropertyNames(names);
}

bool UISliderplane::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Value")) {
        UIPoint parsed;
        if (!UIParsePoint(value, parsed))
            return false;
        // The value is clamped to the limits as they stand now, so the limits have to be set
        // first: while both are 0, a value of 5 is stored as 0.
        SetValue(parsed, true);
        return true;
    }
    // Both limits are written straight to their fields; the value and the knob stay as they are
    // until something sets or moves them again.
    if (AsciiEqualsNoCase(name, "LowerLimit"))
        return UIParsePoint(value, m_lowerLimit);
    if (AsciiEqualsNoCase(name, "UpperLimit"))
        return UIParsePoint(value, m_upperLimit);
    if (AsciiEqualsNoCase(name, "ValueUpdateContinuous"))
        return UIParseBoolean(value, m_continuous);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    return UIWidget::SetProperty(name, value);
}

bool UISliderplane::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Value"))
        return UIFormatPoint(value, m_value);
    if (AsciiEqualsNoCase(name, "LowerLimit"))
        return UIFormatPoint(value, m_lowerLimit);
    if (AsciiEqualsNoCase(name, "UpperLimit"))
        return UIFormatPoint(value, m_upperLimit);
    if (AsciiEqualsNoCase(name, "ValueUpdateContinuous"))
        return UIFormatBoolean(value, m_continuous);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    return UIWidget::GetProperty(name, value);
}

bool UISliderplane::AddChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeButton))
        return false;
    UIButton* knob = static_cast<UIButton*>(child);
    // The new hold is taken before the old knob is released, so adding the current knob again
    // cannot destroy it in between.
    knob->Attach(this);
    ReleaseKnob();
    m_knob = knob;
    knob->AddCallback(this);
    knob->SetParent(this);
    // Integer division drops the fraction: limits 0 and 5 give 2. The value is assigned directly
    // and not through SetValue, so the knob is placed and the event fires even when the middle
    // equals the old value.
    m_value = {(m_lowerLimit.x + m_upperLimit.x) / 2, (m_lowerLimit.y + m_upperLimit.y) / 2};
    knob->SetLocation(GetKnobLocationForValue());
    FireChange();
    return true;
}

bool UISliderplane::RemoveChild(UIBaseObject* child)
{
    // The null test matters when there is no knob, because a null child would then compare equal
    // to m_knob.
    if (child == nullptr || child != m_knob)
        return false;
    ReleaseKnob();
    return true;
}

void UISliderplane::SetFocusChild(UIBaseObject* child)
{
    if (child != nullptr && child == m_knob)
        m_knob->SetFocused(true);
}

UIBaseObject* UISliderplane::GetChild(std::string_view path) const
{
    return m_knob != nullptr && m_knob->IsNamed(path) ? m_knob : nullptr;
}

void UISliderplane::GetChildren(UIObjectList& children) const
{
    children.clear();
    if (m_knob != nullptr)
        children.push_back(m_knob);
}

void UISliderplane::Link()
{
    UIWidget::Link();
    if (m_knob != nullptr)
        m_knob->Link();
}

UIWidget* UISliderplane::GetWidgetFromPoint(const UIPoint& point, bool requireInput)
{
    if (m_knob != nullptr && m_knob->IsVisible()) {
        // The point is moved into the knob's own coordinates: with no scrolling, plane x 50 over a
        // knob at x 40 becomes 10.
        const UIPoint inKnob = point + GetScrollLocation() - m_knob->GetLocation();
        if (UIWidget* found = m_knob->GetWidgetFromPoint(inKnob, requireInput))
            return found;
    }
    return UIWidget::GetWidgetFromPoint(point, requireInput);
}

UIPoint UISliderplane::Travel() const
{
    return m_knob != nullptr ? GetSize() - m_knob->GetSize() : GetSize();
}

UIPoint UISliderplane::GetKnobLocationForValue() const
{
    const UIPoint travel = Travel();
    // The limits are widened first because the difference of two 32-bit numbers may not fit in 32
    // bits.
    const int64_t rangeX = int64_t{m_upperLimit.x} - m_lowerLimit.x;
    const int64_t rangeY = int64_t{m_upperLimit.y} - m_lowerLimit.y;
    // An empty range on either axis would divide by zero below, so the knob goes to the top left
    // corner on both axes.
    if (rangeX == 0 || rangeY == 0)
        return {0, 0};
    const double fractionX =
        static_cast<double>(int64_t{m_value.x} - m_lowerLimit.x) / static_cast<double>(rangeX);
    const double fractionY =
        static_cast<double>(int64_t{m_value.y} - m_lowerLimit.y) / static_cast<double>(rangeY);
    // The y value grows upward, so its place is measured from the bottom of the travel.
    const int32_t x = UIRoundToInt(fractionX * travel.x);
    // With limits 0 and 100, a value of 25 and a travel of 200, x becomes 50 while y becomes 200 -
    // 50 = 150.
    const int64_t y = int64_t{travel.y} - UIRoundToInt(static_cast<double>(travel.y) * fractionY);
    // Zero is applied last, so a knob larger than the plane, whose travel is negative, still lands
    // at 0.
    return {std::max(std::min(x, travel.x), 0),
            static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(y, travel.y), 0))};
}

UIPoint UISliderplane::GetValueForKnobLocation() const
{
    const UIPoint travel = Travel();
    const int64_t rangeX = int64_t{m_upperLimit.x} - m_lowerLimit.x;
    const int64_t rangeY = int64_t{m_upperLimit.y} - m_lowerLimit.y;
    // Without room to move or without a range there is nothing to map: the value rests at the lower limit.
    if (m_knob == nullptr || travel.x <= 0 || travel.y <= 0 || rangeX == 0 || rangeY == 0)
        return m_lowerLimit;
    const UIPoint knob = m_knob->GetLocation();
    // This is the gap below the knob: a plane 220 high with a knob 20 high at y 150 gives 50. With
    // a range of 100 and a travel of 200 that maps to 25 above the lower limit, the reverse of
    // GetKnobLocationForValue.
    const int64_t fromBottom = int64_t{GetHeight()} - knob.y - m_knob->GetHeight();
    const int64_t x = UIRoundToInt(static_cast<double>(rangeX) * knob.x / travel.x) + int64_t{m_lowerLimit.x};
    const int64_t y = UIRoundToInt(static_cast<double>(rangeY) * static_cast<double>(fromBottom) / travel.y) +
                      int64_t{m_lowerLimit.y};
    // The clamp runs in 64 bits, before the result is narrowed, and the lower limit wins if the
    // two limits are reversed.
    auto limit = [](int64_t value, int32_t lower, int32_t upper) {
        return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(value, upper), lower));
    };
    return {limit(x, m_lowerLimit.x, m_upperLimit.x), limit(y, m_lowerLimit.y, m_upperLimit.y)};
}

void UISliderplane::FireChange()
{
    FireEvent(&UIEventCallback::OnSliderplaneChanged, this, "OnChange");
}

void UISliderplane::SetValue(const UIPoint& value, bool fire)
{
    const UIPoint clamped{ClampToLimits(value.x, m_lowerLimit.x, m_upperLimit.x),
                          ClampToLimits(value.y, m_lowerLimit.y, m_upperLimit.y)};
    // An unchanged value ends here, so repeated calls neither move the knob nor fire.
    if (clamped == m_value)
        return;
    // The value must be stored before the knob is placed, because GetKnobLocationForValue reads it
    // from the member.
    m_value = clamped;
    if (m_knob != nullptr)
        m_knob->SetLocation(GetKnobLocationForValue());
    if (fire)
        FireChange();
}

void UISliderplane::MoveKnobTo(const UIPoint& point, bool fire)
{
    if (m_knob == nullptr)
        return;
    const UIPoint travel = Travel();
    // Half the knob's size is taken off to centre it: for a knob 20 wide, x 110 gives a left edge
    // of 100, and x 5 gives -5, which is raised to 0.
    const UIPoint location{std::max(std::min(point.x - m_knob->GetWidth() / 2, travel.x), 0),
                           std::max(std::min(point.y - m_knob->GetHeight() / 2, travel.y), 0)};
    if (location == m_knob->GetLocation())
        return;
    m_knob->SetLocation(location);
    // The value is read back only after the knob has moved. Going through SetValue instead would
    // place the knob again from the rounded value and could shift it away from the pointer.
    m_value = GetValueForKnobLocation();
    if (fire)
        FireChange();
}

bool UISliderplane::ProcessMessage(const UIMessage& message)
{
    // The base class goes first; a message it handles neither starts, continues nor ends a drag
    // here.
    if (UIWidget::ProcessMessage(message))
        return true;
    const UIPoint point{message.x, message.y};
    switch (message.type) {
    case UIMessageLeftDown:
    case UIMessageMiddleDown:
    case UIMessageRightDown:
        // One flag serves all three buttons, so the release of any of them ends the drag.
        m_dragging = true;
        MoveKnobTo(point, m_continuous);
        return true;
    case UIMessageLeftUp:
    case UIMessageMiddleUp:
    case UIMessageRightUp:
        if (m_dragging) {
            // Without continuous updates the moves stay silent and the change is reported once on
            // release, even if the knob ended where it began.
            if (!m_continuous)
                FireChange();
            // The flag is cleared after the event, so a callback still sees IsDragging as true.
            m_dragging = false;
        }
        return false;
    case UIMessageMouseMove:
        if (m_dragging)
            MoveKnobTo(point, m_continuous);
        return false;
    default:
        return false;
    }
}

void UISliderplane::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (m_knob == nullptr)
        return;
    canvas.PushState();
    // The origin moves to the knob's corner so that the knob can draw in its own coordinates; the
    // saved state is restored afterwards.
    canvas.Translate(m_knob->GetLocation().x, m_knob->GetLocation().y);
    m_knob->Render(canvas);
    canvas.PopState();
}
