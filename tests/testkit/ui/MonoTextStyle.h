// A synthetic monospace font for text tests: every printable ASCII glyph alike, plus one named icon.
#pragma once

#include "testkit/ui/RecordingCanvas.h"
#include "ui/widgets/UITextStyle.h"

#include <string>
#include <vector>

namespace testkit {

struct MonoFontMetrics {
    int32_t advance = 10;
    int32_t width = 8;
    int32_t leading = 12;
    // The named icon at IconCode: its object name, advance and width.
    const char* iconName = "Rifle";
    int32_t iconAdvance = 16;
    int32_t iconWidth = 14;
};

inline constexpr uint16_t MonoIconCode = 0xE000;

// A new text style (reference count 0) with glyphs for codes 32 to 126 and the icon, cut from one image
// named "mono" (16 glyphs per row, cells of advance x leading; the icon after the last row). There is no
// glyph for code 0, so characters without a glyph are skipped.
UITextStyle* MakeMonoTextStyle(const MonoFontMetrics& metrics = {});

// A glyph cell drawn from the "mono" image, read back from a recorded quad: which code its texture
// coordinates point at, the top-left corner in device pixels and the colour it was drawn in.
struct MonoGlyph {
    uint16_t code = 0;
    UIPoint at;
    UIColor color;
};

// The quads of the recording drawn from the mono image, in order.
std::vector<MonoGlyph> DrawnMonoGlyphs(const RecordingCanvas& canvas, const MonoFontMetrics& metrics = {});
// Their characters as text ('@' for the icon).
std::string DrawnMonoText(const RecordingCanvas& canvas, const MonoFontMetrics& metrics = {});

} // namespace testkit
