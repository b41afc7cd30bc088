// The synthetic monospace font.
#include "testkit/ui/MonoTextStyle.h"

#include "testkit/ui/FakeTextureCanvas.h"

#include <cmath>

namespace testkit {

namespace {

// Lays out a fake font on one image and, in reverse, works out from recorded quads which
// characters were drawn. MakeMonoTextStyle places the glyph cells; DrawnMonoGlyphs turns texture
// coordinates back into cells and codes, and DrawnMonoText joins those into a string. Both
// directions share this row count and need the same metrics, or the codes come out wrong.
constexpr int32_t kRows = (126 - 32) / 16 + 1;

} // namespace

UITextStyle* MakeMonoTextStyle(const MonoFontMetrics& metrics)
{
    auto* style = new UITextStyle;
    style->SetName("Mono");
    style->SetLeading(metrics.leading);
    const int32_t rows = kRows;
    // Codes 32 to 126 fill 94 / 16 + 1 = 6 rows, and one more row holds the icon; the default
    // metrics give an image of 160 x 84.
    auto* image = new FakeTextureCanvas("mono", 16 * metrics.advance, (rows + 1) * metrics.leading);
    const auto addGlyph = [&](uint16_t code, const UIRect& rect, int32_t advance, const char* name) {
        auto* glyph = new UIFontCharacter;
        glyph->SetName(name);
        glyph->SetCode(code);
        glyph->SetAdvance(advance);
        glyph->SetSourceRect(rect);
        glyph->SetSourceImage(image);
        style->AddChild(glyph);
    };
    // With the default metrics 'A' (65) has index 33, so column 1 and row 2, and its rectangle is
    // (10,24) to (18,36).
    for (uint16_t code = 32; code <= 126; ++code) {
        const int32_t x = (code - 32) % 16 * metrics.advance;
        const int32_t y = (code - 32) / 16 * metrics.leading;
        const char name[2] = {static_cast<char>(code), '\0'};
        addGlyph(code, {x, y, x + metrics.width, y + metrics.leading}, metrics.advance, name);
    }
    addGlyph(MonoIconCode, {0, rows * metrics.leading, metrics.iconWidth, (rows + 1) * metrics.leading},
             metrics.iconAdvance, metrics.iconName);
    return style;
}

std::vector<MonoGlyph> DrawnMonoGlyphs(const RecordingCanvas& canvas, const MonoFontMetrics& metrics)
{
    std::vector<MonoGlyph> glyphs;
    const float width = static_cast<float>(16 * metrics.advance);
    const float height = static_cast<float>((kRows + 1) * metrics.leading);
    for (const RecordedCall& call : canvas.CallsOf(RecordedCall::Quad)) {
        if (call.image == nullptr || call.image->GetName() != "mono")
            continue;
        // Texture coordinates are fractions of the image, so they are scaled to pixels and divided
        // by the cell size. For 'A', 10/160 gives column 1 and 24/84 gives row 2, hence 32 + 2 *
        // 16 + 1 = 65. Rounding absorbs float error that truncation would turn into the cell
        // before.
        const int column = static_cast<int>(std::lround(call.texCoords[0].x * width / metrics.advance));
        const int row = static_cast<int>(std::lround(call.texCoords[0].y * height / metrics.leading));
        MonoGlyph glyph;
        glyph.code = row >= kRows ? MonoIconCode : static_cast<uint16_t>(32 + row * 16 + column);
        glyph.at = {static_cast<int32_t>(std::lround(call.corners[0].x)),
                    static_cast<int32_t>(std::lround(call.corners[0].y))};
        glyph.color = call.color;
        glyphs.push_back(glyph);
    }
    return glyphs;
}

std::string DrawnMonoText(const RecordingCanvas& canvas, const MonoFontMetrics& metrics)
{
    std::string text;
    for (const MonoGlyph& glyph : DrawnMonoGlyphs(canvas, metrics))
        text += glyph.code == MonoIconCode ? '@' : static_cast<char>(glyph.code);
    return text;
}

} // namespace testkit
