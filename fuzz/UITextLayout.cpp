// Lays out and draws fuzz text with a text style, as chat and other texts from outside reach the screen:
// colour escapes, literal backslashes, line breaks, tabs, wrapping, alignment, line limits with an ellipsis
// and shadows, against a canvas that accepts every quad. Checks the shape of every layout.
//
// Input: two bytes of wrap width (little-endian, modulo 1024; 0 breaks only at newlines), one byte of
// alignment (modulo 3), one byte of switches (bits 0-2 the line limit, 3 ellipsis, 4 shadow, 5 escapes off,
// 6 the last character by its advance), then the text as UTF-16LE code units.
#include "ui/core/UICanvas.h"
#include "ui/widgets/UIFontCharacter.h"
#include "ui/widgets/UIShadowStyle.h"
#include "ui/widgets/UITextStyle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class AcceptingCanvas final : public UICanvas {
public:
    AcceptingCanvas() : UICanvas({640, 480}) { ClipIntersect(0, 0, 640, 480); }
    UIBaseObject* NewInstance() const override { return nullptr; }
    bool DrawQuad(UICanvas*, const UIQuadPoints&, const UIQuadPoints&) override { return true; }
};

UIFontCharacter* Glyph(UICanvas* image, uint16_t code, int32_t advance, int32_t width)
{
    auto* glyph = new UIFontCharacter;
    glyph->SetCode(code);
    glyph->SetAdvance(advance);
    glyph->SetSourceRect(
        {(code % 16) * 16, (code / 16 % 16) * 16, (code % 16) * 16 + width, (code / 16 % 16) * 16 + 14});
    glyph->SetSourceImage(image);
    return glyph;
}

// Printable ASCII of varying widths, a tab glyph, the fallback glyph of code 0 and two named glyphs in the
// private range.
struct Font {
    Font() : image(new AcceptingCanvas), style(new UITextStyle), shadow(new UIShadowStyle)
    {
        image->Attach(nullptr);
        style->Attach(nullptr);
        shadow->Attach(nullptr);
        style->SetLeading(14);
        style->AddChild(Glyph(image, 0, 6, 5));
        style->AddChild(Glyph(image, 9, 4, 0));
        for (uint16_t code = 32; code <= 126; ++code)
            style->AddChild(Glyph(image, code, 4 + code % 5, 3 + code % 5));
        for (uint16_t code : {uint16_t(0xE000), uint16_t(0xE001)}) {
            UIFontCharacter* glyph = Glyph(image, code, 12, 12);
            glyph->SetName(code == 0xE000 ? "Star" : "Skull");
            style->AddChild(glyph);
        }
        shadow->SetOffset({1, 1});
        shadow->SetRenderShadow(true);
        style->SetShadowStyle(shadow);
    }
    ~Font()
    {
        style->Detach(nullptr);
        shadow->Detach(nullptr);
        image->Detach(nullptr);
    }
    AcceptingCanvas* image;
    UITextStyle* style;
    UIShadowStyle* shadow;
};

void CheckShape(const UITextLines& lines, size_t length)
{
    const size_t entries = lines.starts.size();
    if (entries == 0)
        return;
    // One entry per line and the closing one; the first line starts the text.
    if (lines.widths.size() != entries || lines.colors.size() != entries ||
        (entries > 1 && lines.starts.front() != 0) || size_t(lines.starts.back()) != length)
        __builtin_trap();
    for (size_t i = 1; i < entries; ++i)
        if (lines.starts[i] < lines.starts[i - 1])
            __builtin_trap();
    for (const UIString& color : lines.colors)
        if (color.size() > 7)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Font font;
    if (size < 4)
        return 0;
    const int32_t wrapWidth = int32_t((data[0] | data[1] << 8) % 1024);
    const int alignment = data[2] % 3;
    const uint8_t switches = data[3];
    const int maxLines = switches & 7;
    const bool ellipsis = (switches & 8) != 0;
    const UIShadowStyle* shadow = (switches & 16) ? font.shadow : nullptr;
    const bool escapes = (switches & 32) == 0;
    const bool lastByAdvance = (switches & 64) != 0;
    UIString text;
    for (size_t i = 4; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    int32_t width = 0;
    int32_t height = 0;
    font.style->MeasureLine(text, width, height, lastByAdvance, escapes);

    UITextLines lines;
    font.style->LayoutText(text, wrapWidth, width, height, &lines, escapes);
    CheckShape(lines, text.size());

    AcceptingCanvas canvas;
    font.style->RenderText(alignment, text, canvas, {3, 5}, shadow,
                           wrapWidth > 0 ? std::optional<int32_t>(wrapWidth) : std::nullopt, maxLines,
                           ellipsis);
    font.style->RenderLines(alignment, text, lines, canvas, {0, 0}, wrapWidth, shadow, maxLines, ellipsis);
    if (canvas.GetStateDepth() != 0)
        __builtin_trap();
    return 0;
}
