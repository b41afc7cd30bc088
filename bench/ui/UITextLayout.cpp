// Cost of laying out and drawing a 2,000-character text (words, line breaks and colour escapes) with a text
// style, against a canvas that only counts its quads.
#include "ui/core/UICanvas.h"
#include "ui/widgets/UITextStyle.h"

#include <benchmark/benchmark.h>

namespace {

// Accepts every quad; the cost measured is the text style's and the canvas's clipping, not a device's.
class CountingCanvas : public UICanvas {
public:
    CountingCanvas() : UICanvas({800, 600}) { ClipIntersect(0, 0, 800, 600); }
    UIBaseObject* NewInstance() const override { return nullptr; }
    bool DrawQuad(UICanvas*, const UIQuadPoints&, const UIQuadPoints&) override
    {
        ++quads;
        return true;
    }
    int64_t quads = 0;
};

// Printable ASCII glyphs of advance 7 and width 6 on a line height of 12, all cut from one image.
UITextStyle* MakeFont(UICanvas* image)
{
    auto* style = new UITextStyle;
    style->Attach(nullptr);
    style->SetLeading(12);
    for (uint16_t code = 32; code <= 126; ++code) {
        auto* glyph = new UIFontCharacter;
        glyph->SetCode(code);
        glyph->SetAdvance(7);
        glyph->SetSourceRect({(code % 16) * 8, (code / 16) * 12, (code % 16) * 8 + 6, (code / 16) * 12 + 12});
        glyph->SetSourceImage(image);
        style->AddChild(glyph);
    }
    return style;
}

// About 2,000 characters: sentences of short and long words, a paragraph break now and then, and a colour
// change every few sentences.
UIString MakeText()
{
    const char16_t* words[] = {u"the",           u"squad",  u"moved",   u"north,", u"past",
                               u"relay-station", u"seven;", u"shields", u"held",   u"and",
                               u"the",           u"uplink", u"came",    u"online."};
    UIString text;
    int word = 0;
    while (text.size() < 2000) {
        if (word % 40 == 0)
            text += u"\\#FFC040";
        else if (word % 40 == 20)
            text += u"\\#FFFFFF";
        text += words[word % 14];
        text += word % 57 == 56 ? u"\n" : u" ";
        ++word;
    }
    text.resize(2000);
    return text;
}

struct Fixture {
    Fixture() : image(new CountingCanvas), font(MakeFont(image)), text(MakeText()) {}
    ~Fixture() { font->Detach(nullptr); }
    CountingCanvas* image;
    UITextStyle* font;
    UIString text;
};

} // namespace

static void BM_LayoutText2000(benchmark::State& state)
{
    Fixture fixture;
    UITextLines lines;
    int32_t widest = 0;
    int32_t height = 0;
    for (auto _ : state) {
        fixture.font->LayoutText(fixture.text, 400, widest, height, &lines);
        benchmark::DoNotOptimize(lines.starts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.text.size()));
    state.counters["lines"] = static_cast<double>(lines.GetLineCount());
}
BENCHMARK(BM_LayoutText2000);

static void BM_RenderText2000(benchmark::State& state)
{
    Fixture fixture;
    CountingCanvas canvas;
    for (auto _ : state)
        fixture.font->RenderText(TextAlignmentLeft, fixture.text, canvas, {0, 0}, nullptr, 400);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.text.size()));
    state.counters["quads/iter"] =
        benchmark::Counter(static_cast<double>(canvas.quads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderText2000);

// Drawing a cached layout, as text widgets do every frame.
static void BM_RenderLines2000(benchmark::State& state)
{
    Fixture fixture;
    CountingCanvas canvas;
    UITextLines lines;
    int32_t widest = 0;
    int32_t height = 0;
    fixture.font->LayoutText(fixture.text, 400, widest, height, &lines);
    for (auto _ : state)
        fixture.font->RenderLines(TextAlignmentLeft, fixture.text, lines, canvas, {0, 0}, 400);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.text.size()));
}
BENCHMARK(BM_RenderLines2000);
