// Scroll bar: thumb geometry from the control, stepping, press and drag handling, clock repeats, drawing.
#include "ui/widgets/UIScrollbar.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Scrolls another widget along one axis and shows where that widget stands. The bar keeps no
// scroll position of its own: thumb place and length are computed from the control's size, extent
// and location whenever they are needed. A press records the part hit, the pointer and the thumb's
// origin, then takes one step; clock ticks repeat that step for arrows and track, while a held
// thumb is moved directly by pointer moves. Both ways write the location back to the control, and
// the next drawing reads it from there. Positions on the bar include the style's start offset, and
// the conversions to content units take it off.
constexpr const char* kControl = "Control";
constexpr const char* kStyle = "Style";
constexpr const char* kArrowPressSound = "ArrowPressSound";
constexpr const char* kArrowReleaseSound = "ArrowReleaseSound";
constexpr const char* kThumbPressSound = "ThumbPressSound";
constexpr const char* kThumbReleaseSound = "ThumbReleaseSound";

constexpr uint8_t kArrows = UIScrollbar::PartStartArrow | UIScrollbar::PartEndArrow;

int32_t Clamp32(int64_t value)
{
    return UIClampToInt(static_cast<double>(value));
}

} // namespace

UIScrollbar::~UIScrollbar()
{
    ListenToClock(false);
}

void UIScrollbar::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert(kControl);
    names.insert(kStyle);
    names.insert(kArrowPressSound);
    names.insert(kArrowReleaseSound);
    names.insert(kThumbPressSound);
    names.insert(kThumbReleaseSound);
    UIWidget::GetPropertyNames(names);
}

bool UIScrollbar::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, kControl)) {
        // The empty text detaches the control. A path that does not resolve goes to the base class
        // instead, and the current control stays. The sound names have no branch here, so they are
        // stored through the base class too.
        if (value.empty())
            return SetControl(nullptr);
        UIBaseObject* found = ResolveReference(std::u16string_view(value), UITypeWidget);
        if (found == nullptr)
            return UIWidget::SetProperty(name, value);
        return SetControl(static_cast<UIWidget*>(found));
    }
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    return UIWidget::SetProperty(name, value);
}

bool UIScrollbar::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, kControl))
        return m_control.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, kStyle))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    return UIWidget::GetProperty(name, value);
}

bool UIScrollbar::SetControl(UIWidget* control)
{
    // A bar scrolling one of its own ancestors would move itself while the user drags it.
    for (const UIBaseObject* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (ancestor == control)
            return false;
    }
    // Null passes the loop above, as no ancestor in it is null, so clearing the control succeeds.
    m_control.Set(control);
    return true;
}

// The bar's length less both end offsets. It is zero or negative when the offsets fill the bar, so
// callers test it before dividing by it or paging.
int64_t UIScrollbar::GetTrackLength() const
{
    if (!m_style)
        return 0;
    return int64_t{Along(GetSize())} - m_style->GetStartStopOffset() - m_style->GetEndStopOffset();
}

// Reports the thumb in bar coordinates, start offset included. Without a style or control both
// values are 0.
void UIScrollbar::GetThumbRect(int32_t& position, int32_t& length) const
{
    position = 0;
    length = 0;
    if (!m_style || !m_control)
        return;
    const int64_t view = Along(m_control->GetSize());
    const int64_t extent = Along(m_control->GetScrollExtent());
    const int64_t track = GetTrackLength();
    const int64_t start = m_style->GetStartStopOffset();
    // An empty extent shows everything, like a view larger than its extent.
    if (view > extent || extent <= 0) {
        position = Clamp32(start);
        length = Clamp32(track);
        return;
    }
    // No room between the offsets: the thumb is reported as the whole bar, and Render does not
    // draw it.
    if (track <= 0) {
        length = Along(GetSize());
        return;
    }
    // Bar units per content unit. With track 200, extent 400 and view 100 the scale is 0.5 and the
    // thumb 50 long; at scroll 100 and start offset 16 it sits at 50 + 16 = 66.
    const double scale = static_cast<double>(track) / static_cast<double>(extent);
    const int64_t thumb =
        std::max<int64_t>(UIRoundToInt(static_cast<double>(view) * scale), m_style->GetThumbMinimum());
    const int64_t scroll = Along(m_control->GetScrollLocation());
    int64_t at = UIClampToInt(std::ceil(static_cast<double>(scroll) * scale)) + start;
    // A thumb lengthened to the style's minimum would run past the end. In the example above at
    // scroll 300, a minimum of 80 gives 166 + 80, past 216, so the thumb moves back to 136.
    if (at + thumb > start + track)
        at = start + track - thumb;
    position = Clamp32(at);
    length = Clamp32(thumb);
}

void UIScrollbar::SetControlLocation(int64_t location)
{
    // Starts from the present location so that the other axis keeps its scroll. The control must
    // be set.
    UIPoint target = m_control->GetScrollLocation();
    (IsVertical() ? target.y : target.x) = Clamp32(location);
    m_control->SetScrollLocationClamped(target);
}

// Moves the control by one line or one page, depending on the pressed part, and reports the
// change. With the thumb or no part pressed, the present location is merely clamped and written
// back, and the event still fires.
void UIScrollbar::Step()
{
    if (!m_control)
        return;
    UIPoint page;
    UIPoint line;
    m_control->GetScrollSizes(page, line);
    const int64_t extent = Along(m_control->GetScrollExtent());
    const int64_t pageStep = Along(page);
    // The furthest location is the extent less one page step, and 0 when the content is shorter
    // than that.
    const int64_t limit = std::max<int64_t>(extent - pageStep, 0);
    int64_t location = Along(m_control->GetScrollLocation());

    if ((m_pressedParts & PartStartArrow) != 0) {
        location -= Along(line);
    } else if ((m_pressedParts & PartEndArrow) != 0) {
        location += Along(line);
    } else if ((m_pressedParts & PartTrack) != 0) {
        const int64_t track = GetTrackLength();
        // Without a track there is nothing to page toward.
        if (track > 0 && m_style) {
            int32_t thumbAt = 0;
            int32_t thumbLength = 0;
            GetThumbRect(thumbAt, thumbLength);
            // The target is the location that centres the thumb on the pressed point. With extent
            // 1000, track 200, no start offset, a thumb of 20 and anchor 150, the centre is 140
            // and the target 700.
            const int64_t centre = int64_t{m_anchor} - thumbLength / 2 - m_style->GetStartStopOffset();
            const int64_t target = UIRoundToInt(static_cast<double>(centre) * static_cast<double>(extent) /
                                                static_cast<double>(track));
            // Max and min stop a page at the target, so the last one is shortened and the thumb
            // does not jump over the pointer and back.
            if (m_anchor < m_thumbOrigin)
                location = std::max(location - pageStep, target);
            else
                location = std::min(location + pageStep, target);
        }
    }
    SetControlLocation(std::clamp<int64_t>(location, 0, limit));
    FireEvent(&UIEventCallback::OnScrollbarChanged, this, "OnChange");
    // Paging waits the full delay again after each step. Arrows do not reset the countdown, so
    // once it has run out they step on every tick.
    if ((m_pressedParts & PartTrack) != 0)
        m_repeatCountdown = RepeatDelay;
}

void UIScrollbar::PlayPartSound(const char* name)
{
    UIString sound;
    // The style is asked only when the bar's own lookup fails; an empty value found on the bar
    // plays nothing.
    if (!GetProperty(name, sound) && m_style)
        m_style->GetProperty(name, sound);
    if (!sound.empty())
        UIManager::Instance().PlaySound(UIWideToNarrow(sound));
}

void UIScrollbar::PressPart(uint8_t parts)
{
    // Adds to the parts already held, so a wheel turn during a press has both bits set until
    // ReleaseParts clears them together.
    m_pressedParts |= parts;
    if ((parts & PartThumb) != 0)
        PlayPartSound(kThumbPressSound);
    else if ((parts & kArrows) != 0)
        PlayPartSound(kArrowPressSound);
}

void UIScrollbar::ReleaseParts()
{
    // The sound is chosen from the held parts, so this comes before they are cleared.
    if ((m_pressedParts & PartThumb) != 0)
        PlayPartSound(kThumbReleaseSound);
    else if ((m_pressedParts & kArrows) != 0)
        PlayPartSound(kArrowReleaseSound);
    m_pressedParts = 0;
}

void UIScrollbar::ListenToClock(bool on)
{
    UINotification* listener = this;
    if (on)
        GetClock().Attach(listener);
    else
        GetClock().Detach(listener);
}

void UIScrollbar::Notify(UINotificationServer* server, UIBaseObject*, int)
{
    if (server != static_cast<UINotificationServer*>(&GetClock()))
        return;
    // A held thumb does not repeat, since it follows the pointer moves, and it wins over any other
    // bit set with it.
    if ((m_pressedParts & PartThumb) != 0 || (m_pressedParts & (kArrows | PartTrack)) == 0)
        return;
    if (m_repeatCountdown > 0)
        --m_repeatCountdown;
    else
        Step();
}

bool UIScrollbar::ProcessMessage(const UIMessage& message)
{
    if (!m_control || !m_style)
        return false;
    if (UIWidget::ProcessMessage(message))
        return true;

    // Only the normal and disabled looks serve for hit testing; the images of a look lie together,
    // so the index is look times parts per look plus the part.
    const int look = IsEnabled() ? UIScrollbarStyle::LookNormal : UIScrollbarStyle::LookDisabled;
    const UIImageStyle* startCap =
        m_style->GetImage(look * UIScrollbarStyle::PartsPerLook + UIScrollbarStyle::PartStartCap);
    const UIImageStyle* endCap =
        m_style->GetImage(look * UIScrollbarStyle::PartsPerLook + UIScrollbarStyle::PartEndCap);
    const int32_t pointer = Along({message.x, message.y});

    switch (message.type) {
    case UIMessageLeftDown: {
        ListenToClock(true);
        int32_t thumbAt = 0;
        int32_t thumbLength = 0;
        GetThumbRect(thumbAt, thumbLength);
        const int64_t barLength = Along(GetSize());
        // What is neither arrow nor thumb counts as track. The caps are tested before the thumb,
        // so an arrow wins where they overlap, and a missing cap image means no arrow at that end.
        uint8_t part = PartTrack;
        if (startCap != nullptr && pointer < Along(startCap->GetSize()))
            part = PartStartArrow;
        else if (endCap != nullptr && pointer > barLength - Along(endCap->GetSize()))
            part = PartEndArrow;
        else if (pointer > thumbAt && int64_t{pointer} < int64_t{thumbAt} + thumbLength)
            part = PartThumb;
        PressPart(part);
        m_anchor = pointer;
        // Stored without the start offset, so that a drag can turn it into a content location by
        // scaling alone.
        m_thumbOrigin = Clamp32(int64_t{thumbAt} - m_style->GetStartStopOffset());
        // Step reads the pressed part, the anchor and the thumb origin, so all three are set
        // before it. The delay set afterwards holds back the first repeat.
        Step();
        m_repeatCountdown = RepeatDelay;
        break;
    }
    case UIMessageLeftUp:
        ListenToClock(false);
        ReleaseParts();
        break;
    case UIMessageMouseMove:
        if ((m_pressedParts & PartTrack) != 0) {
            // The anchor only moves away from the thumb, so paging never turns back.
            if (m_anchor < m_thumbOrigin && pointer < m_anchor)
                m_anchor = pointer;
            else if (m_anchor > m_thumbOrigin && pointer > m_anchor)
                m_anchor = pointer;
        } else if ((m_pressedParts & PartThumb) != 0) {
            const int64_t track = GetTrackLength();
            if (track <= 0)
                break;
            UIPoint page;
            UIPoint line;
            m_control->GetScrollSizes(page, line);
            const int64_t extent = Along(m_control->GetScrollExtent());
            // Measured from the press and not from the last move, so rounding does not add up.
            // With origin 50, a press at 70 and the pointer at 90 the offset is 70, which at
            // extent 400 and track 200 is location 140.
            const int64_t offset = int64_t{m_thumbOrigin} + pointer - m_anchor;
            const int64_t location = UIRoundToInt(static_cast<double>(offset) * static_cast<double>(extent) /
                                                  static_cast<double>(track));
            SetControlLocation(std::clamp<int64_t>(location, 0, std::max<int64_t>(extent - Along(page), 0)));
            // The control moves during a drag either way; the flag decides only whether each move
            // is also reported.
            if (m_continuousChange)
                FireEvent(&UIEventCallback::OnScrollbarChanged, this, "OnChange");
        }
        break;
    case UIMessageWheel:
        // The wheel borrows an arrow: its bit makes Step move one line, its sounds play, and the
        // release at once keeps the clock from repeating it.
        if (message.wheel < 0)
            PressPart(PartEndArrow);
        else if (message.wheel > 0)
            PressPart(PartStartArrow);
        Step();
        ReleaseParts();
        break;
    default:
        break;
    }
    return true;
}

void UIScrollbar::Render(UICanvas& canvas)
{
    if (!m_style)
        return;
    const bool enabled = IsEnabled();
    const int look = enabled ? UIScrollbarStyle::LookNormal : UIScrollbarStyle::LookDisabled;
    auto image = [&](int lookIndex, int part) {
        return m_style->GetImage(lookIndex * UIScrollbarStyle::PartsPerLook + part);
    };
    const UIImageStyle* start = image(look, UIScrollbarStyle::PartStartCap);
    const UIImageStyle* background = image(look, UIScrollbarStyle::PartBackground);
    const UIImageStyle* end = image(look, UIScrollbarStyle::PartEndCap);
    const UIImageStyle* thumbStart = image(look, UIScrollbarStyle::PartThumbStartCap);
    const UIImageStyle* thumbBackground = image(look, UIScrollbarStyle::PartThumbBackground);
    const UIImageStyle* thumbEnd = image(look, UIScrollbarStyle::PartThumbEndCap);
    // A disabled bar keeps its disabled images even if a part is still held. Otherwise the held
    // part alone switches to its pressed images, with the three thumb pieces changing together.
    if (enabled) {
        const int pressed = UIScrollbarStyle::LookPressed;
        if ((m_pressedParts & PartStartArrow) != 0) {
            start = image(pressed, UIScrollbarStyle::PartStartCap);
        } else if ((m_pressedParts & PartEndArrow) != 0) {
            end = image(pressed, UIScrollbarStyle::PartEndCap);
        } else if ((m_pressedParts & PartThumb) != 0) {
            thumbStart = image(pressed, UIScrollbarStyle::PartThumbStartCap);
            thumbBackground = image(pressed, UIScrollbarStyle::PartThumbBackground);
            thumbEnd = image(pressed, UIScrollbarStyle::PartThumbEndCap);
        }
    }

    const bool vertical = IsVertical();
    const int32_t barLength = Along(GetSize());
    if (vertical)
        DrawStripVertical(canvas, barLength, start, background, end);
    else
        DrawStripHorizontal(canvas, barLength, start, background, end);
    canvas.Flush();

    if (GetTrackLength() <= 0)
        return;
    int32_t thumbAt = 0;
    int32_t thumbLength = 0;
    GetThumbRect(thumbAt, thumbLength);
    canvas.PushState();
    if (vertical) {
        // The strip is drawn from the origin, so the canvas is moved to the thumb, and the pop
        // puts it back for later drawing.
        canvas.Translate(0, thumbAt);
        DrawStripVertical(canvas, thumbLength, thumbStart, thumbBackground, thumbEnd);
    } else {
        canvas.Translate(thumbAt, 0);
        DrawStripHorizontal(canvas, thumbLength, thumbStart, thumbBackground, thumbEnd);
    }
    canvas.PopState();
}
