// Text box: properties, layout and caret geometry, editing, keys, mouse, focus, blink and drawing.
#include "ui/core/UITextbox.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UICaretBlink.h"
#include "ui/core/UIClipboard.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMath.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

// Words are split at blanks and line breaks alone, so "foo,bar" counts as one word for caret jumps
// and double clicks.
bool IsSeparator(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Overwrites the whole storage before letting it go, so no secret stays behind in freed memory.
void Wipe(UIString& text)
{
    // Growing to the capacity needs no new allocation and brings the spare room under the fill,
    // where the tail of a longer earlier text may still lie.
    text.resize(text.capacity());
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
    text.shrink_to_fit();
}

// An empty value or "Unlimited" becomes -1. InsertWithinLimits tests for limits above zero, so 0
// does not restrict typing either.
bool ParseLimit(const UIString& value, int32_t& limit)
{
    if (value.empty() || AsciiEqualsNoCase(UIWideToNarrow(value), "Unlimited")) {
        limit = -1;
        return true;
    }
    return UIParseInteger(value, limit);
}

bool FormatLimit(UIString& value, int32_t limit)
{
    if (limit < 0) {
        value = u"Unlimited";
        return true;
    }
    return UIFormatInteger(value, limit);
}

// The text after leading blanks, narrowed, for numeric reading.
std::string NumericPrefix(const UIString& text)
{
    // Trailing characters stay, as the readers stop at the first one that is not part of the
    // number: "  42 kg" becomes "42 kg". Text made of blanks gives an empty string.
    std::string narrow = UIWideToNarrow(text);
    const size_t first = narrow.find_first_not_of(" \t\n\r\f\v");
    return first == std::string::npos ? std::string() : narrow.substr(first);
}

} // namespace

UITextbox::~UITextbox()
{
    if (IsPassword()) {
        // Layout keeps a second copy of the text with its backslashes doubled, so both strings
        // have to be overwritten.
        Wipe(m_text);
        Wipe(m_displayText);
    }
}

// Properties

void UITextbox::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"MaxLength", "MaxLines", "OnChange", "OnOverflow", "Password", "Style", "Text", "WrapWidth",
                  "Editable", "EditableUnicode", "TextColor", "NumericInteger", "NumericFloat",
                  "NumericNegative"});
    UIWidget::GetPropertyNames(names);
}

bool UITextbox::SetProperty(std::string_view name, const UIString& value)
{
    bool on = false;
    if (AsciiEqualsNoCase(name, "MaxLength"))
        return ParseLimit(value, m_maxLength);
    if (AsciiEqualsNoCase(name, "MaxLines"))
        return ParseLimit(value, m_maxLines);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.SetFromTextOrBase(
            value,
            [this](UITextboxStyle* style) {
                m_style.Set(style);
                MarkDirty();
            },
            [&] { return UIWidget::SetProperty(name, value); });
    if (AsciiEqualsNoCase(name, "Text")) {
        SetText(value);
        return true;
    }
    if (AsciiEqualsNoCase(name, "LocalText")) {
        SetLocalText(value);
        return true;
    }
    if (AsciiEqualsNoCase(name, "WrapWidth")) {
        const std::string narrow = UIWideToNarrow(value);
        int32_t width = 0;
        // The two words map to special width values that Layout turns into real widths; other text
        // must parse as a number, or the old width stays.
        if (AsciiEqualsNoCase(narrow, "Automatic"))
            width = WrapAutomatic;
        else if (AsciiEqualsNoCase(narrow, "None"))
            width = WrapNone;
        else if (!UIParseInteger(value, width))
            return false;
        SetWrapWidth(width);
        return true;
    }
    if (AsciiEqualsNoCase(name, "TextColor")) {
        UIColor color;
        if (!UIParseColor(value, color))
            return false;
        // The parsed alpha is dropped. Render takes only red, green and blue from this colour, and
        // the text's opacity comes from the canvas.
        color.a = 255;
        SetTextColor(color);
        return true;
    }
    // The switches go through their setters rather than straight to the flag bits, because
    // SetPassword also marks the layout stale and the two numeric modes switch each other off.
    const struct {
        const char* name;
        void (UITextbox::*set)(bool);
    } switches[] = {
        {"Password", &UITextbox::SetPassword},
        {"Editable", &UITextbox::SetEditable},
        {"NumericInteger", &UITextbox::SetNumericInteger},
        {"NumericFloat", &UITextbox::SetNumericFloat},
        {"NumericNegative", &UITextbox::SetNumericNegative},
        {"EditableUnicode", &UITextbox::SetEditableUnicode},
    };
    for (const auto& entry : switches) {
        if (AsciiEqualsNoCase(name, entry.name)) {
            if (!UIParseBoolean(value, on))
                return false;
            (this->*entry.set)(on);
            return true;
        }
    }
    return UIWidget::SetProperty(name, value);
}

bool UITextbox::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "MaxLength"))
        return FormatLimit(value, m_maxLength);
    if (AsciiEqualsNoCase(name, "MaxLines"))
        return FormatLimit(value, m_maxLines);
    if (AsciiEqualsNoCase(name, "Style"))
        return m_style.Format(value) || UIWidget::GetProperty(name, value);
    if (AsciiEqualsNoCase(name, "Text")) {
        // The source text as it was set. Typing changes the edited text, which is read through
        // "LocalText".
        value = m_sourceText;
        return true;
    }
    if (AsciiEqualsNoCase(name, "LocalText")) {
        // A password box gives out its mask here, not its characters.
        value = GetNotifiedText();
        return true;
    }
    if (AsciiEqualsNoCase(name, "IsEmpty"))
        return UIFormatBoolean(value, m_text.empty());
    if (AsciiEqualsNoCase(name, "WrapWidth")) {
        if (m_wrapWidth == WrapAutomatic)
            value = u"Automatic";
        else if (m_wrapWidth == WrapNone)
            value = u"None";
        else
            return UIFormatInteger(value, m_wrapWidth);
        return true;
    }
    if (AsciiEqualsNoCase(name, "TextColor"))
        return UIFormatColor(value, m_textColor);
    const struct {
        const char* name;
        uint8_t flag;
    } switches[] = {
        {"Password", FlagPassword},
        {"Editable", FlagEditable},
        {"NumericInteger", FlagNumericInteger},
        {"NumericFloat", FlagNumericFloat},
        {"NumericNegative", FlagNumericNegative},
        {"EditableUnicode", FlagEditableUnicode},
    };
    for (const auto& entry : switches) {
        if (AsciiEqualsNoCase(name, entry.name))
            return UIFormatBoolean(value, (m_flags & entry.flag) != 0);
    }
    return UIWidget::GetProperty(name, value);
}

void UITextbox::ResetLocalizedStrings()
{
    UIWidget::ResetLocalizedStrings();
    UIString localized;
    UIManager::Instance().LocalizeString(m_sourceText, localized);
    // This overwrites the edited text with the newly localised source, so what the user typed
    // since then is replaced.
    SetLocalText(localized);
}

// Geometry overrides

void UITextbox::SetRect(const UIRect& rect)
{
    MarkDirty();
    UIWidget::SetRect(rect);
}

void UITextbox::SetSize(const UIPoint& size)
{
    MarkDirty();
    UIWidget::SetSize(size);
}

void UITextbox::SetWidth(int32_t width)
{
    MarkDirty();
    UIWidget::SetWidth(width);
}

UIPoint UITextbox::GetScrollExtent() const
{
    // The layouts are caches of the edited text: filling them does not change what the box holds.
    const_cast<UITextbox*>(this)->LayoutIfDirty();
    return UIWidget::GetScrollExtent();
}

// A page is the area inside the padding, and a line step is a single unit in both directions.
void UITextbox::GetScrollSizes(UIPoint& page, UIPoint& line) const
{
    const UIRect padding = GetPadding();
    page = {GetWidth() - padding.left - padding.right, GetHeight() - padding.top - padding.bottom};
    line = {1, 1};
}

UICursor* UITextbox::GetCursor()
{
    UICursor* cursor = UIWidget::GetCursor();
    // The widget's own cursor wins, then the style's; without a style the result may be null.
    return cursor != nullptr || !m_style ? cursor : m_style->GetCursor();
}

UICursor* UITextbox::GetCursor() const
{
    UICursor* cursor = UIWidget::GetCursor();
    return cursor != nullptr || !m_style ? cursor : m_style->GetCursor();
}

// Texts and settings

void UITextbox::SetText(const UIString& source)
{
    m_sourceText = source;
    UIString localized;
    UIManager::Instance().LocalizeString(m_sourceText, localized);
    SetLocalText(localized);
}

// Replaces the edited text without calling FireChanged, so a text set by the program does not
// raise the change event from here.
void UITextbox::SetLocalText(const UIString& text)
{
    m_text = text;
    const auto length = static_cast<int32_t>(m_text.size());
    // Positions beyond the new end are pulled back to it: caret 10 in a text of 3 becomes 3. The
    // value -1, meaning no selection, passes through untouched. A selection squeezed to nothing
    // has equal ends, which the editing code treats as none.
    for (int32_t* position : {&m_caret, &m_selectionStart, &m_selectionEnd, &m_anchor}) {
        if (*position > length)
            *position = length;
    }
    MarkDirty();
    WipeIfEmptyPassword();
}

// One star per character, so listeners can follow the length of a password but not its content.
UIString UITextbox::GetNotifiedText() const
{
    return IsPassword() ? UIString(m_text.size(), u'*') : m_text;
}

// Reads an optional sign and the digits after it, and stops at the first other character: "-12abc"
// gives -12, and text without digits gives 0.
int32_t UITextbox::GetInteger() const
{
    const std::string text = NumericPrefix(m_text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Capping at one above INT32_MAX on each step keeps the 64-bit product from overflowing and
    // still lets a negative number reach INT32_MIN. A positive one is cut to INT32_MAX below, so
    // "99999999999" gives 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

float UITextbox::GetFloat() const
{
    std::string text = NumericPrefix(m_text);
    // std::from_chars does not accept a leading plus sign. It also ignores the locale, so the
    // decimal separator is a point.
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text with no number at the front, or a number out of range, gives 0; "1.5abc" gives 1.5.
    return result.ec == std::errc() ? value : 0.0f;
}

void UITextbox::SetStyle(UITextboxStyle* style)
{
    m_style.Set(style);
    MarkDirty();
}

void UITextbox::SetWrapWidth(int32_t width)
{
    m_wrapWidth = width;
    MarkDirty();
}

void UITextbox::SetPassword(bool on)
{
    SetTextboxFlag(FlagPassword, on);
    // The caret of a password box is measured over stars instead of the real characters, so its
    // place must be worked out again.
    MarkDirty();
}

void UITextbox::SetNumericInteger(bool on)
{
    SetTextboxFlag(FlagNumericInteger, on);
    // Integer and float mode exclude each other, the last one switched on winning. Switching one
    // off does not bring the other back, and text already in the box is not filtered again.
    if (on)
        SetTextboxFlag(FlagNumericFloat, false);
}

void UITextbox::SetNumericFloat(bool on)
{
    SetTextboxFlag(FlagNumericFloat, on);
    if (on)
        SetTextboxFlag(FlagNumericInteger, false);
}

void UITextbox::SetTextColor(const UIColor& color)
{
    m_textColor = color;
    // From here on the colour set on the box is drawn in place of the style's; the selection and
    // caret colours work the same way.
    m_useTextColor = true;
}

void UITextbox::SetSelectionColor(const UIColor& color)
{
    m_selectionColor = color;
    m_useSelectionColor = true;
}

void UITextbox::SetCaretColor(const UIColor& color)
{
    m_caretColor = color;
    m_useCaretColor = true;
}

// Erasing characters from a string leaves its storage in place, so a password that has just been
// emptied would still be readable there. Code that removes or replaces text calls this afterwards.
void UITextbox::WipeIfEmptyPassword()
{
    if (IsPassword() && m_text.empty()) {
        Wipe(m_text);
        Wipe(m_displayText);
    }
}

// Layout and geometry

UITextStyle* UITextbox::GetStateTextStyle() const
{
    return m_style ? m_style->GetTextStyle(GetVisualState()) : nullptr;
}

UIRect UITextbox::GetPadding() const
{
    return m_style ? m_style->GetTextPadding() : UIRect{};
}

// Lays the text out twice. m_caretLines holds offsets into m_text and serves caret, selection and
// mouse; m_displayLines holds offsets into m_displayText and serves drawing. The two tables must
// not be mixed, as doubled backslashes shift the display offsets.
void UITextbox::Layout()
{
    UITextStyle* font = GetStateTextStyle();
    if (font == nullptr)
        return;
    const UIRect padding = GetPadding();
    int32_t wrap = m_wrapWidth;
    if (wrap == WrapAutomatic)
        wrap = GetWidth() - padding.left - padding.right;
    else if (wrap == WrapNone)
        wrap = INT32_MAX;

    int32_t widest = 0;
    int32_t height = 0;
    m_caretLines.Clear();
    font->LayoutText(m_text, wrap, widest, height, &m_caretLines, false);

    // Backslashes the user typed are shown as they are and never start an escape.
    if (IsPassword())
        Wipe(m_displayText);
    m_displayText.clear();
    for (const char16_t c : m_text) {
        m_displayText += c;
        // The display layout reads escapes, so a backslash is doubled: the three characters a\b
        // become the four characters a\\b.
        if (c == u'\\')
            m_displayText += c;
    }
    m_displayLines.Clear();
    font->LayoutText(m_displayText, wrap, widest, height, &m_displayLines, true);

    // The caret's width is part of the extent, so there is room to scroll to a caret standing
    // after the last character of the widest line.
    SetScrollExtent({widest + m_style->GetCaratWidth() + padding.left + padding.right,
                     height + padding.top + padding.bottom});
    // Must be cleared before the next two calls: both ask for a current layout and would otherwise
    // enter Layout again without end.
    m_layoutDirty = false;
    ScrollToCaretLine();
    UpdateCaret();
}

int32_t UITextbox::GetLineOfPosition(int32_t position)
{
    LayoutIfDirty();
    int32_t line = 0;
    for (int32_t i = 1; i < m_caretLines.GetLineCount(); ++i) {
        if (m_caretLines.starts[static_cast<size_t>(i)] < position)
            ++line;
    }
    return line;
}

int32_t UITextbox::GetCaretDisplayLine()
{
    int32_t line = GetLineOfPosition(m_caret);
    if (m_caret > 0 && m_text[static_cast<size_t>(m_caret - 1)] == u'\n' &&
        line + 1 < m_caretLines.GetLineCount())
        ++line;
    return line;
}

// Adds up the advances from the start of the line to the position, with characters that have no
// glyph counting as zero. A line out of range, or a position before the line's start, gives 0, and
// a position past the text is cut to its end.
int32_t UITextbox::GetLinePrefixWidth(int32_t line, int32_t position)
{
    UITextStyle* font = GetStateTextStyle();
    LayoutIfDirty();
    if (font == nullptr || line < 0 || line >= m_caretLines.GetLineCount())
        return 0;
    int32_t width = 0;
    const auto end =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(position, 0)), m_text.size()));
    for (int32_t i = m_caretLines.starts[static_cast<size_t>(line)]; i < end; ++i) {
        if (const UIFontCharacter* glyph = font->GetGlyph(m_text[static_cast<size_t>(i)]))
            width += glyph->GetAdvance();
    }
    return width;
}

int32_t UITextbox::GetCaretLine() const
{
    const UITextStyle* font = GetStateTextStyle();
    if (font == nullptr || font->GetLeading() <= 0)
        return 0;
    return m_caretRect.top / font->GetLeading();
}

// Rebuilds the caret rectangle in text coordinates, without padding or scroll, and scrolls
// sideways until it shows. Vertical scrolling is left to ScrollToCaretLine.
void UITextbox::UpdateCaret()
{
    UITextStyle* font = GetStateTextStyle();
    if (font == nullptr)
        return;
    LayoutIfDirty();
    const int32_t leading = font->GetLeading();
    int32_t left = 0;
    int32_t line = 0;
    if (!m_text.empty()) {
        UIString prefix;
        if (IsPassword()) {
            line = GetLineOfPosition(m_caret);
            // Masked text is drawn as a single run of stars, so its width counts the characters
            // from the very start of the text.
            prefix.assign(static_cast<size_t>(m_caret), u'*');
        } else {
            line = GetCaretDisplayLine();
            // Taking the smaller value keeps the length passed to substr from going negative.
            const int32_t start = std::min(m_caretLines.starts[static_cast<size_t>(line)], m_caret);
            prefix = m_text.substr(static_cast<size_t>(start), static_cast<size_t>(m_caret - start));
        }
        int32_t height = 0;
        font->MeasureLine(prefix, left, height, true, false);
    }
    const int32_t caretWidth = m_style->GetCaratWidth();
    m_caretRect = {left, line * leading, left + caretWidth, (line + 1) * leading};

    const UIRect padding = GetPadding();
    const int32_t visible = GetWidth() - padding.left - padding.right;
    UIPoint scroll = GetScrollLocation();
    if (m_caretRect.left < scroll.x)
        scroll.x = m_caretRect.left;
    else if (m_caretRect.right > scroll.x + visible - caretWidth)
        scroll.x = m_caretRect.right - visible;
    // Read from the base, which holds the stored extent and needs no layout check.
    const int32_t extentWidth = UIWidget::GetScrollExtent().x;
    if (GetWidth() + scroll.x > extentWidth)
        scroll.x = extentWidth - GetWidth();
    // A text narrower than the box would give a negative scroll: extent 60 in a width of 100 gives
    // -40, which becomes 0.
    SetScrollLocation({std::max(scroll.x, 0), scroll.y});
}

void UITextbox::ScrollToCaretLine()
{
    UITextStyle* font = GetStateTextStyle();
    if (font == nullptr || m_text.empty())
        return;
    LayoutIfDirty();
    const int32_t leading = font->GetLeading();
    const int32_t top = GetCaretDisplayLine() * leading;
    const UIRect padding = GetPadding();
    const int32_t page = GetHeight() - padding.top - padding.bottom;
    UIPoint scroll = GetScrollLocation();
    if (top < scroll.y)
        scroll.y = top;
    else if (top + leading > scroll.y + page)
        scroll.y = top + leading - page;
    SetScrollLocation(scroll);
}

// Expects a point with the scroll already added, as HandleMouse does. Points above or below the
// text fall on the first or last line, and points to the left of it give the line's start.
int32_t UITextbox::CaretIndexFromPoint(const UIPoint& point)
{
    UITextStyle* font = GetStateTextStyle();
    if (font == nullptr || m_text.empty())
        return 0;
    LayoutIfDirty();
    const int32_t lines = m_caretLines.GetLineCount();
    if (lines == 0)
        return 0;
    const int32_t leading = font->GetLeading();
    const int32_t line = std::clamp(leading > 0 ? point.y / leading : 0, 0, lines - 1);
    const int32_t start = m_caretLines.starts[static_cast<size_t>(line)];
    // The table has a closing entry after the last line's start, so reading one past the line
    // number works for the last line too.
    const int32_t next = m_caretLines.starts[static_cast<size_t>(line) + 1];
    int32_t x = GetPadding().left;
    if (x > point.x)
        return start;
    const auto length = static_cast<int32_t>(m_text.size());
    for (int32_t i = start; i < length; ++i) {
        if (const UIFontCharacter* glyph = font->GetGlyph(m_text[static_cast<size_t>(i)])) {
            // The left half of a glyph puts the caret before it and the right half after it. With
            // the glyph at 0 and both width and advance 10, a click at 3 gives its own index, and
            // a click at 7 gives the next one.
            if (std::abs(x - point.x) < glyph->GetWidth() / 2)
                return i;
            x += glyph->GetAdvance();
        }
        // The index after a line's last character is already the start of the next line, so the
        // caret stops before that character; on the last line it may go behind it.
        if (i + 1 >= next)
            return line == lines - 1 ? i + 1 : i;
        if (x > point.x)
            return i + 1;
    }
    return length;
}

// Caret movement

void UITextbox::AfterCaretMove()
{
    ScrollToCaretLine();
    UpdateCaret();
}

void UITextbox::MoveCaretLeft()
{
    if (m_caret > 0) {
        --m_caret;
        // Steps over unprintable characters other than line breaks, so one key press moves by
        // something the user can see. MoveCaretRight does the same the other way.
        while (m_caret > 0 && m_text[static_cast<size_t>(m_caret)] != u'\n' &&
               !UIIsPrintable(m_text[static_cast<size_t>(m_caret)]))
            --m_caret;
    }
    AfterCaretMove();
}

void UITextbox::MoveCaretRight()
{
    const auto length = static_cast<int32_t>(m_text.size());
    if (m_caret < length) {
        ++m_caret;
        while (m_caret < length && m_text[static_cast<size_t>(m_caret)] != u'\n' &&
               !UIIsPrintable(m_text[static_cast<size_t>(m_caret)]))
            ++m_caret;
    }
    AfterCaretMove();
}

// Jumps between both edges of words. In "foo bar" caret 7 finds the blank at 3 and goes to 4; from
// 4 the blank is directly before the caret, so the search turns to the last letter at 2 and the
// caret goes to 3.
void UITextbox::MoveCaretWordLeft()
{
    if (m_caret > 0) {
        const auto find = [this](int32_t from, bool separator) {
            for (int32_t i = from; i >= 0; --i) {
                if (IsSeparator(m_text[static_cast<size_t>(i)]) == separator)
                    return i;
            }
            return -1;
        };
        int32_t p = find(m_caret - 1, true);
        if (p == m_caret - 1)
            p = find(m_caret - 1, false);
        // A failed search gives -1, which turns into the start of the text.
        m_caret = p + 1;
    }
    AfterCaretMove();
}

// The mirror of the jump to the left: in "foo bar" caret 0 goes to 3, the end of the word, and
// caret 3 goes to 4, the start of the next. With nothing left to find it goes to the end.
void UITextbox::MoveCaretWordRight()
{
    const auto length = static_cast<int32_t>(m_text.size());
    const auto find = [this, length](int32_t from, bool separator) {
        for (int32_t i = from; i < length; ++i) {
            if (IsSeparator(m_text[static_cast<size_t>(i)]) == separator)
                return i;
        }
        return -1;
    };
    int32_t p = find(m_caret, true);
    if (p == m_caret)
        p = find(m_caret, false);
    m_caret = p < 0 ? length : p;
    AfterCaretMove();
}

// Moves to the place on the target line nearest the caret's present x. That x is taken afresh on
// each move, so a short line on the way changes the column. A target above the first or below the
// last line leaves the caret where it is.
void UITextbox::MoveCaretVertical(int32_t delta)
{
    UITextStyle* font = GetStateTextStyle();
    if (font == nullptr)
        return;
    LayoutIfDirty();
    const int32_t leading = font->GetLeading();
    const int32_t target = (leading > 0 ? m_caretRect.top / leading : 0) + delta;
    if (target < 0 || target >= m_caretLines.GetLineCount())
        return;
    int32_t i = m_caretLines.starts[static_cast<size_t>(target)];
    const int32_t end = m_caretLines.starts[static_cast<size_t>(target) + 1];
    int32_t sum = 0;
    for (; i < end; ++i) {
        const char16_t c = m_text[static_cast<size_t>(i)];
        if (c == u'\n')
            break;
        const UIFontCharacter* glyph = font->GetGlyph(c);
        const int32_t advance = glyph != nullptr ? glyph->GetAdvance() : 0;
        // Stops before the glyph whose middle lies right of the caret. With advances of 10 and the
        // caret at 24, the middles are 5, 15 and 25, so two characters are passed.
        if (sum + advance / 2 > m_caretRect.left)
            break;
        sum += advance;
    }
    m_caret = i;
    AfterCaretMove();
}

void UITextbox::MoveCaretToLineStart()
{
    // Layout also refreshes the caret rectangle, from which GetCaretLine reads the line, so it has
    // to run first.
    LayoutIfDirty();
    const int32_t line = GetCaretLine();
    if (line < m_caretLines.GetLineCount())
        m_caret = m_caretLines.starts[static_cast<size_t>(line)];
    AfterCaretMove();
}

void UITextbox::MoveCaretToLineEnd()
{
    LayoutIfDirty();
    const int32_t line = GetCaretLine();
    const int32_t lines = m_caretLines.GetLineCount();
    if (line < lines) {
        const int32_t next = m_caretLines.starts[static_cast<size_t>(line) + 1];
        // On the last line the next entry is the end of the text; elsewhere the caret stops before
        // the line's last character. For "abc\ndef" with entries 0, 4 and 7 the ends are 3 and 7.
        m_caret = line == lines - 1 ? next : next - 1;
    }
    AfterCaretMove();
}

void UITextbox::MoveCaretToStart()
{
    m_caret = 0;
    AfterCaretMove();
}

void UITextbox::MoveCaretToEnd()
{
    m_caret = static_cast<int32_t>(m_text.size());
    AfterCaretMove();
}

void UITextbox::SetCaretFromPoint(const UIPoint& point)
{
    m_caret = CaretIndexFromPoint(point);
    AfterCaretMove();
}

// Restarts the blink, so the caret stays visible for a full interval after a key or click.
void UITextbox::ShowCaret()
{
    SetTextboxFlag(FlagCaretShown, true);
    m_nextBlink = static_cast<uint32_t>(UIClock::Instance().GetTicks()) + UIGetCaretBlinkTicks();
}

// Selection and clipboard

void UITextbox::SetSelection(int32_t a, int32_t b)
{
    const auto length = static_cast<int32_t>(m_text.size());
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    if (a == b) {
        ClearSelection();
        return;
    }
    m_selectionStart = std::min(a, b);
    m_selectionEnd = std::max(a, b);
}

void UITextbox::ClearSelection()
{
    // The value -1 means none. The three go together, as HandleKey and HandleMouse read a negative
    // anchor as a sign that a new selection begins.
    m_selectionStart = m_selectionEnd = m_anchor = -1;
}

// The anchor must be set beforehand, as the callers do. Anchor 5 and caret 2 select 2 to 5, so the
// selection can grow to either side.
void UITextbox::ExtendSelection()
{
    m_selectionStart = std::min(m_anchor, m_caret);
    m_selectionEnd = std::max(m_anchor, m_caret);
}

// Selects the run between the blanks around the caret: in "foo bar baz" caret 5 finds blanks at 3
// and 7 and selects 4 to 7. Without a blank on one side the selection reaches that end of the
// text.
void UITextbox::SelectWordAtCaret()
{
    const auto length = static_cast<int32_t>(m_text.size());
    const auto last = [this, length](bool separator) {
        for (int32_t i = std::min(m_caret, length - 1); i >= 0; --i) {
            if (IsSeparator(m_text[static_cast<size_t>(i)]) == separator)
                return i;
        }
        return -1;
    };
    const auto first = [this, length](bool separator) {
        for (int32_t i = m_caret; i < length; ++i) {
            if (IsSeparator(m_text[static_cast<size_t>(i)]) == separator)
                return i;
        }
        return -1;
    };
    int32_t s = last(true);
    int32_t e = first(true);
    // The caret stands on a blank, so the run of blanks is selected instead, bounded by the
    // nearest letters on both sides.
    if (s == m_caret && e == m_caret) {
        s = last(false);
        e = first(false);
    }
    const int32_t start = s < 0 ? 0 : (s == m_caret ? s : s + 1);
    const int32_t end = e < 0 ? length : e;
    m_caret = end;
    // Happens in an empty text, or with the caret at the end behind a blank: in "foo " caret 4
    // gives 4 for both ends.
    if (start >= end) {
        ClearSelection();
    } else {
        m_selectionStart = start;
        m_selectionEnd = end;
        m_anchor = end;
    }
    AfterCaretMove();
}

// Returns whether text was removed. It raises no event, so the caller has to follow a true result
// with FireChanged.
bool UITextbox::DeleteSelection()
{
    if (!IsEditable() || m_selectionStart < 0 || m_selectionEnd <= m_selectionStart)
        return false;
    m_text.erase(static_cast<size_t>(m_selectionStart),
                 static_cast<size_t>(m_selectionEnd - m_selectionStart));
    m_caret = m_selectionStart;
    ClearSelection();
    MarkDirty();
    WipeIfEmptyPassword();
    return true;
}

void UITextbox::CopySelection()
{
    if (IsPassword()) {
        // Copying from a password box empties the clipboard, so the text stays in the box and no
        // earlier content is pasted by mistake.
        UIClipboard::Instance().Clear();
        return;
    }
    if (m_selectionStart >= 0 && m_selectionEnd > m_selectionStart)
        UIClipboard::Instance().SetText(m_text.substr(
            static_cast<size_t>(m_selectionStart), static_cast<size_t>(m_selectionEnd - m_selectionStart)));
}

// Inserts at the caret and reports whether anything went in. Removing the selection beforehand and
// raising the change event are left to HandleKey.
bool UITextbox::Paste()
{
    if (!IsEditable())
        return false;
    UIString pasted;
    if (!UIClipboard::Instance().GetText(pasted))
        return false;
    bool changed = false;
    for (const char16_t c : pasted) {
        // A character refused by the filters is skipped and the rest still goes in, while a
        // reached limit ends the paste, so overflow is reported once. With a maximum length of 5,
        // pasting "12345" at the end of "abc" gives "abc12".
        if (!UIIsPrintable(c) || !PassesFilters(c, m_caret))
            continue;
        if (!InsertWithinLimits(c))
            break;
        changed = true;
    }
    AfterCaretMove();
    return changed;
}

// Editing

bool UITextbox::PassesFilters(char16_t c, int32_t position) const
{
    const bool numeric = IsNumericInteger() || IsNumericFloat();
    // A minus sign may stand only at the front, and only once. Without the negative switch it
    // falls into the next branch, where both numeric modes refuse it.
    if (c == u'-' && numeric && IsNumericNegative()) {
        if (position != 0 || m_text.find(u'-') != UIString::npos)
            return false;
    } else if (c < u'0' || c > u'9') {
        if (IsNumericInteger())
            return false;
        // Float mode lets through a single decimal point besides the digits.
        if (IsNumericFloat() && (c != u'.' || m_text.find(u'.') != UIString::npos))
            return false;
    }
    // Without the Unicode switch, character codes above 128 are refused.
    return IsEditableUnicode() || c <= 128;
}

// Inserts at the caret and moves it on, or reports overflow and leaves the text as it was. Firing
// the change event is the caller's task.
bool UITextbox::InsertWithinLimits(char16_t c)
{
    if (m_maxLength > 0 && static_cast<int64_t>(m_text.size()) >= m_maxLength) {
        FireEvent(&UIEventCallback::OnTextboxOverflow, this, "OnOverflow");
        return false;
    }
    m_text.insert(m_text.begin() + m_caret, c);
    MarkDirty();
    // How many lines a character causes is known only after a layout, so it is put in, measured
    // and taken out again if there are too many. The mark before this is what makes the layout
    // run.
    if (m_maxLines > 0) {
        LayoutIfDirty();
        if (m_caretLines.GetLineCount() > m_maxLines) {
            m_text.erase(static_cast<size_t>(m_caret), 1);
            MarkDirty();
            FireEvent(&UIEventCallback::OnTextboxOverflow, this, "OnOverflow");
            return false;
        }
    }
    MarkDirty();
    ++m_caret;
    return true;
}

void UITextbox::FireChanged()
{
    // Backspace and Delete erase without marking the layout, so this mark is what gets the new
    // text measured and drawn.
    MarkDirty();
    FireEvent(&UIEventCallback::OnTextboxChanged, this, "OnChange");
    NotifyPropertyChanged("LocalText", GetNotifiedText());
}

// Returns true even when the character is refused, so the box consumes character messages that
// reach it.
bool UITextbox::HandleCharacter(char16_t c)
{
    if (IsEditable() && UIIsPrintable(c)) {
        if (!IsFocused())
            SetFocused(true);
        if (PassesFilters(c, m_caret)) {
            // The selection goes only after the character has passed the filters, so a refused key
            // does not delete it. If the limits then reject the character, the deletion is still a
            // change and is reported.
            const bool deleted = DeleteSelection();
            if (InsertWithinLimits(c) || deleted)
                FireChanged();
        }
    }
    ScrollToCaretLine();
    return true;
}

// Clipboard keys are handled first and are consumed even if nothing changes. For the editing and
// caret keys the result tells whether the text changed, so a plain caret move returns false.
bool UITextbox::HandleKey(const UIMessage& message)
{
    const bool shift = message.leftShift != 0 || message.rightShift != 0;
    const bool control = message.IsControlDown();
    const bool hasSelection = m_selectionStart >= 0 && m_selectionEnd > m_selectionStart;

    if (UIMessage::IsCopy(message)) {
        CopySelection();
        return true;
    }
    if (UIMessage::IsCut(message)) {
        // Copied before the deletion, which clears the selection. In a read-only box the cut works
        // as a copy.
        CopySelection();
        if (DeleteSelection()) {
            FireChanged();
            AfterCaretMove();
        }
        return true;
    }
    if (UIMessage::IsPaste(message)) {
        if (IsEditable()) {
            const bool deleted = DeleteSelection();
            // Paste must come first in this test, as it does the inserting; a removed selection
            // counts as a change even if nothing could be pasted.
            if (Paste() || deleted)
                FireChanged();
            AfterCaretMove();
        }
        return true;
    }

    // With Shift held, the place before the move becomes the anchor of a new selection: Shift and
    // Right from 4 selects 4 to 5.
    const int32_t caretBefore = m_caret;
    bool changed = false;
    switch (message.key) {
    case UIMessage::Backspace:
        if (hasSelection) {
            changed = DeleteSelection();
        } else if (IsEditable() && m_caret > 0) {
            // The caret steps back first and then marks the character to erase: in "abc" caret 2
            // removes the b and ends at 1.
            m_text.erase(static_cast<size_t>(--m_caret), 1);
            WipeIfEmptyPassword();
            changed = true;
        }
        break;
    case UIMessage::Delete:
        if (hasSelection) {
            changed = DeleteSelection();
        } else if (IsEditable() && m_caret < static_cast<int32_t>(m_text.size())) {
            m_text.erase(static_cast<size_t>(m_caret), 1);
            WipeIfEmptyPassword();
            changed = true;
        }
        break;
    case UIMessage::Escape:
        // Escape is consumed when it has a selection to clear; otherwise it stays unhandled for
        // others to use.
        if (m_selectionStart < 0 && m_selectionEnd < 0 && m_anchor < 0)
            return false;
        ClearSelection();
        return true;
    case UIMessage::Left:
        control ? MoveCaretWordLeft() : MoveCaretLeft();
        break;
    case UIMessage::Right:
        control ? MoveCaretWordRight() : MoveCaretRight();
        break;
    case UIMessage::Up:
        MoveCaretVertical(-1);
        break;
    case UIMessage::Down:
        MoveCaretVertical(1);
        break;
    case UIMessage::Home:
        control ? MoveCaretToStart() : MoveCaretToLineStart();
        break;
    case UIMessage::End:
        control ? MoveCaretToEnd() : MoveCaretToLineEnd();
        break;
    case UIMessage::Enter:
        // A box limited to one line leaves Enter unhandled, so something else can act on it.
        if (m_maxLines == 1)
            return false;
        break;
    default:
        return false;
    }

    // A handled key without Shift drops the selection. With Shift a caret move extends it, while
    // an edit does not start one.
    if (!shift) {
        ClearSelection();
    } else if (!changed) {
        if (m_anchor < 0)
            m_selectionStart = m_selectionEnd = m_anchor = caretBefore;
        ExtendSelection();
    }
    // Comes before AfterCaretMove, so that the caret is placed by a layout of the new text.
    if (changed)
        FireChanged();
    ShowCaret();
    AfterCaretMove();
    return changed;
}

bool UITextbox::HandleMouse(const UIMessage& message)
{
    const bool shift = message.leftShift != 0 || message.rightShift != 0;
    // Message coordinates lack the scroll; adding it gives the point CaretIndexFromPoint expects.
    const UIPoint point{message.x + GetScrollLocation().x, message.y + GetScrollLocation().y};
    switch (message.type) {
    case UIMessageLeftDown:
        m_caret = CaretIndexFromPoint(point);
        AfterCaretMove();
        // Gaining focus shows the caret through SetFocused, so ShowCaret is called here only when
        // the box already has it.
        if (!IsFocused())
            SetFocused(true);
        else
            ShowCaret();
        if (!shift) {
            ClearSelection();
        } else {
            if (m_anchor < 0)
                m_selectionStart = m_selectionEnd = m_anchor = m_caret;
            ExtendSelection();
        }
        return true;
    case UIMessageLeftDoubleClick:
        SelectWordAtCaret();
        return true;
    case UIMessageMouseMove:
        if (message.leftButton != 0) {
            // A drag selects from where the button went down.
            if (m_anchor < 0)
                m_anchor = m_caret;
            m_caret = CaretIndexFromPoint(point);
            AfterCaretMove();
            ShowCaret();
            ExtendSelection();
        }
        return true;
    default:
        return false;
    }
}

// The base widget gets the message first, and what it handles does not reach the editing code.
// Messages that are neither keys nor characters go to HandleMouse, which returns false for types
// it does not know.
bool UITextbox::ProcessMessage(const UIMessage& message)
{
    if (UIWidget::ProcessMessage(message))
        return true;
    switch (message.type) {
    case UIMessageKeyDown:
    case UIMessageKeyRepeat:
        return HandleKey(message);
    case UIMessageCharacter:
        return HandleCharacter(static_cast<char16_t>(message.key));
    default:
        return HandleMouse(message);
    }
}

void UITextbox::SetFocused(bool on)
{
    // Worked out before the base call changes the state. The two events then enclose a real change
    // and are not sent when the focus stays the same.
    const bool changing = on != IsFocused();
    if (changing)
        FireEvent(&UIEventCallback::OnTextboxFocusChanging, this, nullptr);
    UIWidget::SetFocused(on);
    if (on)
        ShowCaret();
    if (changing)
        FireEvent(&UIEventCallback::OnTextboxFocusChanged, this, nullptr);
}

// Drawing

void UITextbox::UpdateBlink()
{
    const uint32_t interval = UIGetCaretBlinkTicks();
    if (interval == 0 || !IsFocused() || !IsEditable()) {
        // An interval of 0 means no blinking, so the caret is kept on.
        if (interval == 0)
            SetTextboxFlag(FlagCaretShown, true);
        return;
    }
    const auto now = static_cast<uint32_t>(UIClock::Instance().GetTicks());
    if (now < m_nextBlink)
        return;
    m_flags ^= FlagCaretShown;
    // Rounds up to the next multiple of the interval: at 1234 with an interval of 500 the next
    // switch is at 1500.
    m_nextBlink = now - now % interval + interval;
}

void UITextbox::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
    if (!m_style)
        return;
    UpdateBlink();
    const int state = GetVisualState();
    UITextStyle* font = m_style->GetTextStyle(state);
    const UIShadowStyle* shadow = m_style->GetTextShadowStyle(state);
    const UIGridStyle* grid = m_style->GetGridStyle(state);
    const UIRect padding = m_style->GetTextPadding();

    canvas.PushState();
    const UIPoint scroll = GetScrollLocation();
    // The grid and the clip are placed with the scroll added; the later translation takes it off
    // again for the text and adds the padding.
    canvas.Translate(scroll.x, scroll.y);
    if (grid != nullptr) {
        grid->Draw(GetClock().GetTicks(), canvas, {GetWidth() - 1, GetHeight() - 1}, {1, 1}, nullptr);
        canvas.Flush();
    }
    if (font == nullptr) {
        canvas.PopState();
        return;
    }
    LayoutIfDirty();
    // Read again because the layout may have just scrolled to the caret.
    const UIPoint currentScroll = GetScrollLocation();
    if (!canvas.ClipIntersect(padding.left, padding.top, GetWidth() - padding.right,
                              GetHeight() - padding.bottom)) {
        canvas.PopState();
        return;
    }
    canvas.Translate(padding.left - currentScroll.x, padding.top - currentScroll.y);
    UICanvasState& canvasState = canvas.GetState();
    const int32_t leading = font->GetLeading();

    if (IsEnabled() && IsFocused() && m_selectionStart >= 0 && m_selectionStart != m_selectionEnd) {
        const float opacity = canvasState.opacity;
        canvasState.SetOpacity(opacity * m_style->GetSelectionOpacity());
        UIColor color = m_useSelectionColor ? m_selectionColor : m_style->GetSelectionColor();
        // A fill draws in its own colour: carry the faded opacity in its alpha.
        color.a = static_cast<uint8_t>(UIRoundToInt(color.a * canvasState.colorA / 255.0));
        int32_t first = GetLineOfPosition(m_selectionStart);
        const int32_t last = GetLineOfPosition(m_selectionEnd);
        if (first < last && m_selectionStart > 0 &&
            m_text[static_cast<size_t>(m_selectionStart - 1)] == u'\n')
            ++first;
        const int32_t startX = GetLinePrefixWidth(first, m_selectionStart);
        const int32_t endX = GetLinePrefixWidth(last, m_selectionEnd);
        if (first >= last) {
            canvas.FillRect(color, {startX, first * leading, endX, (first + 1) * leading});
        } else {
            // Over several lines the first is filled from the start of the selection to the right
            // edge, those between in full, and the last up to the selection's end.
            canvas.FillRect(color, {startX, first * leading, GetWidth(), (first + 1) * leading});
            for (int32_t line = first + 1; line < last; ++line)
                canvas.FillRect(color, {0, line * leading, GetWidth(), (line + 1) * leading});
            canvas.FillRect(color, {0, last * leading, endX, (last + 1) * leading});
        }
        canvas.Flush();
        canvasState.SetOpacity(opacity);
    }

    const uint8_t savedR = canvasState.colorR;
    const uint8_t savedG = canvasState.colorG;
    const uint8_t savedB = canvasState.colorB;
    const UIColor tint = m_useTextColor ? m_textColor : m_style->GetTextColor();
    const auto modulate = [](uint8_t text, uint8_t current) {
        return static_cast<uint8_t>(UIRoundToInt(text * current / 255.0));
    };
    canvasState.colorR = modulate(tint.r, savedR);
    canvasState.colorG = modulate(tint.g, savedG);
    canvasState.colorB = modulate(tint.b, savedB);
    if (IsPassword()) {
        // The stars are made for this call alone and drawn without the line tables.
        font->RenderText(TextAlignmentLeft, UIString(m_text.size(), u'*'), canvas, {0, 0}, shadow);
    } else {
        font->RenderLines(TextAlignmentLeft, m_displayText, m_displayLines, canvas, {0, 0},
                          GetWidth() - padding.left - padding.right, shadow);
    }
    canvasState.colorR = savedR;
    canvasState.colorG = savedG;
    canvasState.colorB = savedB;
    canvas.Flush();

    // Drawn before the state is popped, as the caret rectangle is in the same translated
    // coordinates as the text.
    if (IsEnabled() && IsFocused() && IsEditable() && IsCaretShown())
        canvas.FillRect(m_useCaretColor ? m_caretColor : m_style->GetCaratColor(), m_caretRect);
    canvas.PopState();
}
