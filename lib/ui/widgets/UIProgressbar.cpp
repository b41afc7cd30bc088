// Progress bar: properties and the drawing of track and bar.
#include "ui/widgets/UIProgressbar.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>
#include <cmath>

// Stores a progress fraction and draws it as a bar over a track, using the images, orientation and
// step size of its style. Render measures the widget along the filling direction, takes off the
// end caps, and lets FillLength turn the fraction into a length for the bar. Without a style
// nothing is drawn.
void UIProgressbar::GetPropertyNames(UIPropertyNameSet& names) const
{
    for (const char* name : {"Progress", "Style", "BackgroundColor", "BarBackgroundColor"})
        names.insert(name);
    UIWidget::GetPropertyNames(names);
}

bool UIProgressbar::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Progress")) {
        float parsed = 0.0f;
        if (!UIParseFloat(value, parsed))
            return false;
        // Text goes through the same clamping as a call from code, so m_progress stays within 0 to
        // 1.
        SetProgress(parsed);
        return true;
    }
    if (AsciiEqualsNoCase(name, "BackgroundColor"))
        return UIParseColor(value, m_trackColor);
    if (AsciiEqualsNoCase(name, "BarBackgroundColor"))
        return UIParseColor(value, m_barColor);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(value, [&] { return UIWidget::SetProperty(name, value); });
    return UIWidget::SetProperty(name, value);
}

bool UIProgressbar::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Progress"))
        return UIFormatFloat(value, m_progress);
    if (AsciiEqualsNoCase(name, "BackgroundColor"))
        return UIFormatColor(value, m_trackColor);
    if (AsciiEqualsNoCase(name, "BarBackgroundColor"))
        return UIFormatColor(value, m_barColor);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    return UIWidget::GetProperty(name, value);
}

void UIProgressbar::SetProgress(float progress)
{
    // NaN has to be caught first, since its comparisons are false and clamp would hand it back
    // unchanged.
    if (std::isnan(progress))
        progress = 0.0f;
    m_progress = std::clamp(progress, 0.0f, 1.0f);
}

int32_t UIProgressbar::FillLength(int32_t available, float progress, int32_t step)
{
    if (available <= 0)
        return 0;
    // A step of 0 would divide by zero in the remainder below.
    step = std::max(step, 1);
    // Held in 64 bits so that adding a large step cannot overflow. With 100 available, progress
    // 0.33 and step 8, the fill is 33, the remainder 1, and the result 40.
    int64_t fill = UIRoundToInt(static_cast<double>(available) * progress);
    if (fill % step != 0)
        fill += step - fill % step;
    // Rounding up can pass the end: 95 of 100 with step 30 becomes 120 and is cut back to 100.
    return static_cast<int32_t>(std::clamp<int64_t>(fill, 0, available));
}

void UIProgressbar::Render(UICanvas& canvas)
{
    if (!m_style)
        return;
    const UIProgressbarStyle& style = *m_style.Get();
    const bool vertical = style.GetLayout() == UIProgressbarStyle::Vertical;
    auto image = [&](int index) { return style.GetImage(index); };
    auto along = [&](int index) {
        const UIImageStyle* part = image(index);
        // A missing image takes up no length.
        if (part == nullptr)
            return 0;
        return vertical ? part->GetHeight() : part->GetWidth();
    };

    const int32_t length = vertical ? GetHeight() : GetWidth();
    // The track's caps are used for the bar's length as well, so a full bar is exactly as long as
    // the track. At length 200 with two caps of 10, half progress fills 90 of 180 and the bar is
    // 110 long; at zero progress it still spans 20.
    const int32_t caps = along(UIProgressbarStyle::StartCap) + along(UIProgressbarStyle::EndCap);
    const int32_t available = length - caps;
    const int32_t fill = FillLength(available, m_progress, style.GetStepSize());
    const int32_t barLength = fill + caps;
    const UIImageStyle* track[3] = {image(UIProgressbarStyle::StartCap),
                                    image(UIProgressbarStyle::Background), image(UIProgressbarStyle::EndCap)};
    const UIImageStyle* bar[3] = {image(UIProgressbarStyle::BarStartCap),
                                  image(UIProgressbarStyle::BarBackground),
                                  image(UIProgressbarStyle::BarEndCap)};

    if (!vertical) {
        // The track is drawn first because the bar lies on top of it.
        DrawStripHorizontal(canvas, length, track[0], track[1], track[2], &m_trackColor);
        canvas.Flush();
        DrawStripHorizontal(canvas, barLength, bar[0], bar[1], bar[2], &m_barColor);
    } else if (style.IsInverted()) {
        DrawStripVertical(canvas, length, track[0], track[1], track[2], &m_trackColor);
        canvas.Flush();
        DrawStripVertical(canvas, barLength, bar[0], bar[1], bar[2], &m_barColor);
    } else {
        // Filling from the bottom: the bar's lower end sits on the widget's lower edge.
        DrawStripVerticalFromBottom(canvas, length, track[0], track[1], track[2], &m_trackColor);
        canvas.Flush();
        canvas.PushState();
        // Moves the bar down by the unfilled part, 90 for a bar of 110 in a length of 200. The
        // saved state keeps this shift from reaching later drawing.
        canvas.Translate(0, length - barLength);
        DrawStripVerticalFromBottom(canvas, barLength, bar[0], bar[1], bar[2], &m_barColor);
        canvas.PopState();
    }
}
