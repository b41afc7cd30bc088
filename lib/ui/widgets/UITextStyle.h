// The library's font: glyphs filed by code and by name, the line height, an optional shadow, and the one
// place where text is measured, broken into lines and drawn.
#pragma once

#include "ui/core/UIObjectRef.h"
#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"
#include "ui/widgets/UIFontCharacter.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UIStyle.h"
#include "ui/widgets/UITextAlignment.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class UICanvas;

// A laid-out text: three parallel lists with one entry per line plus a closing entry.
struct UITextLines {
    // Where each line begins in the text; the closing entry is the text's length. A line spans up to the
    // next line's start, so the break character, newline or trailing space that ends it stays inside.
    std::vector<int32_t> starts;
    // Pixel width of each line; the closing entry is 0.
    std::vector<int32_t> widths;
    // The colour code ("#" and up to six more characters, or empty) to apply before drawing each line; the
    // closing entry is empty.
    std::vector<UIString> colors;

    int32_t GetLineCount() const { return starts.empty() ? 0 : static_cast<int32_t>(starts.size()) - 1; }
    void Clear();
};

// Inside any text a backslash starts an escape: "\#RRGGBB" switches the colour from there on, "\\" is one
// literal backslash, and a backslash before any other character is dropped.
class UITextStyle : public UIStyle {
public:
    static constexpr int TypeId = UITypeTextStyle;
    // The pen moves to the next multiple of this many pixels at a tab.
    static constexpr int32_t TabStop = 70;

    UITextStyle();
    UITextStyle(const UITextStyle&) = delete;
    UITextStyle& operator=(const UITextStyle&) = delete;
    // Detaches every filed glyph and the shadow style.
    ~UITextStyle() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UIStyle::IsA(typeId); }
    const char* GetTypeName() const override { return "TextStyle"; }
    UIBaseObject* NewInstance() const override { return new UITextStyle; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    // Only glyphs are accepted. A glyph is filed under its code, replacing (and detaching) an earlier one;
    // glyphs from 0xE000 up are also filed under their lower-cased name. Each filing holds a reference.
    bool AddChild(UIBaseObject* child) override;
    // Codes 0..255: only the very glyph filed there is removed. Higher codes: whatever glyph is filed under
    // the code is removed, with the name entry of a named glyph. True when something was removed.
    bool RemoveChild(UIBaseObject* child) override;
    // The first glyph with that name (ASCII case ignored), in code order.
    UIBaseObject* GetChild(std::string_view name) const override;
    // The glyphs in code order, each once.
    void GetChildren(UIObjectList& children) const override;
    int GetChildCount() const override;

    // The glyph of the code, else the fallback glyph of code 0, which may be absent too.
    UIFontCharacter* GetGlyph(uint16_t code) const
    {
        UIFontCharacter* glyph = code <= 255 ? m_glyphs[code] : FindCodedGlyph(code);
        return glyph != nullptr ? glyph : m_glyphs[0];
    }
    // The named glyph (name compared in lower case), else the fallback glyph.
    UIFontCharacter* FindGlyphByName(std::string_view name) const;
    // The glyph's drawn width and the leading; 0 and 0 without any glyph.
    void GetGlyphSize(uint16_t code, int32_t& width, int32_t& height) const;

    int32_t GetLeading() const { return m_leading; }
    void SetLeading(int32_t leading) { m_leading = leading; }
    UIShadowStyle* GetShadowStyle() const { return m_shadowStyle.Get(); }
    void SetShadowStyle(UIShadowStyle* style) { m_shadowStyle.Set(style); }

    // The width of the whole text as one line, and the leading as height. The last character counts by its
    // glyph's width unless lastByAdvance is set. Tabs move to the next tab stop and add the advance of the
    // glyph for code 9.
    void MeasureLine(std::u16string_view text, int32_t& width, int32_t& height, bool lastByAdvance = false,
                     bool escapes = true) const;
    void MeasureLine(std::u16string_view text, UIPoint& size, bool lastByAdvance = false,
                     bool escapes = true) const
    {
        MeasureLine(text, size.x, size.y, lastByAdvance, escapes);
    }

    // Breaks the text into lines no wider than wrapWidth (0: only newlines break) at spaces, "-", "," and
    // ";", cutting words that do not fit; fills the widest line's width, the total height and, when given,
    // the lines.
    void LayoutText(std::u16string_view text, int32_t wrapWidth, int32_t& widest, int32_t& height,
                    UITextLines* lines = nullptr, bool escapes = true) const;
    void LayoutText(std::u16string_view text, int32_t wrapWidth, UIPoint& size, bool escapes = true) const
    {
        LayoutText(text, wrapWidth, size.x, size.y, nullptr, escapes);
    }

    // Lays the text out and draws it with its top-left at the position (canvas coordinates). A width wraps
    // the text and narrows the space that alignment uses; the shadow replaces the style's own; maxLines of
    // 0 or less means no limit; ellipsis ends the last allowed line in three dots when the rest of the text
    // does not fit on it.
    void RenderText(int alignment, std::u16string_view text, UICanvas& canvas, const UIPoint& position,
                    const UIShadowStyle* shadow = nullptr, std::optional<int32_t> width = std::nullopt,
                    int maxLines = 0, bool ellipsis = false) const;
    // Draws the visible lines of an already laid-out text; the canvas colour and opacity are restored
    // afterwards. Nothing is drawn while the leading is 0 or less.
    void RenderLines(int alignment, std::u16string_view text, const UITextLines& lines, UICanvas& canvas,
                     const UIPoint& position, int32_t availableWidth, const UIShadowStyle* shadow = nullptr,
                     int maxLines = 0, bool ellipsis = false) const;
    // Draws the characters from begin up to end (or a newline) as one line and returns the pen's x after
    // them. The escape state carries a pending backslash from line to line. Shadow pass first (the given
    // shadow, else the style's), then the text pass in the line's colour code.
    int32_t RenderLine(int alignment, std::u16string_view text, size_t begin, size_t end, int32_t lineWidth,
                       UICanvas& canvas, const UIPoint& position, int32_t availableWidth, bool& escapeState,
                       bool ellipsis = false, const UIShadowStyle* shadow = nullptr,
                       std::u16string_view colorCode = {}) const;

    // Sets the canvas colour's red, green and blue from a colour code of exactly "#" and six hex digits;
    // anything else gives black. The alpha byte stays.
    static void ApplyColorCode(UICanvas& canvas, std::u16string_view code);

private:
    // Where an escape at the backslash ends: the end of the text, the second of two backslashes (literal is
    // then set and the caller treats it as an ordinary character), the position after a colour code (filled
    // into colorBegin and colorLength, at most seven characters, fewer when the text ends), or the character
    // after the backslash, which is then treated normally.
    static size_t ReadEscape(std::u16string_view text, size_t position, bool& literal, size_t& colorBegin,
                             size_t& colorLength);

    struct Pass {
        UIPoint offset;
        bool colors = false;
    };
    // One pass over a line's characters; returns the pen's x.
    int32_t DrawLinePass(std::u16string_view text, size_t begin, size_t end, int32_t x, int32_t y,
                         UICanvas& canvas, bool& escapeState, const Pass& pass, bool ellipsis,
                         int32_t limit) const;
    void BlitGlyph(const UIFontCharacter& glyph, UICanvas& canvas, int32_t x, int32_t y) const;

    UIFontCharacter* FindCodedGlyph(uint16_t code) const;
    // Drops one filing's reference; the glyph stops naming this style as parent when it is filed nowhere.
    void Unfile(UIFontCharacter* glyph);
    bool IsFiled(const UIFontCharacter* glyph) const;

    std::array<UIFontCharacter*, 256> m_glyphs{};
    std::unordered_map<uint16_t, UIFontCharacter*> m_codedGlyphs;
    std::unordered_map<std::string, UIFontCharacter*> m_namedGlyphs;
    int32_t m_leading = 0;
    UIObjectRef<UIShadowStyle> m_shadowStyle{this};
};
