// Text style: glyph filing, properties, measuring, line breaking and drawing.
#include "ui/widgets/UITextStyle.h"

#include "ui/core/UICanvas.h"
#include "ui/core/UIValueCodec.h"

#include <algorithm>

namespace {

// Files a font's glyphs and uses them to measure, break and draw text. Codes up to 255 index an
// array, higher ones go into a map, and those from 0xE000 are filed a second time by lower-cased
// name; every filing holds its own reference. LayoutText turns text into line starts, widths and
// colours, RenderLines picks the lines within the clip area, RenderLine places one of them, and
// DrawLinePass walks its characters, once for a shadow and once for the text. Layout reads escapes
// through ReadEscape while drawing tracks them with a flag carried between lines, so a change of
// escape syntax must be made in both.
constexpr uint16_t kFirstNamedCode = 0xE000;
// Counts the '#' and six characters after it, but not the backslash in front.
constexpr size_t kColorCodeLength = 7;

bool IsBreakAfter(char16_t c)
{
    return c == u'-' || c == u',' || c == u';';
}

int32_t NextTabStop(int32_t x)
{
    // Moves strictly forward, even from a stop: if stops were 8 apart, 5 would give 8 and 8 would
    // give 16.
    return x - x % UITextStyle::TabStop + UITextStyle::TabStop;
}

} // namespace

void UITextLines::Clear()
{
    starts.clear();
    widths.clear();
    colors.clear();
}

UITextStyle::UITextStyle() = default;

UITextStyle::~UITextStyle()
{
    // Taken out first: detaching may destroy a glyph, and the tables must not be walked while they change.
    // The tables move rather than being copied into a list, so that a font's teardown allocates nothing.
    const std::array<UIFontCharacter*, 256> glyphs = m_glyphs;
    const std::unordered_map<uint16_t, UIFontCharacter*> coded = std::move(m_codedGlyphs);
    const std::unordered_map<std::string, UIFontCharacter*> named = std::move(m_namedGlyphs);
    m_glyphs.fill(nullptr);
    // A moved-from map is valid but its contents are unspecified, so the maps are cleared
    // explicitly.
    m_codedGlyphs.clear();
    m_namedGlyphs.clear();
    const auto forEachFiling = [&](auto&& action) {
        for (UIFontCharacter* glyph : glyphs)
            if (glyph != nullptr)
                action(glyph);
        for (const auto& entry : coded)
            action(entry.second);
        for (const auto& entry : named)
            action(entry.second);
    };
    // Parents are cleared in a pass of their own while all references are still held. A glyph
    // filed by code and by name is visited twice, and in a single pass its last detach could come
    // before its second visit. A glyph that has since been given another parent keeps it.
    forEachFiling([this](UIFontCharacter* glyph) {
        if (glyph->GetParent() == this)
            glyph->SetParent(nullptr);
    });
    forEachFiling([this](UIFontCharacter* glyph) { glyph->Detach(this); });
}

void UITextStyle::GetPropertyNames(UIPropertyNameSet& names) const
{
    names.insert({"Leading", "ShadowStyle"});
    UIStyle::GetPropertyNames(names);
}

bool UITextStyle::SetProperty(std::string_view name, const UIString& value)
{
    if (AsciiEqualsNoCase(name, "Leading"))
        return UIParseInteger(value, m_leading);
    if (AsciiEqualsNoCase(name, "ShadowStyle"))
        return m_shadowStyle.SetFromTextOrBase(value, [&] { return UIStyle::SetProperty(name, value); });
    return UIStyle::SetProperty(name, value);
}

bool UITextStyle::GetProperty(std::string_view name, UIString& value) const
{
    if (AsciiEqualsNoCase(name, "Leading"))
        return UIFormatInteger(value, m_leading);
    if (AsciiEqualsNoCase(name, "ShadowStyle"))
        return m_shadowStyle.Format(value) || UIStyle::GetProperty(name, value);
    return UIStyle::GetProperty(name, value);
}

// Compares pointers across all three tables; Unfile uses it to learn whether a glyph still has
// another entry.
bool UITextStyle::IsFiled(const UIFontCharacter* glyph) const
{
    if (std::find(m_glyphs.begin(), m_glyphs.end(), glyph) != m_glyphs.end())
        return true;
    for (const auto& entry : m_codedGlyphs) {
        if (entry.second == glyph)
            return true;
    }
    for (const auto& entry : m_namedGlyphs) {
        if (entry.second == glyph)
            return true;
    }
    return false;
}

// Gives up the reference of one filing. The caller must have taken that entry out of its table
// already, otherwise IsFiled still finds it and the parent stays set. The parent is dealt with
// before Detach, which may destroy the glyph.
void UITextStyle::Unfile(UIFontCharacter* glyph)
{
    if (glyph->GetParent() == this && !IsFiled(glyph))
        glyph->SetParent(nullptr);
    glyph->Detach(this);
}

bool UITextStyle::AddChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeFontCharacter))
        return false;
    auto* glyph = static_cast<UIFontCharacter*>(child);
    // The new reference is taken before any old one is dropped. Adding a glyph that is already
    // filed then goes from one reference to two and back to one, instead of passing through zero.
    glyph->Attach(this);
    const uint16_t code = glyph->GetCode();
    UIFontCharacter* replaced = nullptr;
    if (code <= 255) {
        replaced = m_glyphs[code];
        m_glyphs[code] = glyph;
    } else {
        // A new code gets a null slot from the map, so nothing counts as replaced.
        UIFontCharacter*& slot = m_codedGlyphs[code];
        replaced = slot;
        slot = glyph;
    }
    // A glyph displaced from its code may still be filed by name; Unfile then keeps its parent and
    // drops just one reference.
    if (replaced != nullptr)
        Unfile(replaced);
    if (code >= kFirstNamedCode) {
        // The name entry needs a second reference because it is released separately from the code
        // entry.
        glyph->Attach(this);
        UIFontCharacter*& slot = m_namedGlyphs[AsciiLowerCopy(glyph->GetName())];
        UIFontCharacter* previous = slot;
        slot = glyph;
        // Two glyphs with different codes may share a name: the later one takes the name, and the
        // earlier stays reachable by its code.
        if (previous != nullptr)
            Unfile(previous);
    }
    glyph->SetParent(this);
    return true;
}

bool UITextStyle::RemoveChild(UIBaseObject* child)
{
    if (child == nullptr || !child->IsA(UITypeFontCharacter))
        return false;
    auto* glyph = static_cast<UIFontCharacter*>(child);
    const uint16_t code = glyph->GetCode();
    if (code <= 255) {
        // In the array the very same glyph must be filed, or nothing is removed. Above 255 the
        // entries are looked up by code and name, and whatever they hold is unfiled.
        if (m_glyphs[code] != glyph)
            return false;
        m_glyphs[code] = nullptr;
        Unfile(glyph);
        return true;
    }
    const auto coded = m_codedGlyphs.find(code);
    if (coded == m_codedGlyphs.end())
        return false;
    UIFontCharacter* filed = coded->second;
    m_codedGlyphs.erase(coded);
    UIFontCharacter* named = nullptr;
    if (code >= kFirstNamedCode) {
        const auto entry = m_namedGlyphs.find(AsciiLowerCopy(glyph->GetName()));
        if (entry != m_namedGlyphs.end()) {
            named = entry->second;
            m_namedGlyphs.erase(entry);
        }
    }
    // Both entries are out of the maps before either reference goes, so a destroyed glyph is never seen.
    if (named != nullptr)
        Unfile(named);
    Unfile(filed);
    return true;
}

UIBaseObject* UITextStyle::GetChild(std::string_view name) const
{
    for (UIFontCharacter* glyph : m_glyphs) {
        if (glyph != nullptr && glyph->IsNamed(name))
            return glyph;
    }
    UIFontCharacter* found = nullptr;
    for (const auto& entry : m_codedGlyphs) {
        // The map has no useful order, so among glyphs of the same name the lowest code is chosen
        // to keep the result stable. The array above needs no such step because it is walked in
        // code order.
        if (entry.second->IsNamed(name) && (found == nullptr || entry.first < found->GetCode()))
            found = entry.second;
    }
    return found;
}

void UITextStyle::GetChildren(UIObjectList& children) const
{
    children.clear();
    for (UIFontCharacter* glyph : m_glyphs) {
        if (glyph != nullptr)
            children.push_back(glyph);
    }
    std::vector<std::pair<uint16_t, UIFontCharacter*>> coded(m_codedGlyphs.begin(), m_codedGlyphs.end());
    // Sorted so that the listing runs in ascending code order from the array through the map. The
    // name table is left out, since it would list glyphs twice.
    std::sort(coded.begin(), coded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : coded)
        children.push_back(entry.second);
}

int UITextStyle::GetChildCount() const
{
    // Counts the same two tables that GetChildren lists, so both agree.
    const auto filled = std::count_if(m_glyphs.begin(), m_glyphs.end(), [](auto* g) { return g != nullptr; });
    return static_cast<int>(filled + static_cast<std::ptrdiff_t>(m_codedGlyphs.size()));
}

UIFontCharacter* UITextStyle::FindCodedGlyph(uint16_t code) const
{
    const auto it = m_codedGlyphs.find(code);
    return it == m_codedGlyphs.end() ? nullptr : it->second;
}

UIFontCharacter* UITextStyle::FindGlyphByName(std::string_view name) const
{
    const auto it = m_namedGlyphs.find(AsciiLowerCopy(name));
    // An unknown name falls back to the glyph of code 0, which may be null.
    return it != m_namedGlyphs.end() ? it->second : m_glyphs[0];
}

void UITextStyle::GetGlyphSize(uint16_t code, int32_t& width, int32_t& height) const
{
    const UIFontCharacter* glyph = GetGlyph(code);
    width = glyph != nullptr ? glyph->GetWidth() : 0;
    // Height is the line height of the style, not a property of the glyph; a code without a glyph
    // measures 0 by 0.
    height = glyph != nullptr ? m_leading : 0;
}

// Takes the position of a backslash and returns where the caller continues. For "\#FF0000x" at 0
// it reports a colour of length 7 at 1 and returns 8. A doubled backslash returns the second one
// with literal set, so the caller treats it as a character. Before any other character the
// backslash is dropped, and at the end of the text it is swallowed.
size_t UITextStyle::ReadEscape(std::u16string_view text, size_t position, bool& literal, size_t& colorBegin,
                               size_t& colorLength)
{
    literal = false;
    colorLength = 0;
    ++position;
    if (position >= text.size())
        return text.size();
    if (text[position] == u'\\') {
        literal = true;
        return position;
    }
    if (text[position] == u'#') {
        colorBegin = position;
        // A code cut off by the end of the text is reported with its shorter length;
        // ApplyColorCode turns such a code into black.
        colorLength = std::min(kColorCodeLength, text.size() - position);
        return position + colorLength;
    }
    return position;
}

void UITextStyle::MeasureLine(std::u16string_view text, int32_t& width, int32_t& height, bool lastByAdvance,
                              bool escapes) const
{
    width = 0;
    height = m_leading;
    bool literal = false;
    size_t colorBegin = 0;
    size_t colorLength = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        // The literal flag keeps the second backslash of a pair from opening another escape.
        if (escapes && c == u'\\' && !literal) {
            i = ReadEscape(text, i, literal, colorBegin, colorLength);
            continue;
        }
        literal = false;
        if (c == u'\t') {
            width = NextTabStop(width);
            if (const UIFontCharacter* tab = GetGlyph(u'\t'))
                width += tab->GetAdvance();
        } else if (const UIFontCharacter* glyph = GetGlyph(c)) {
            const bool last = i + 1 == text.size();
            // The final glyph counts by its own width unless the caller wants its advance. Two
            // glyphs of width 6 and advance 8 measure 14, or 16 with lastByAdvance.
            width += last && !lastByAdvance ? glyph->GetWidth() : glyph->GetAdvance();
        }
        ++i;
    }
}

void UITextStyle::LayoutText(std::u16string_view text, int32_t wrapWidth, int32_t& widest, int32_t& height,
                             UITextLines* lines, bool escapes) const
{
    if (lines != nullptr)
        lines->Clear();
    widest = 0;
    height = 0;

    // The colour buffer is a range of the text: the code of the last escape read, empty when that escape
    // was not a colour code.
    size_t colorBegin = 0;
    size_t colorLength = 0;
    size_t lineColorBegin = 0;
    size_t lineColorLength = 0;

    size_t lineStart = 0;
    int32_t width = 0;
    bool hasBreak = false;
    size_t breakPosition = 0;
    int32_t breakWidth = 0;
    size_t breakColorBegin = 0;
    size_t breakColorLength = 0;
    bool pendingBreak = false;
    bool literal = false;

    const auto closeLine = [&]() {
        if (lines != nullptr) {
            lines->starts.push_back(static_cast<int32_t>(lineStart));
            lines->widths.push_back(width);
            lines->colors.emplace_back(text.substr(lineColorBegin, lineColorLength));
        }
        widest = std::max(widest, width);
        height += m_leading;
    };

    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\r') {
            ++i;
            continue;
        }
        // A break is carried out at the next character, not where it was found, so that the new
        // line's start and colour are known. Text ending in a newline therefore gains no empty
        // line, while two newlines in a row keep the empty line between them.
        if (pendingBreak) {
            closeLine();
            pendingBreak = false;
            lineStart = i;
            width = 0;
            hasBreak = false;
            // The new line remembers the colour in force at its start, so it can be drawn without
            // walking the lines before it.
            lineColorBegin = colorBegin;
            lineColorLength = colorLength;
        }
        if (c == u'\n') {
            pendingBreak = true;
            ++i;
            continue;
        }
        if (escapes && c == u'\\' && !literal) {
            i = ReadEscape(text, i, literal, colorBegin, colorLength);
            continue;
        }
        literal = false;
        const UIFontCharacter* glyph = GetGlyph(c);
        if (glyph == nullptr) {
            ++i;
            continue;
        }
        const int32_t advance = glyph->GetAdvance();
        // A wrapWidth of 0 turns wrapping off. The test for a non-zero width lets a line take one
        // glyph even if it is too wide, without which the loop would never advance.
        if (wrapWidth != 0 && width != 0 && width + advance > wrapWidth) {
            // With advances of 8 and a wrapWidth of 40, "ab cdef" overflows at 'e'. The walk
            // returns to 'c' at index 3, the first line closes with width 16, and the next starts
            // at 3. Without a break point, i stays put and the glyph that did not fit begins the
            // next line.
            if (hasBreak) {
                // Walk again from just after the break, with the colour that stood there.
                i = breakPosition + 1;
                width = breakWidth;
                colorBegin = breakColorBegin;
                colorLength = breakColorLength;
            }
            pendingBreak = true;
            continue;
        }
        width += advance;
        if (c == u' ' || IsBreakAfter(c)) {
            hasBreak = true;
            breakPosition = i;
            // A space at the break is left out of the line's width so that it does not shift
            // right-aligned or centred text; a hyphen, comma or semicolon stays visible and
            // counts.
            breakWidth = c == u' ' ? width - advance : width;
            breakColorBegin = colorBegin;
            breakColorLength = colorLength;
        }
        ++i;
    }
    // Empty text, or a last line of no width, adds no line.
    if (width != 0)
        closeLine();
    if (lines != nullptr) {
        // The closing entry marks the end of the text, so RenderLines can take the next start as
        // the end of any line, including the last.
        lines->starts.push_back(static_cast<int32_t>(text.size()));
        lines->widths.push_back(0);
        lines->colors.emplace_back();
    }
}

void UITextStyle::RenderText(int alignment, std::u16string_view text, UICanvas& canvas,
                             const UIPoint& position, const UIShadowStyle* shadow,
                             std::optional<int32_t> width, int maxLines, bool ellipsis) const
{
    UITextLines lines;
    int32_t widest = 0;
    int32_t height = 0;
    // Without a width the text is not wrapped, and below its lines may run to the right edge of
    // the clip area.
    LayoutText(text, width.value_or(0), widest, height, &lines, true);

    const UICanvasState& state = canvas.GetState();
    // The clip rectangle is moved into the coordinates of the position by subtracting the origin:
    // a clipLeft of 100 with an origin of 80 becomes 20.
    const int32_t clipLeft = state.clipLeft - state.originX;
    const int32_t clipRight = state.clipRight - state.originX;
    const int32_t right = width ? std::min(clipRight, position.x + *width) : clipRight;
    const int32_t available = right - std::max(position.x, clipLeft);
    RenderLines(alignment, text, lines, canvas, position, available, shadow, maxLines, ellipsis);
}

void UITextStyle::RenderLines(int alignment, std::u16string_view text, const UITextLines& lines,
                              UICanvas& canvas, const UIPoint& position, int32_t availableWidth,
                              const UIShadowStyle* shadow, int maxLines, bool ellipsis) const
{
    const int32_t lineCount = lines.GetLineCount();
    // Line height is a divisor below, so it must be positive.
    if (m_leading <= 0 || lineCount == 0)
        return;
    UICanvasState& state = canvas.GetState();
    // Worked in 64 bits because the position plus the line count times the line height could
    // exceed 32 bits.
    const int64_t clipLeft = int64_t{state.clipLeft} - state.originX;
    const int64_t clipTop = int64_t{state.clipTop} - state.originY;
    const int64_t clipRight = int64_t{state.clipRight} - state.originX;
    const int64_t clipBottom = int64_t{state.clipBottom} - state.originY;
    const int64_t left = std::max<int64_t>(position.x, clipLeft);
    const int64_t top = std::max<int64_t>(position.y, clipTop);
    const int64_t right = clipRight;
    const int64_t bottom =
        std::min<int64_t>(int64_t{position.y} + int64_t{lineCount} * m_leading, clipBottom);
    if (left >= right || top >= bottom)
        return;

    // Colour codes and the shadow change the canvas colour, so it is kept here and put back after
    // the last line.
    const uint8_t savedR = state.colorR;
    const uint8_t savedG = state.colorG;
    const uint8_t savedB = state.colorB;
    const float savedOpacity = state.opacity;

    // Skips the lines wholly above the clip area. With text at y = 0, a line height of 10 and a
    // clip from 25 to 47, first is 2 and stop is 6, so of many lines those at 20, 30 and 40 are
    // drawn.
    const int64_t first = (top - position.y) / m_leading;
    const int64_t stop = std::min<int64_t>((bottom - position.y) / m_leading + 2, int64_t{lineCount} + 1);
    int32_t y = static_cast<int32_t>(position.y + first * m_leading);
    bool escapeState = false;
    int drawn = 0;
    for (int64_t index = first; index <= stop - 2; ++index) {
        // A maxLines below 1 sets no limit. Lines skipped above the clip area do not count towards
        // it.
        if (maxLines >= 1 && drawn >= maxLines)
            break;
        if (y > bottom)
            break;
        ++drawn;
        const size_t line = static_cast<size_t>(index);
        const std::u16string_view color =
            line < lines.colors.size() ? std::u16string_view(lines.colors[line]) : std::u16string_view();
        // The last permitted line runs on to the end of the text instead of its wrap point, so
        // that DrawLinePass meets the overflow and can put the dots there.
        const bool lastAllowed = ellipsis && drawn == maxLines;
        // The starts are clamped to the text because the lines are passed in separately and might
        // belong to a longer one.
        const size_t begin = std::min(static_cast<size_t>(lines.starts[line]), text.size());
        const size_t end =
            lastAllowed ? text.size() : std::min(static_cast<size_t>(lines.starts[line + 1]), text.size());
        RenderLine(alignment, text, begin, end, lines.widths[line], canvas, {position.x, y}, availableWidth,
                   escapeState, lastAllowed, shadow, color);
        y += m_leading;
    }

    state.colorR = savedR;
    state.colorG = savedG;
    state.colorB = savedB;
    state.SetOpacity(savedOpacity);
}

void UITextStyle::ApplyColorCode(UICanvas& canvas, std::u16string_view code)
{
    UIColor color = UIColor::black;
    // A code that is too short or does not parse gives black. Opacity is left as it was.
    if (code.size() != kColorCodeLength || !UIParseColor(code, color))
        color = UIColor::black;
    UICanvasState& state = canvas.GetState();
    state.colorR = color.r;
    state.colorG = color.g;
    state.colorB = color.b;
}

int32_t UITextStyle::RenderLine(int alignment, std::u16string_view text, size_t begin, size_t end,
                                int32_t lineWidth, UICanvas& canvas, const UIPoint& position,
                                int32_t availableWidth, bool& escapeState, bool ellipsis,
                                const UIShadowStyle* shadow, std::u16string_view colorCode) const
{
    // A shadow passed by the caller takes precedence over the style's own.
    if (shadow == nullptr)
        shadow = m_shadowStyle.Get();
    end = std::min(end, text.size());

    int32_t x = position.x;
    // With 100 available, a line of 60 moves right by 40 when right-aligned and by 20 when
    // centred. A line too wide to centre starts at the left, whereas right alignment lets it begin
    // before the position.
    if (lineWidth > 0) {
        if (alignment == TextAlignmentRight)
            x += availableWidth - lineWidth;
        else if (alignment == TextAlignmentCenter && lineWidth < availableWidth)
            x += (availableWidth - lineWidth) / 2;
    }
    const UIFontCharacter* dot = GetGlyph(u'.');
    const int32_t dotWidth = dot != nullptr ? dot->GetWidth() : 0;
    int32_t limit = position.x + availableWidth;
    // Room for three dots is reserved when the line is too wide: 100 available, a line of 120 and
    // dots of width 4 put the limit at 88.
    if (availableWidth < lineWidth)
        limit -= 3 * dotWidth;

    UICanvasState& state = canvas.GetState();
    if (shadow != nullptr && shadow->GetRenderShadow() && shadow->GetOpacity() * state.opacity > 0.0f) {
        const UICanvasState saved = state;
        state.colorR = shadow->GetColor().r;
        state.colorG = shadow->GetColor().g;
        state.colorB = shadow->GetColor().b;
        state.SetOpacity(shadow->GetOpacity() * saved.opacity);
        // The shadow pass works on a copy, so the text pass starts with the same escape state.
        bool shadowEscape = escapeState;
        DrawLinePass(text, begin, end, x, position.y, canvas, shadowEscape, {shadow->GetOffset(), false},
                     ellipsis, limit);
        // Flushed before the text colour returns, so that the shadow's glyphs are finished with
        // the shadow's colour.
        canvas.Flush();
        state.colorR = saved.colorR;
        state.colorG = saved.colorG;
        state.colorB = saved.colorB;
        state.colorA = saved.colorA;
        state.opacity = saved.opacity;
    }
    // Applied after the shadow has restored the colour, which would otherwise undo it. An empty
    // code keeps the current canvas colour.
    if (!colorCode.empty())
        ApplyColorCode(canvas, colorCode.substr(0, std::min(colorCode.size(), kColorCodeLength)));
    return DrawLinePass(text, begin, end, x, position.y, canvas, escapeState, {{0, 0}, true}, ellipsis,
                        limit);
}

void UITextStyle::BlitGlyph(const UIFontCharacter& glyph, UICanvas& canvas, int32_t x, int32_t y) const
{
    canvas.BltFrom(glyph.GetSourceImage(), glyph.GetSourcePoint(), {x, y}, {glyph.GetWidth(), m_leading});
}

int32_t UITextStyle::DrawLinePass(std::u16string_view text, size_t begin, size_t end, int32_t x, int32_t y,
                                  UICanvas& canvas, bool& escapeState, const Pass& pass, bool ellipsis,
                                  int32_t limit) const
{
    // Stays null without an ellipsis or without a glyph for '.', and then the limit is not
    // applied.
    const UIFontCharacter* dot = ellipsis ? GetGlyph(u'.') : nullptr;
    size_t i = begin;
    while (i < end) {
        const char16_t c = text[i];
        if (c == u'\r') {
            ++i;
            continue;
        }
        // Matters for a line extended to the end of the text for an ellipsis: it still stops at
        // the first newline.
        if (c == u'\n')
            break;
        if (c == u'\t') {
            x = NextTabStop(x);
            ++i;
            continue;
        }
        if (c == u'\\') {
            // The first backslash sets the flag and is skipped; a second one clears it and falls
            // through to be drawn. As the flag belongs to the caller, it carries over to the next
            // line.
            escapeState = !escapeState;
            if (escapeState) {
                ++i;
                continue;
            }
        } else if (escapeState) {
            escapeState = false;
            if (c == u'#') {
                const size_t length = std::min(kColorCodeLength, end - i);
                // The shadow pass skips the code without applying it, so the shadow keeps one
                // colour throughout.
                if (pass.colors)
                    ApplyColorCode(canvas, text.substr(i, length));
                i += length;
                continue;
            }
        }
        const UIFontCharacter* glyph = GetGlyph(c);
        if (glyph == nullptr) {
            ++i;
            continue;
        }
        // With a limit of 88, a glyph of width 6 at x = 84 would end at 90, so the dots start at
        // 84 and the line ends there.
        if (dot != nullptr && x + glyph->GetWidth() > limit) {
            for (int k = 0; k < 3; ++k) {
                BlitGlyph(*dot, canvas, x + pass.offset.x, y + pass.offset.y);
                x += dot->GetAdvance();
            }
            return x;
        }
        // Spaces move x forward without a blit.
        if (c != u' ')
            BlitGlyph(*glyph, canvas, x + pass.offset.x, y + pass.offset.y);
        x += glyph->GetAdvance();
        ++i;
    }
    return x;
}
