// Static text: properties and localisation, the lazy layout, alignment and tint, line limits, and removing
// leading lines.
#include "ui/core/UIText.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

using testkit::DrawnMonoGlyphs;
using testkit::DrawnMonoText;
using testkit::MonoGlyph;

namespace {

using testkit::Read;

// Tests a single text widget of 100 by 50 with a fixed-width font whose characters advance by 10
// and whose lines are 12 high, so expected sizes can be worked out by counting characters.
// Changing the text, width or margin only marks the layout as outdated; asking for an extent or
// rendering brings it up to date. Drawing goes to a recording canvas, from which the tests read
// back glyphs, positions and colours. The fixture owns a reference on the font and takes the font
// off the widget before giving that reference up.
class UITextTest : public ::testing::Test {
protected:
    UITextTest()
    {
        mono->Attach(nullptr);
        text.SetFont(mono);
        text.SetSize({100, 50});
    }
    ~UITextTest() override
    {
        text.SetFont(nullptr);
        mono->Detach(nullptr);
    }

    testkit::FreshUIManager fresh;
    testkit::RecordingCanvas canvas;
    UITextStyle* mono = testkit::MakeMonoTextStyle();
    UIText text;
};

} // namespace

TEST_F(UITextTest, PropertiesReadBackAndRefuseBadValues)
{
    UIText widget;
    const std::pair<const char*, const char*> defaults[] = {
        {"Text", ""},
        {"LocalText", ""},
        {"Margin", "0,0,0,0"},
        {"MaxLines", "-1"},
        {"Font", "<none>"},
        {"ShadowStyle", "<none>"},
        {"TextAlignment", "Left"},
        {"TextAlignmentVertical", "Top"},
        {"TextColor", "#FFFFFF"},
        {"TruncateElipsis", "true"},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(Read(widget, name), value) << name;

    // The rows run in order on one widget and build on each other: the refused "middle" must read
    // back the "Right" set just before. Single letters work as short forms, a margin needs all
    // four numbers, and "no" does not count as a bool.
    const std::tuple<const char*, std::u16string_view, bool, const char*> sets[] = {
        {"TextAlignment", u"r", true, "Right"},
        {"TextAlignment", u"middle", false, "Right"},
        {"TextAlignmentVertical", u"b", true, "Bottom"},
        {"MaxLines", u"two", false, "-1"},
        {"Margin", u"1,2", false, "0,0,0,0"},
        {"Margin", u"1,2,3,4", true, "1,2,3,4"},
        {"TextColor", u"red", false, "#FFFFFF"},
        {"TruncateElipsis", u"no", false, "true"},
    };
    for (const auto& [name, value, accepted, readBack] : sets) {
        EXPECT_EQ(widget.SetProperty(name, UIString(value)), accepted) << name;
        EXPECT_EQ(Read(widget, name), readBack) << name;
    }
    EXPECT_FALSE(widget.CanFocus());
}

TEST_F(UITextTest, FontReferenceWaitsForLink)
{
    UIPage root;
    auto* widget = new UIText;
    root.AddChild(widget);
    // Accepted before any such style exists. The name is kept as written until Link finds the
    // style, and then reads back as its absolute path.
    EXPECT_TRUE(widget->SetProperty("Font", u"Mono"));
    EXPECT_EQ(widget->GetFont(), nullptr);
    EXPECT_EQ(Read(*widget, "Font"), "Mono");
    root.AddChild(testkit::MakeMonoTextStyle());
    widget->Link();
    EXPECT_EQ(widget->GetFont()->GetLeading(), 12);
    EXPECT_EQ(Read(*widget, "Font"), "/Mono");
}

TEST_F(UITextTest, SourceTextIsLocalisedUnlessLocked)
{
    testkit::FakeStringFactory strings;
    strings.strings["greet"] = u"Hello";
    UIManager::Instance().AddLocalizedStringFactory(&strings);

    // The source keeps the key and only the displayed text is translated. A key that no factory
    // knows is shown in brackets.
    EXPECT_TRUE(text.SetProperty("Text", u"@greet"));
    EXPECT_EQ(Read(text, "Text"), "@greet");
    EXPECT_EQ(Read(text, "LocalText"), "Hello");
    text.SetText(u"@nope");
    EXPECT_EQ(text.GetLocalText(), u"[@nope]");

    // Only a displayed text: a reset localises the empty source over it.
    text.SetText(u"");
    text.SetLocalText(u"typed");
    text.ResetLocalizedStrings();
    EXPECT_EQ(text.GetLocalText(), u"");

    text.SetText(u"@greet");
    // Locking empties the source text, and later writes to it are accepted but have no effect. The
    // displayed text is then set directly and, unlike above, survives a reset.
    text.SetTextLocked(true);
    EXPECT_EQ(text.GetText(), u"");
    EXPECT_TRUE(text.SetProperty("Text", u"other"));
    EXPECT_EQ(text.GetText(), u"");
    text.SetLocalText(u"cell");
    text.ResetLocalizedStrings();
    EXPECT_EQ(text.GetLocalText(), u"cell");
}

TEST_F(UITextTest, LayoutIsLazyAndRedoneOnlyForWhatChangesIt)
{
    text.SetLocalText(u"abcd efgh");
    EXPECT_TRUE(text.IsLayoutDirty());
    // Nine characters of 10 on one line of 12. The query itself performs the pending layout.
    EXPECT_EQ(text.GetTextExtent(), (UIPoint{90, 12}));
    EXPECT_FALSE(text.IsLayoutDirty());
    EXPECT_EQ(text.GetScrollExtent(), (UIPoint{100, 50})); // never smaller than the widget

    // None of these three moves a line break: colour, line limit and alignment are applied when
    // drawing.
    text.SetTextColor(UIColor::red);
    text.SetMaxLines(1);
    text.SetTextAlignment(TextAlignmentRight);
    EXPECT_FALSE(text.IsLayoutDirty());

    // A margin at run time re-wraps the text at the next draw.
    ASSERT_TRUE(text.SetProperty("Margin", u"0,0,50,0"));
    EXPECT_TRUE(text.IsLayoutDirty());
    text.Render(canvas);
    EXPECT_FALSE(text.IsLayoutDirty());
    // The right margin leaves 100 - 50 = 50, or five characters, so the text wraps after "abcd ".
    // The last entry is not a line but the end of the text, 9.
    EXPECT_EQ(text.GetLines().starts, (std::vector<int32_t>{0, 5, 9}));

    text.SetWidth(200);
    EXPECT_TRUE(text.IsLayoutDirty());

    UIText noFont;
    noFont.SetLocalText(u"abc");
    noFont.Render(canvas);
    // Without a font there is nothing to measure with, so even a draw leaves the layout pending,
    // and the line step falls back to 1 by 1.
    EXPECT_TRUE(noFont.IsLayoutDirty());
    UIPoint page;
    UIPoint line;
    noFont.GetScrollSizes(page, line);
    EXPECT_EQ(line, (UIPoint{1, 1}));
    text.GetScrollSizes(page, line);
    EXPECT_EQ(line, (UIPoint{1, 12}));
    EXPECT_EQ(page, (UIPoint{200, 50}));
}

TEST_F(UITextTest, VerticalAlignmentUsesTheScrollExtentAndTheMargins)
{
    UITextStyle* tall = testkit::MakeMonoTextStyle({10, 8, 20});
    // Replaces the fixture's font, which stays alive through the fixture's own reference.
    text.SetFont(tall);
    text.SetMargin({5, 5, 5, 5});
    text.SetLocalText(u"ab");
    // The top position is the margin of 5, and the middle lies halfway between top and bottom: (5
    // + 35) / 2 = 20.
    const std::pair<int, int32_t> cases[] = {
        {TextAlignmentTop, 5}, {TextAlignmentBottom, 35}, {TextAlignmentMiddle, 20}};
    for (const auto& [alignment, y] : cases) {
        // The canvas collects glyphs over several draws; without clearing, the count of 2 would
        // only hold in the first round.
        canvas.Clear();
        text.SetTextAlignmentVertical(alignment);
        text.Render(canvas);
        const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas, {10, 8, 20});
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].at, (UIPoint{5, y})) << alignment;
    }
}

TEST_F(UITextTest, TextColourTintsTheCanvasColourAndIsRestored)
{
    text.SetLocalText(u"a");
    // The alpha of 10 has no effect on the result: the glyph below comes out with the canvas's
    // 255.
    text.SetTextColor({128, 255, 0, 10});
    canvas.GetState().colorR = 200;
    text.Render(canvas);
    const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].color, (UIColor{100, 255, 0, 255})); // round(128 x 200 / 255) = 100
    EXPECT_EQ(canvas.GetState().colorR, 200);
    EXPECT_EQ(canvas.GetState().colorB, 255);
}

TEST_F(UITextTest, MaxLinesWithEllipsisRunsTheLastRowOn)
{
    text.SetWidth(50);
    text.SetLocalText(u"abcd efgh ijkl mnop");
    text.SetMaxLines(2);
    text.Render(canvas);
    // A row holds five characters, so the text needs four rows and two are drawn. The dots follow
    // the whole second row, although "efgh..." is 70 wide and the widget only 50. Blanks do not
    // appear in the recorded text.
    EXPECT_EQ(DrawnMonoText(canvas), "abcdefgh...");

    canvas.Clear();
    text.SetTruncateElipsis(false);
    text.Render(canvas);
    EXPECT_EQ(DrawnMonoText(canvas), "abcdefgh");
}

TEST_F(UITextTest, RemoveLinesKeepsColoursAlignedWithTheRemainingLines)
{
    text.SetSize({100, 24});
    text.SetLocalText(u"\\#FF0000one\n\\#00FF00two\nthree\n");
    ASSERT_EQ(text.GetLastLineIndex(), 2);
    text.ScrollToBottom();
    // Three lines are 36 high and 24 of that is visible, which leaves 12 to scroll. The final line
    // feed does not open a fourth line.
    ASSERT_EQ(text.GetScrollLocation().y, 12);

    text.RemoveLines(text.GetLastLineIndex() - 1);
    EXPECT_EQ(text.GetLocalText(), u"\\#00FF00two\nthree\n");
    // The stored layout is cut and shifted instead of being redone, so starts, colours, extent and
    // scroll position all have to be corrected together.
    EXPECT_FALSE(text.IsLayoutDirty());
    // The colour code takes 8 characters, "two" 3 and the line feed 1, so "three" starts at 12 and
    // the text ends at 18.
    EXPECT_EQ(text.GetLines().starts, (std::vector<int32_t>{0, 12, 18}));
    // Each entry is the colour in force where the line begins. The first is still the red of the
    // removed line, until the line's own code switches to green.
    EXPECT_EQ(text.GetLines().colors, (std::vector<std::u16string>{u"#FF0000", u"#00FF00", u""}));
    EXPECT_EQ(text.GetTextExtent().y, 24);
    EXPECT_EQ(text.GetScrollLocation().y, 0);

    text.Render(canvas);
    const std::vector<MonoGlyph> glyphs = DrawnMonoGlyphs(canvas);
    ASSERT_EQ(DrawnMonoText(canvas), "twothree");
    // "three" has no code of its own and takes its green from the line before.
    for (const MonoGlyph& glyph : glyphs)
        EXPECT_EQ(glyph.color, UIColor::green);

    // More than the two lines left; this simply empties the widget.
    text.RemoveLines(5);
    EXPECT_EQ(text.GetLocalText(), u"");
    EXPECT_EQ(text.GetTextExtent(), (UIPoint{0, 0}));
    EXPECT_EQ(text.GetLastLineIndex(), 0);
}

TEST_F(UITextTest, LastLineIndexAndSizeToText)
{
    // An empty text and a single line both give 0, so the index can't tell them apart.
    EXPECT_EQ(text.GetLastLineIndex(), 0);
    text.SetLocalText(u"one line");
    EXPECT_EQ(text.GetLastLineIndex(), 0);

    text.SetLocalText(u"abc\nde");
    text.SetMargin({1, 2, 3, 4});
    text.SizeToText();
    // Width: "abc" takes 30, the side margins 1 + 3, and one more pixel is added, making 35.
    // Height: two lines take 24 and the margins 2 + 4, making 30.
    EXPECT_EQ(text.GetSize(), (UIPoint{35, 30}));
}
