// Drawing text with a text style: escapes and colours, tabs, scrolling, line limits and the ellipsis,
// alignment, and the shadow pass.
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/widgets/UITextStyle.h"

#include <gtest/gtest.h>

using testkit::DrawnMonoGlyphs;
using testkit::DrawnMonoText;
using testkit::MonoGlyph;
using testkit::RecordedCall;

namespace {

// The fixture holds one reference to the style, taken in the constructor and given back in the
// destructor body, before the members go. The manager is declared first, so it exists before the
// style is made and outlasts it.
class UITextStyleRender : public ::testing::Test {
protected:
    UITextStyleRender() { mono->Attach(nullptr); }
    ~UITextStyleRender() override { mono->Detach(nullptr); }

    std::vector<int32_t> Xs() const
    {
        std::vector<int32_t> xs;
        for (const MonoGlyph& glyph : DrawnMonoGlyphs(canvas))
            xs.push_back(glyph.at.x);
        return xs;
    }

    testkit::FreshUIManager fresh;
    testkit::RecordingCanvas canvas;
    UITextStyle* mono = testkit::MakeMonoTextStyle();
};

} // namespace

TEST_F(UITextStyleRender, EscapesAndColourCodes)
{
    struct Case {
        std::u16string_view text;
        std::string drawn;
        UIColor lastColor;
    };
    // Each backslash is doubled in the source, so the first text holds two and draws one. GGGGGG
    // is not hex, yet it is swallowed like a colour and gives black. An unknown escape loses its
    // backslash and keeps its character.
    const Case cases[] = {
        {u"a\\\\b", "a\\b", UIColor::white},
        {u"x\\#FF0000red", "xred", UIColor::red},
        {u"\\#GGGGGGab", "ab", UIColor::black},
        {u"a\\qb", "aqb", UIColor::white},
        {u"ab\\", "ab", UIColor::white},
        {u"a\\#FF0", "a", UIColor::white}, // a cut-off code at the very end is read as far as the text goes
        {u"a b", "ab", UIColor::white},    // spaces advance but are not drawn
    };
    for (const Case& c : cases) {
        canvas.Clear();
        mono->RenderText(TextAlignmentLeft, c.text, canvas, {0, 0});
        const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
        EXPECT_EQ(DrawnMonoText(canvas), c.drawn) << c.drawn;
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.back().color, c.lastColor) << c.drawn;
        // A leaked red would pass here, as its red part is 255 too; the green check below catches
        // it.
        EXPECT_EQ(canvas.GetState().colorR, 255) << "restored after drawing";
        EXPECT_EQ(canvas.GetState().colorG, 255);
    }
    canvas.Clear();
    mono->RenderText(TextAlignmentLeft, u"x\\#FF0000red", canvas, {0, 0});
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 10, 20, 30}));
    EXPECT_EQ(DrawnMonoGlyphs(canvas).front().color, UIColor::white);
}

TEST_F(UITextStyleRender, TabMovesThePenToTheNextStop)
{
    bool escape = false;
    // Stops lie at multiples of 70 counted from x 0, not from the start of the line: the pen goes
    // from 75 to 140, not to 145. The result is the pen after b, 140 + 10.
    const int32_t end = mono->RenderLine(TextAlignmentLeft, u"\tb", 0, 2, 0, canvas, {75, 0}, 500, escape);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{140}));
    EXPECT_EQ(end, 150);
}

TEST_F(UITextStyleRender, ColourCarriesToALaterLineAlsoWhenOnlyThatLineIsVisible)
{
    const std::u16string_view text = u"\\#FF0000ab\ncd\nef";
    mono->RenderText(TextAlignmentLeft, text, canvas, {0, 0});
    EXPECT_EQ(DrawnMonoText(canvas), "abcdef");
    for (const MonoGlyph& glyph : DrawnMonoGlyphs(canvas))
        EXPECT_EQ(glyph.color, UIColor::red);

    canvas.Clear();
    canvas.PushState();
    // The arguments are edges, not a size: with rows 12 high, y 12 to 24 leaves just the second.
    // The colour code sits in the first row, which is not drawn but must still be read.
    ASSERT_TRUE(canvas.ClipIntersect(0, 12, 800, 24));
    mono->RenderText(TextAlignmentLeft, text, canvas, {0, 0});
    canvas.PopState();
    const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
    ASSERT_EQ(DrawnMonoText(canvas), "cd");
    EXPECT_EQ(glyphs[0].at, (UIPoint{0, 12}));
    EXPECT_EQ(glyphs[0].color, UIColor::red);
}

TEST_F(UITextStyleRender, MaxLinesAndEllipsis)
{
    struct Case {
        const char* name;
        std::u16string_view text;
        std::optional<int32_t> width;
        int maxLines;
        bool ellipsis;
        std::string drawn;
    };
    // A maxLines of 0 means no limit. A row that ends at a newline gets no dots even when text is
    // left out, as in the second case. In the fourth, the second row holds b to f, five glyphs of
    // 10 in a width of 50.
    const Case cases[] = {
        // The last allowed row runs on with the rest of the text and ends in dots where it stops fitting.
        {"row continues", u"abcde fgh ij", 50, 1, true, "abcde..."},
        {"newline first", u"ab\ncd", 0, 1, true, "ab"},
        {"two of four", u"a\nb\nc\nd", 0, 2, false, "ab"},
        {"second row", u"a\nbcdefgh", 50, 2, true, "abcdef..."},
        {"no limit", u"a\nb\nc", 0, 0, true, "abc"},
    };
    for (const Case& c : cases) {
        canvas.Clear();
        // A width of 0 in the table is passed as no width at all.
        mono->RenderText(TextAlignmentLeft, c.text, canvas, {0, 0}, nullptr,
                         c.width && *c.width > 0 ? c.width : std::nullopt, c.maxLines, c.ellipsis);
        EXPECT_EQ(DrawnMonoText(canvas), c.drawn) << c.name;
    }
    // Dots of the first case sit at the pen after "abcde".
    canvas.Clear();
    mono->RenderText(TextAlignmentLeft, u"abcde fgh ij", canvas, {0, 0}, nullptr, 50, 1, true);
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70}));
}

TEST_F(UITextStyleRender, EllipsisLeavesRoomForTheDotsWhenTheLineIsWiderThanTheSpace)
{
    canvas.PushState();
    // With no width given, the right edge of the clip serves as the limit.
    canvas.ClipIntersect(0, 0, 50, 600);
    mono->RenderText(TextAlignmentLeft, u"abcdefghij", canvas, {0, 0}, nullptr, std::nullopt, 1, true);
    canvas.PopState();
    // Limit 50 - 3 x 8: "c" would end at 28.
    EXPECT_EQ(DrawnMonoText(canvas), "ab...");
    // The last dot starts at 40 and is 8 wide, so it ends at 48, inside the clip.
    EXPECT_EQ(Xs(), (std::vector<int32_t>{0, 10, 20, 30, 40}));
}

TEST_F(UITextStyleRender, Alignment)
{
    struct Case {
        int alignment;
        int32_t lineWidth;
        int32_t firstX;
    };
    // The free space is 50 less the line width: centred (50 - 20) / 2 = 15, right 50 - 20 = 30. A
    // line of 100 leaves -50, which right alignment uses as it is and centring ignores.
    const Case cases[] = {
        {TextAlignmentLeft, 20, 0},     {TextAlignmentCenter, 20, 15}, {TextAlignmentRight, 20, 30},
        {TextAlignmentCenter, 100, 0},  // wider than the space: stays at the position
        {TextAlignmentRight, 100, -50}, // moves left of the position
        {TextAlignmentRight, 0, 0},     // no width: no alignment
    };
    for (const Case& c : cases) {
        canvas.Clear();
        bool escape = false;
        // The line width is taken as given, not measured, so the same two glyphs can stand for a
        // line of 100.
        mono->RenderLine(c.alignment, u"ab", 0, 2, c.lineWidth, canvas, {0, 0}, 50, escape);
        ASSERT_FALSE(Xs().empty());
        EXPECT_EQ(Xs().front(), c.firstX) << c.alignment << " " << c.lineWidth;
    }
}

TEST_F(UITextStyleRender, ShadowPassComesFirstThenFlushesAndRestores)
{
    auto* shadow = new UIShadowStyle;
    shadow->SetColor(UIColor::blue);
    shadow->SetOffset({2, 3});
    shadow->SetOpacity(0.5f);
    mono->SetShadowStyle(shadow);

    canvas.SetOpacity(0.8f);
    mono->RenderText(TextAlignmentLeft, u"a\\#FF0000b", canvas, {0, 0});
    const std::vector<std::string> transcript = canvas.Transcript();
    // Two shadow glyphs, the flush, then two text glyphs.
    ASSERT_EQ(transcript.size(), 5u);
    EXPECT_EQ(transcript[2], "Flush");
    const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
    ASSERT_EQ(glyphs.size(), 4u);
    // Shadow: offset, shadow colour (the text's colour code does not apply), alpha of 0.4.
    EXPECT_EQ(glyphs[0].at, (UIPoint{2, 3}));
    EXPECT_EQ(glyphs[1].at, (UIPoint{12, 3}));
    // Opacities multiply: 0.5 x 0.8 = 0.4, and 0.4 x 255 = 102. The text has the canvas's 0.8
    // alone, which gives 204.
    EXPECT_EQ(glyphs[1].color, (UIColor{0, 0, 255, 102}));
    // Text: no offset, canvas colour and alpha.
    EXPECT_EQ(glyphs[2].at, (UIPoint{0, 0}));
    EXPECT_EQ(glyphs[2].color, (UIColor{255, 255, 255, 204}));
    EXPECT_EQ(glyphs[3].color, (UIColor{255, 0, 0, 204}));
    EXPECT_EQ(canvas.GetState().colorA, 204);
    EXPECT_FLOAT_EQ(canvas.GetState().opacity, 0.8f);

    // A given shadow replaces the style's; one switched off draws nothing, whatever its opacity.
    UIShadowStyle off;
    off.SetRenderShadow(false);
    canvas.Clear();
    // The style still holds its blue shadow at opacity 0.5, so a flush or four glyphs would mean
    // the argument was ignored.
    mono->RenderText(TextAlignmentLeft, u"ab", canvas, {0, 0}, &off);
    EXPECT_EQ(canvas.CallsOf(RecordedCall::Flush).size(), 0u);
    EXPECT_EQ(DrawnMonoGlyphs(canvas).size(), 2u);

    // With no shadow passed the style's own counts again; at opacity 0 the whole pass is left out,
    // flush included.
    shadow->SetOpacity(0.0f);
    canvas.Clear();
    mono->RenderText(TextAlignmentLeft, u"ab", canvas, {0, 0});
    EXPECT_EQ(canvas.CallsOf(RecordedCall::Flush).size(), 0u);
}

TEST_F(UITextStyleRender, NothingIsDrawnForEmptyTextOrWithoutLeading)
{
    mono->RenderText(TextAlignmentLeft, u"", canvas, {0, 0});
    EXPECT_TRUE(canvas.Calls().empty());
    // Rows move down by the leading, so zero or less would stack them or run them upwards. The
    // canvas needs no Clear in between, as each step must leave it without calls.
    mono->SetLeading(0);
    mono->RenderText(TextAlignmentLeft, u"ab\ncd", canvas, {0, 0});
    EXPECT_TRUE(canvas.Calls().empty());
    mono->SetLeading(-12);
    mono->RenderText(TextAlignmentLeft, u"ab\ncd", canvas, {0, 0});
    EXPECT_TRUE(canvas.Calls().empty());
}
