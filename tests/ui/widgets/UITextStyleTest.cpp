// Text styles: glyph filing and lookup, glyph and style properties, the alignment names, measuring and
// line breaking.
#include "ui/widgets/UITextStyle.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

using testkit::Read;

std::string Narrow(const UIString& text)
{
    return UIWideToNarrow(text);
}

// The glyph comes back with a reference count of 0. A style that files it becomes its holder; a
// test that looks at it after removal has to attach it first.
UIFontCharacter* Glyph(const char* name, int code, int advance = 10)
{
    auto* glyph = new UIFontCharacter;
    glyph->SetName(name);
    glyph->SetCode(static_cast<uint16_t>(code));
    glyph->SetAdvance(advance);
    return glyph;
}

// As the style is attached here, tests may add glyphs to it freely: it is made anew for each test,
// after the manager it is declared behind.
class UITextStyleTest : public ::testing::Test {
protected:
    UITextStyleTest() { mono->Attach(nullptr); }
    ~UITextStyleTest() override { mono->Detach(nullptr); }

    testkit::FreshUIManager fresh;
    UITextStyle* mono = testkit::MakeMonoTextStyle();
};

} // namespace

TEST_F(UITextStyleTest, NamedIconsAreFiledByCodeAndByLowerCaseName)
{
    UITextStyle style;
    UIFontCharacter* rifle = Glyph("Rifle", 0xE001);
    // Our own reference keeps the glyph readable after RemoveChild has given back those of both
    // maps.
    rifle->Attach(nullptr);
    ASSERT_TRUE(style.AddChild(rifle));
    EXPECT_EQ(rifle->GetReferenceCount(), 3); // ours, the code map's, the name map's
    EXPECT_EQ(rifle->GetParent(), &style);
    EXPECT_EQ(style.FindGlyphByName("rifle"), rifle);
    EXPECT_EQ(style.FindGlyphByName("RIFLE"), rifle);
    EXPECT_EQ(style.GetGlyph(0xE001), rifle);
    EXPECT_EQ(style.GetChild("RiFlE"), rifle);
    // Filed in two maps, but counted as one child.
    EXPECT_EQ(style.GetChildCount(), 1);

    ASSERT_TRUE(style.RemoveChild(rifle));
    EXPECT_EQ(rifle->GetReferenceCount(), 1);
    EXPECT_EQ(rifle->GetParent(), nullptr);
    EXPECT_EQ(style.FindGlyphByName("rifle"), nullptr);
    EXPECT_EQ(style.GetGlyph(0xE001), nullptr);
    // A glyph that is no longer filed is refused, and its count is not lowered a second time.
    EXPECT_FALSE(style.RemoveChild(rifle));
    rifle->Detach(nullptr);
}

TEST_F(UITextStyleTest, FilingReplacesByCodeRefusesStrangersAndFallsBackToCodeZero)
{
    UITextStyle style;
    UINamespace stranger;
    // A style takes glyphs as children; another kind of object is turned away by the return value.
    EXPECT_FALSE(style.AddChild(&stranger));

    UIFontCharacter* first = Glyph("a1", 'a');
    first->Attach(nullptr);
    UIFontCharacter* second = Glyph("a2", 'a');
    style.AddChild(first);
    style.AddChild(second);
    // The two glyphs share the code but not the name, so the replaced one must leave the name map
    // under "a1" as well as the code map.
    EXPECT_EQ(first->GetReferenceCount(), 1); // replaced: only the test's reference is left
    EXPECT_EQ(style.GetGlyph('a'), second);
    // Removal compares the glyph itself, not just its code; otherwise this call would throw out
    // the second glyph.
    EXPECT_FALSE(style.RemoveChild(first)); // not the glyph filed under 'a'
    EXPECT_EQ(style.GetGlyph('a'), second);

    // Before a glyph with code 0 exists, a failed lookup gives nullptr, so callers have to expect
    // both outcomes.
    EXPECT_EQ(style.GetGlyph('b'), nullptr);
    EXPECT_EQ(style.FindGlyphByName("nothing"), nullptr);
    UIFontCharacter* fallback = Glyph("box", 0);
    style.AddChild(fallback);
    EXPECT_EQ(style.GetGlyph('b'), fallback);
    EXPECT_EQ(style.GetGlyph(0x4000), fallback);
    EXPECT_EQ(style.FindGlyphByName("nothing"), fallback);

    // Children are listed by rising code, 0, 'a', 0x300, not in the order they were added: the
    // fallback came after 'a'.
    style.AddChild(Glyph("high", 0x300));
    UIObjectList children;
    style.GetChildren(children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], fallback);
    EXPECT_EQ(children[1], second);
    EXPECT_EQ(children[2]->GetName(), "high");
    first->Detach(nullptr);
}

TEST_F(UITextStyleTest, CloneCopiesLeadingAndEveryGlyph)
{
    UIBaseObject* copy = mono->Clone();
    ASSERT_NE(copy, nullptr);
    auto* style = static_cast<UITextStyle*>(copy);
    EXPECT_EQ(style->GetLeading(), 12);
    EXPECT_EQ(style->GetChildCount(), 96);
    // The copy has glyphs of its own. Sharing them would let a change to one style show in the
    // other.
    ASSERT_NE(style->FindGlyphByName("rifle"), mono->FindGlyphByName("rifle"));
    EXPECT_EQ(style->FindGlyphByName("rifle")->GetAdvance(), 16);
    // Nobody attached the copy, so it is ended with Destroy and not by giving back a reference.
    copy->Destroy();
}

TEST_F(UITextStyleTest, GlyphPropertiesReadBackAndRefuseBadValues)
{
    testkit::FakeCanvasFactory factory;
    factory.AddImage("font.dds", 256, 256);
    // SourceFile is accepted when an image of that name can be found, so the factory has to be
    // registered before the property is set.
    UIManager::Instance().AddCanvasFactory(&factory);

    UIFontCharacter glyph;
    // Codes are 16 bits wide, so -1 wraps round to 65535 instead of being refused.
    EXPECT_TRUE(glyph.SetProperty("Code", u"-1"));
    EXPECT_EQ(Read(glyph, "Code"), "65535");
    EXPECT_TRUE(glyph.SetProperty("SourceRect", u"10,20,18,32"));
    // The rectangle is given as edges: 18 - 10 = 8 wide and 32 - 20 = 12 high.
    EXPECT_EQ(glyph.GetWidth(), 8);
    EXPECT_EQ(glyph.GetHeight(), 12);
    EXPECT_EQ(Read(glyph, "SourceRect"), "10,20,18,32");
    EXPECT_TRUE(glyph.SetProperty("SourceFile", u"font.dds"));
    EXPECT_EQ(Read(glyph, "SourceFile"), "font.dds");
    // A file that is not found leaves the earlier one in place.
    EXPECT_FALSE(glyph.SetProperty("SourceFile", u"missing.dds"));
    EXPECT_EQ(Read(glyph, "SourceFile"), "font.dds");
    EXPECT_FALSE(glyph.SetProperty("Advance", u"ten"));
    EXPECT_EQ(Read(glyph, "Advance"), "0");
}

TEST_F(UITextStyleTest, ShadowStyleReferenceResolvesWaitsForLinkAndClears)
{
    UINamespace root;
    auto* style = new UITextStyle;
    style->SetName("Font");
    root.AddChild(style);
    // Characters after the number make the whole value invalid; the 12 in front is not used.
    EXPECT_FALSE(style->SetProperty("Leading", u"12px"));
    EXPECT_EQ(style->GetLeading(), 0);

    // A name that matches nothing yet is still accepted. The text is kept and reads back as
    // written until Link finds the object, after which the read gives its path.
    EXPECT_TRUE(style->SetProperty("ShadowStyle", u"Shadow"));
    EXPECT_EQ(style->GetShadowStyle(), nullptr);
    EXPECT_EQ(Read(*style, "ShadowStyle"), "Shadow");
    auto* shadow = new UIShadowStyle;
    shadow->SetName("Shadow");
    root.AddChild(shadow);
    style->Link();
    EXPECT_EQ(style->GetShadowStyle(), shadow);
    EXPECT_EQ(Read(*style, "ShadowStyle"), "/Shadow");
    // Empty text is the way to drop a reference, and it succeeds.
    EXPECT_TRUE(style->SetProperty("ShadowStyle", u""));
    EXPECT_EQ(style->GetShadowStyle(), nullptr);
}

TEST(UITextAlignmentTest, NamesParseByPrefixAndFormatWithTheThirdAsDefault)
{
    struct Case {
        std::u16string_view text;
        int horizontal; // -1: refused
        int vertical;
    };
    // Any beginning of a name will do, in either case, so "c" and "Cent" fit both directions.
    // Empty text is refused although it begins every name, and so is "Lefty", which runs on past
    // one.
    const Case cases[] = {
        {u"Left", 0, -1},  {u"l", 0, -1},      {u"c", 1, 1},    {u"CENTER", 1, 1},
        {u"right", 2, -1}, {u"Top", -1, 0},    {u"b", -1, 2},   {u"Bottom", -1, 2},
        {u"", -1, -1},     {u"Lefty", -1, -1}, {u"Cent", 1, 1}, {u"x", -1, -1},
    };
    for (const Case& c : cases) {
        // 9 is no alignment, so it shows whether a refused text left the variable alone.
        int h = 9;
        int v = 9;
        EXPECT_EQ(UIParseTextAlignment(c.text, h), c.horizontal >= 0) << Narrow(UIString(c.text));
        EXPECT_EQ(h, c.horizontal >= 0 ? c.horizontal : 9);
        EXPECT_EQ(UIParseTextAlignmentVertical(c.text, v), c.vertical >= 0) << Narrow(UIString(c.text));
        EXPECT_EQ(v, c.vertical >= 0 ? c.vertical : 9);
    }
    UIString text;
    UIFormatTextAlignment(text, 1);
    EXPECT_EQ(text, u"Center");
    // Values outside 0 to 2, above or below, are written as the third name.
    UIFormatTextAlignment(text, 7);
    EXPECT_EQ(text, u"Right");
    UIFormatTextAlignmentVertical(text, -1);
    EXPECT_EQ(text, u"Bottom");
}

TEST_F(UITextStyleTest, MeasureLine)
{
    struct Case {
        std::u16string_view text;
        bool lastByAdvance;
        int32_t width;
    };
    // "Last" means the last character of the text, not the last glyph with a width: in "a\n" the a
    // is followed by something and counts its advance of 10, not its width of 8.
    const Case cases[] = {
        {u"ab", false, 18},          // the last glyph counts by its width
        {u"ab", true, 20},           // both by their advance
        {u"", false, 0},             //
        {u"a\tb", false, 78},        // the tab moves 10 to 70 (no glyph for code 9 adds nothing)
        {u"a\\#FF0000b", false, 18}, // a colour code adds nothing
        {u"a\\\\", false, 18},       // two backslashes measure as one glyph
        {u"a\\", false, 10},         // a trailing backslash ends measuring
        {u"a\\qb", false, 28},       // an unknown escape keeps its character
        {u"a\n", false, 10},         // no glyph for the newline: skipped, 'a' is not last
        {u"a\\#FF0", false, 10},     // a cut-off colour code at the end
    };
    for (const Case& c : cases) {
        UIPoint size;
        mono->MeasureLine(c.text, size, c.lastByAdvance);
        EXPECT_EQ(size.x, c.width) << Narrow(UIString(c.text));
        // The height is the leading, also for empty text.
        EXPECT_EQ(size.y, 12);
    }

    // A glyph for code 9 adds its advance after the tab stop.
    UIFontCharacter* tab = Glyph("tab", 9, 5);
    mono->AddChild(tab);
    int32_t width = 0;
    int32_t height = 0;
    // a takes the pen to 10, the tab to 70, its glyph to 75, and b adds its width of 8.
    mono->MeasureLine(u"a\tb", width, height);
    EXPECT_EQ(width, 83);
}

namespace {

// Starts, widths and colours run in parallel, one entry for each line plus a closing one. The
// closing start is the length of the text, so a line reaches from its start to the next. A colour
// is the code in force where the line begins, without the backslash, or empty.
struct LayoutCase {
    const char* name;
    std::u16string_view text;
    int32_t wrap;
    std::vector<int32_t> starts;
    std::vector<int32_t> widths;
    std::vector<std::u16string> colors;
    int32_t widest;
};

} // namespace

TEST_F(UITextStyleTest, LayoutText)
{
    // Widths count every glyph by its advance but leave out the space at a break: "abcd " gives
    // 40. A word with no break is cut where it stops fitting, here after five glyphs of 10. In
    // "colour at wrap" the second line begins with the code itself, so nothing is carried. A last
    // newline opens no further line, and a final row of unknown glyphs gets none either.
    const LayoutCase cases[] = {
        {"empty", u"", 0, {0}, {0}, {u""}, 0},
        {"trailing newline", u"abc\n", 0, {0, 4}, {30, 0}, {u"", u""}, 30},
        {"empty middle line", u"abc\n\ndef", 0, {0, 4, 5, 8}, {30, 0, 30, 0}, {u"", u"", u"", u""}, 30},
        {"two trailing newlines", u"abc\n\n", 0, {0, 5}, {30, 0}, {u"", u""}, 30},
        {"break after space", u"abcd efgh", 50, {0, 5, 9}, {40, 40, 0}, {u"", u"", u""}, 40},
        {"word cut", u"abcdef", 50, {0, 5, 6}, {50, 10, 0}, {u"", u"", u""}, 50},
        {"hyphen stays", u"abc-defg", 50, {0, 4, 8}, {40, 40, 0}, {u"", u"", u""}, 40},
        {"carriage return", u"ab\r\ncd", 0, {0, 4, 6}, {20, 20, 0}, {u"", u"", u""}, 20},
        {"colour carried", u"\\#FF0000ab\ncd", 0, {0, 11, 13}, {20, 20, 0}, {u"", u"#FF0000", u""}, 20},
        {"colour at wrap", u"ab \\#00FF00cd", 30, {0, 3, 13}, {20, 20, 0}, {u"", u"", u""}, 20},
        {"other escape empties", u"\\#FF0000a\\qb\nc", 0, {0, 13, 14}, {30, 10, 0}, {u"", u"", u""}, 30},
        {"backslash at end", u"ab\\", 0, {0, 3}, {20, 0}, {u"", u""}, 20},
        {"only unknown glyphs", u"ab\n\x01\x02", 0, {0, 5}, {20, 0}, {u"", u""}, 20},
    };
    for (const LayoutCase& c : cases) {
        UITextLines lines;
        // Starting at -1 shows that both results are written, even for empty text.
        int32_t widest = -1;
        int32_t height = -1;
        mono->LayoutText(c.text, c.wrap, widest, height, &lines);
        EXPECT_EQ(lines.starts, c.starts) << c.name;
        EXPECT_EQ(lines.widths, c.widths) << c.name;
        EXPECT_EQ(lines.colors, c.colors) << c.name;
        EXPECT_EQ(widest, c.widest) << c.name;
        EXPECT_EQ(height, 12 * lines.GetLineCount()) << c.name;
    }
}

TEST_F(UITextStyleTest, ColourCodeReadAtTheWrapBreakBelongsToTheNextLine)
{
    // The code after the break is read while measuring the first line; the second line still starts with
    // the colour that stood at the break.
    UITextLines lines;
    int32_t widest = 0;
    int32_t height = 0;
    // "ab " takes 30 and c just fits at 40; d does not, so the break goes back to 11. By then the
    // green code has been read, and it will be read again as the start of the second line.
    mono->LayoutText(u"\\#FF0000ab \\#00FF00cdef", 40, widest, height, &lines);
    EXPECT_EQ(lines.starts, (std::vector<int32_t>{0, 11, 23}));
    EXPECT_EQ(lines.colors, (std::vector<std::u16string>{u"", u"#FF0000", u""}));
}

TEST_F(UITextStyleTest, ArbitraryTextsStayInsideTheTextAndKeepTheLayoutConsistent)
{
    // Escapes, colour codes cut off at the end, breaks and unknown glyphs in every order: texts from the
    // network reach these routines.
    const char16_t alphabet[] = {u'a',  u' ',  u'-',  u'\\',  u'#', u'F',
                                 u'\n', u'\r', u'\t', 0xE000, 0x01, u'.'};
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        // A fixed seed gives the same texts on every run, so a failure can be repeated. Unsigned
        // overflow wraps by definition, and the upper bits are taken because the low ones of such
        // a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    testkit::RecordingCanvas canvas;
    for (int round = 0; round < 2000; ++round) {
        UIString text(next() % 25, u' ');
        for (char16_t& c : text)
            c = alphabet[next() % std::size(alphabet)];
        // 0 turns wrapping off. 1 is narrower than a glyph, so the layout must still move on by
        // itself; 25 falls in the middle of a glyph and 50 on an edge.
        for (const int32_t wrap : {0, 1, 25, 50}) {
            UITextLines lines;
            int32_t widest = 0;
            int32_t height = 0;
            mono->LayoutText(text, wrap, widest, height, &lines);
            ASSERT_FALSE(lines.starts.empty());
            EXPECT_EQ(lines.starts.back(), static_cast<int32_t>(text.size()));
            EXPECT_TRUE(std::is_sorted(lines.starts.begin(), lines.starts.end()));
            EXPECT_EQ(lines.widths.size(), lines.starts.size());
            EXPECT_EQ(lines.colors.size(), lines.starts.size());
            // A # and six digits at most, also when the code was cut off.
            for (const UIString& color : lines.colors)
                EXPECT_LE(color.size(), 7u);
            // No result is compared: the call is here to run over the same lines with the row
            // limit and the dots switched on.
            mono->RenderLines(TextAlignmentCenter, text, lines, canvas, {0, 0}, wrap, nullptr, 1, true);
        }
        UIPoint size;
        mono->MeasureLine(text, size);
        EXPECT_GE(size.x, 0);
        // Drops the recorded calls so that they do not pile up over 2000 rounds.
        canvas.Clear();
    }
}
