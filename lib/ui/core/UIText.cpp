// Static text: properties, lazy layout, drawing and line removal.
#include "ui/core/UIText.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINameCase.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

void UIText::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"LocalText", "Margin", "MaxLines", "ShadowStyle", "Font", "Text", "TextAlignment",
                  "TextAlignmentVertical", "TextColor", "TruncateElipsis"});
    UIWidget::GetPropertyNames(names);
}

// Names match in any letter case. A value that fails to parse gives false, and a name not listed
// here is passed on to the base widget.
bool UIText::SetProperty(std::string_view name, const UIString& value)
{
    if (UINamesEqualNoCase(name, "Text")) {
        SetText(value);
        return true;
    }
    if (UINamesEqualNoCase(name, "LocalText")) {
        SetLocalText(value);
        return true;
    }
    if (UINamesEqualNoCase(name, "Margin")) {
        UIRect margin;
        // Parsed into a local first, so a malformed value leaves both the margin and the layout as
        // they were.
        if (!UIParseRect(value, margin))
            return false;
        SetMargin(margin);
        return true;
    }
    if (UINamesEqualNoCase(name, "MaxLines"))
        return UIParseInteger(value, m_maxLines);
    const auto base = [&] { return UIWidget::SetProperty(name, value); };
    // A new font or shadow changes the text's layout.
    const auto setAndRelayout = [this](auto& reference) {
        // The outer call picks the member and the inner one receives the new target, so font and
        // shadow share one setter that also marks the layout stale.
        return [this, &reference](auto* target) {
            reference.Set(target);
            m_layoutDirty = true;
        };
    };
    if (UINamesEqualNoCase(name, "Font"))
        return m_font.SetFromTextOrBase(value, setAndRelayout(m_font), base);
    if (UINamesEqualNoCase(name, "ShadowStyle"))
        return m_shadowStyle.SetFromTextOrBase(value, setAndRelayout(m_shadowStyle), base);
    if (UINamesEqualNoCase(name, "TextAlignment"))
        return UIParseTextAlignment(value, m_alignment);
    if (UINamesEqualNoCase(name, "TextAlignmentVertical"))
        return UIParseTextAlignmentVertical(value, m_verticalAlignment);
    if (UINamesEqualNoCase(name, "TextColor"))
        return UIParseColor(value, m_textColor);
    if (UINamesEqualNoCase(name, "TruncateElipsis"))
        return UIParseBoolean(value, m_truncateElipsis);
    return UIWidget::SetProperty(name, value);
}

bool UIText::GetProperty(std::string_view name, UIString& value) const
{
    if (UINamesEqualNoCase(name, "Text")) {
        value = m_sourceText;
        return true;
    }
    if (UINamesEqualNoCase(name, "LocalText")) {
        value = m_displayedText;
        return true;
    }
    if (UINamesEqualNoCase(name, "Margin"))
        return UIFormatRect(value, m_margin);
    if (UINamesEqualNoCase(name, "MaxLines"))
        return UIFormatInteger(value, m_maxLines);
    // When the reference has nothing to format, the base widget is asked instead.
    if (UINamesEqualNoCase(name, "Font"))
        return m_font.Format(value) || UIWidget::GetProperty(name, value);
    if (UINamesEqualNoCase(name, "ShadowStyle"))
        return m_shadowStyle.Format(value) || UIWidget::GetProperty(name, value);
    if (UINamesEqualNoCase(name, "TextAlignment"))
        return UIFormatTextAlignment(value, m_alignment);
    if (UINamesEqualNoCase(name, "TextAlignmentVertical"))
        return UIFormatTextAlignmentVertical(value, m_verticalAlignment);
    if (UINamesEqualNoCase(name, "TextColor"))
        return UIFormatColor(value, m_textColor);
    if (UINamesEqualNoCase(name, "TruncateElipsis"))
        return UIFormatBoolean(value, m_truncateElipsis);
    return UIWidget::GetProperty(name, value);
}

void UIText::ResetLocalizedStrings()
{
    UIWidget::ResetLocalizedStrings();
    // Locking has emptied the source text, so localising it here would overwrite what SetLocalText
    // put in the cell.
    if (m_textLocked)
        return;
    m_layoutDirty = true;
    UIManager::Instance().LocalizeString(m_sourceText, m_displayedText);
}

void UIText::SetRect(const UIRect& rect)
{
    // The wrap width comes from the widget's width, so the lines must be rebuilt after a resize;
    // SetSize and SetWidth mark the layout for the same reason.
    m_layoutDirty = true;
    UIWidget::SetRect(rect);
}

void UIText::SetSize(const UIPoint& size)
{
    m_layoutDirty = true;
    UIWidget::SetSize(size);
}

void UIText::SetWidth(int32_t width)
{
    m_layoutDirty = true;
    UIWidget::SetWidth(width);
}

UIPoint UIText::GetScrollExtent() const
{
    // The layout is a cache of the displayed text: filling it does not change what the widget shows.
    const_cast<UIText*>(this)->LayoutIfDirty();
    // The base returns the value Layout stored through SetScrollExtent, which is why the layout
    // has to be current first.
    return UIWidget::GetScrollExtent();
}

void UIText::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    page = GetSize();
    line = {1, m_font ? m_font->GetLeading() : 1};
}

void UIText::SetText(const UIString& source)
{
    if (m_textLocked)
        return;
    m_sourceText = source;
    m_layoutDirty = true;
    UIManager::Instance().LocalizeString(m_sourceText, m_displayedText);
}

// Works while the text is locked too, and leaves the source text alone. On an unlocked text the
// next ResetLocalizedStrings therefore replaces this text with the localised source.
void UIText::SetLocalText(const UIString& text)
{
    m_displayedText = text;
    m_layoutDirty = true;
}

void UIText::AppendLocalText(const UIString& text)
{
    m_displayedText += text;
    m_layoutDirty = true;
}

// A null font is accepted: Layout then does nothing and the layout stays stale until a font is
// set.
void UIText::SetFont(UITextStyle* font)
{
    m_font.Set(font);
    m_layoutDirty = true;
}

void UIText::SetShadowStyle(UIShadowStyle* style)
{
    m_shadowStyle.Set(style);
    m_layoutDirty = true;
}

void UIText::SetMargin(const UIRect& margin)
{
    m_margin = margin;
    m_layoutDirty = true;
}

void UIText::SetTextLocked(bool locked)
{
    m_textLocked = locked;
    // The displayed text stays. Unlocking later does not bring the old source back.
    if (locked)
        m_sourceText.clear();
}

// Wraps the displayed text at the width between the margins and stores lines, text extent and
// scroll extent. With width 200 and margins of 5 the text wraps at 190; a 150 by 40 result gives a
// scroll extent of 160 by 50.
void UIText::Layout()
{
    // Returning with the dirty flag still set lets the first request after a font arrives do the
    // work.
    if (!m_font)
        return;
    m_lines.Clear();
    const int32_t wrapWidth = GetWidth() - m_margin.left - m_margin.right;
    m_font->LayoutText(m_displayedText, wrapWidth, m_textExtent.x, m_textExtent.y, &m_lines, true);
    SetScrollExtent(
        {m_margin.left + m_margin.right + m_textExtent.x, m_margin.top + m_margin.bottom + m_textExtent.y});
    m_layoutDirty = false;
}

UIPoint UIText::GetTextExtent()
{
    LayoutIfDirty();
    return m_textExtent;
}

int32_t UIText::GetLastLineIndex()
{
    LayoutIfDirty();
    const int32_t lines = m_lines.GetLineCount();
    return lines < 2 ? 0 : lines - 1;
}

void UIText::RemoveLines(int32_t count)
{
    if (count < 1)
        return;
    LayoutIfDirty();
    const int32_t lines = m_lines.GetLineCount();
    // Also taken when nothing has been laid out, as in a text that has not had a font yet: a
    // positive count then empties the whole text.
    if (count >= lines) {
        m_displayedText.clear();
        m_lines.Clear();
        m_textExtent = {0, 0};
        SetScrollExtent({0, 0});
        return;
    }
    const size_t n = static_cast<size_t>(count);
    // The offset of the first line that stays. With starts 0, 12, 30, 45 and a count of 1 the cut
    // is 12, and the starts left over become 0, 18, 33.
    const int32_t cut = m_lines.starts[n];
    m_displayedText.erase(0, std::min(static_cast<size_t>(cut), m_displayedText.size()));
    // The three arrays are indexed by the same line number, so they must lose the same entries.
    // Erasing instead of laying out again keeps the colours recorded for the remaining lines.
    m_lines.starts.erase(m_lines.starts.begin(), m_lines.starts.begin() + count);
    m_lines.widths.erase(m_lines.widths.begin(), m_lines.widths.begin() + count);
    m_lines.colors.erase(m_lines.colors.begin(), m_lines.colors.begin() + count);
    for (int32_t& start : m_lines.starts)
        start -= cut;
    if (!m_font)
        return;
    m_textExtent.y -= count * m_font->GetLeading();
    SetScrollExtent(m_textExtent);
    const UIPoint extent = UIWidget::GetScrollExtent();
    const UIPoint& scroll = GetScrollLocation();
    // The text got shorter, so a view that now reaches past its end is pulled up: scroll 60,
    // height 50 and extent 90 give a new scroll of 40.
    if (scroll.y + GetHeight() > extent.y)
        SetScrollLocation({scroll.x, extent.y - GetHeight()});
}

void UIText::SizeToText()
{
    if (!m_font)
        return;
    UIPoint size;
    m_font->LayoutText(m_displayedText, GetMaximumSize().x - m_margin.left - m_margin.right, size, true);
    // SetSize marks the layout stale, so the lines are rebuilt at the new width. Text of 80 by 14
    // with margins of 4 asks for 89 by 22, which leaves a wrap width of 81, one more than the text
    // needs.
    SetSize({size.x + m_margin.left + m_margin.right + 1, size.y + m_margin.top + m_margin.bottom});
}

void UIText::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_font)
        return;
    LayoutIfDirty();

    UIPoint position{m_margin.left, m_margin.top};
    if (m_verticalAlignment != TextAlignmentTop) {
        const int32_t room = GetScrollExtent().y - m_textExtent.y;
        if (room > 0)
            position.y += m_verticalAlignment == TextAlignmentMiddle ? room / 2 : room;
    }

    // This is the canvas's live state, changed in place. The colours are saved here and put back
    // at the end, or whatever is drawn next would be tinted as well.
    UICanvasState& state = canvas.GetState();
    const uint8_t savedR = state.colorR;
    const uint8_t savedG = state.colorG;
    const uint8_t savedB = state.colorB;
    // Multiplies two channels on a 0 to 255 scale: 128 over 255 stays 128, 128 over 128 gives 64.
    const auto tint = [](uint8_t text, uint8_t current) {
        return static_cast<uint8_t>(UIRoundToInt(text * current / 255.0));
    };
    state.colorR = tint(m_textColor.r, savedR);
    state.colorG = tint(m_textColor.g, savedG);
    state.colorB = tint(m_textColor.b, savedB);

    // The widget's own shadow style wins over the one that comes with the font.
    const UIShadowStyle* shadow = m_shadowStyle ? m_shadowStyle.Get() : m_font->GetShadowStyle();
    m_font->RenderLines(m_alignment, m_displayedText, m_lines, canvas, position,
                        GetWidth() - m_margin.left - m_margin.right, shadow, m_maxLines, m_truncateElipsis);

    state.colorR = savedR;
    state.colorG = savedG;
    state.colorB = savedB;
}
