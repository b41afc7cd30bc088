// Parsing and formatting of property value texts, sample by sample, and the notes on texts read in part.
#include "ui/core/UIValueCodec.h"

#include "ui/core/UIPropertyNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The value counts only when ok is true; for a refused text the loop checks that the destination
// is unchanged instead.
struct IntCase {
    const char16_t* text;
    bool ok;
    int value;
};

struct FloatCase {
    const char16_t* text;
    bool ok;
    float value;
};

} // namespace

TEST(UIValueCodec, Booleans)
{
    // Letter case is ignored but nothing else is: a space on either side, "1" and "yes" are all
    // refused.
    const struct {
        const char16_t* text;
        bool ok;
        bool value;
    } cases[] = {
        {u"TRUE", true, true}, {u"False", true, false}, {u" true", false, false}, {u"true ", false, false},
        {u"1", false, false},  {u"yes", false, false},  {u"", false, false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected value means a successful parse has to write,
        // and a failed one is caught if it writes.
        bool value = !c.value;
        const bool expectedUntouched = !c.value;
        EXPECT_EQ(UIParseBoolean(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : expectedUntouched);
    }
    UIString text;
    UIFormatBoolean(text, false);
    EXPECT_EQ(text, u"false");
}

TEST(UIValueCodec, IntegersAreStrictAndLeaveTheDestinationOnFailure)
{
    // Whitespace may lead but not follow, and a plus sign is refused. U+0661 is a digit in Unicode
    // but not in ASCII, so it fails too. 2147483648 is one past the largest int and wraps to the
    // smallest instead of failing.
    const IntCase cases[] = {
        {u" 12", true, 12},
        {u"-7", true, -7},
        {u"\t\r\n0", true, 0},
        {u"12 ", false, 0},
        {u"-", false, 0},
        {u"+5", false, 0},
        {u"--5", false, 0},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"1.0", false, 0},
        {u"12a", false, 0},
        {u"\u0661", false, 0},
        {u"2147483648", true, std::numeric_limits<int>::min()},
    };
    for (const IntCase& c : cases) {
        // No row expects 99, so finding it afterwards shows that the destination was not written.
        int value = 99;
        // The message shows just the first character of the text; for an empty text that is the
        // terminating null, which is still inside the literal.
        EXPECT_EQ(UIParseInteger(c.text, value), c.ok) << std::string(c.text, c.text + 1);
        EXPECT_EQ(value, c.ok ? c.value : 99);
    }
}

TEST(UIValueCodec, UnsignedValuesRoundTripThroughTheSignedForm)
{
    UIString text;
    UIFormatInteger(text, 4000000000u);
    // 4000000000 minus 2^32 is -294967296. Parsing that back into an unsigned adds 2^32 again, so
    // the value survives although the text shows a minus.
    EXPECT_EQ(text, u"-294967296");
    unsigned value = 0;
    ASSERT_TRUE(UIParseInteger(text, value));
    EXPECT_EQ(value, 4000000000u);

    // A destination of another integer type must receive the negative value itself, not its 32-bit
    // pattern.
    long wide = 0;
    ASSERT_TRUE(UIParseInteger(u"-12", wide));
    EXPECT_EQ(wide, -12);
}

TEST(UIValueCodec, Floats)
{
    // A second point ends the number without making it an error, so "1.2.3" gives 1.2, and a lone
    // point counts as 0. An exponent, a plus sign or a trailing space makes the whole text fail.
    const FloatCase cases[] = {
        {u".5", true, 0.5f},   {u"1.", true, 1.0f},     {u"1.2.3", true, 1.2f}, {u".", true, 0.0f},
        {u"-.5", true, -0.5f}, {u" 2.25", true, 2.25f}, {u"1e3", false, 0},     {u"-", false, 0},
        {u"+1", false, 0},     {u"1 ", false, 0},       {u"", false, 0},
    };
    for (const FloatCase& c : cases) {
        float value = 99.0f;
        EXPECT_EQ(UIParseFloat(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99.0f);
    }

    float huge = 0;
    // 10^60 is beyond the float range, and the parse still succeeds, with infinity.
    ASSERT_TRUE(UIParseFloat(u"1" + UIString(60, u'0'), huge));
    EXPECT_TRUE(std::isinf(huge));
    // Starts at 1 so that the 0 expected below must have been written: 10^-61 is too small for a
    // float and the parse succeeds with 0.
    float tiny = 1;
    ASSERT_TRUE(UIParseFloat(u"0." + UIString(60, u'0') + u"1", tiny));
    EXPECT_EQ(tiny, 0.0f);
}

TEST(UIValueCodec, FloatsFormatWithThreeDecimals)
{
    const struct {
        float value;
        const char16_t* text;
    } cases[] = {{2.0f, u"2.000"}, {0.12345f, u"0.123"}, {-2.0f, u"-2.000"}, {1e6f, u"1000000.000"}};
    for (const auto& c : cases) {
        // The old content must be replaced, not added to.
        UIString text = u"old";
        UIFormatFloat(text, c.value);
        EXPECT_EQ(text, c.text);
    }
    UIString pair;
    UIFormatFloatPair(pair, {1.5f, -0.25f});
    EXPECT_EQ(pair, u"1.500,-0.250");
}

TEST(UIValueCodec, PointsAndFloatPairsReadEachPartLeniently)
{
    // Only a missing comma makes a point fail. Otherwise each part gives the number it starts
    // with, or 0 if there is none, and anything after the second part is ignored. 4294967297 is
    // 2^32 + 1 and wraps to 1.
    const struct {
        const char16_t* text;
        bool ok;
        UIPoint value;
    } points[] = {
        {u"3", false, {}},         {u"", false, {}},         {u"a,b", true, {0, 0}},
        {u" 7 , 8", true, {7, 8}}, {u"3,4,5", true, {3, 4}}, {u"+2,-9x", true, {2, -9}},
        {u"-12,40", true, {-12, 40}}, {u"4294967297,-0", true, {1, 0}}, {u"-,5", true, {0, 5}},
        {u"1,", true, {1, 0}},
    };
    for (const auto& c : points) {
        UIPoint value{-1, -1};
        EXPECT_EQ(UIParsePoint(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : UIPoint(-1, -1));
    }

    // Unlike the strict float parse, the parts here accept an exponent and a plus sign: " -1e2 "
    // gives -100. An e without digits after it is left unread, so "1e" gives 1.
    const struct {
        const char16_t* text;
        UIFloatPoint value;
    } pairs[] = {
        {u"1.5,2", {1.5f, 2.0f}},
        {u" -1e2 , .25x", {-100.0f, 0.25f}},
        {u"x,1e", {0.0f, 1.0f}},
        {u"2.,+3", {2.0f, 3.0f}},
    };
    for (const auto& c : pairs) {
        UIFloatPoint value{};
        ASSERT_TRUE(UIParseFloatPair(c.text, value));
        EXPECT_EQ(value, c.value);
    }
    // With no comma the read fails and neither coordinate is written, not even the 12 that could
    // be read.
    UIFloatPoint untouched{9, 9};
    EXPECT_FALSE(UIParseFloatPair(u"12", untouched));
    EXPECT_EQ(untouched, (UIFloatPoint{9, 9}));

    UIString text;
    UIFormatPoint(text, {-3, 40});
    EXPECT_EQ(text, u"-3,40");
}

TEST(UIValueCodec, Rectangles)
{
    UIRect rect{9, 9, 9, 9};
    // A rectangle needs its three commas. With fewer, the read fails as a whole and the earlier 9s
    // stay, although three numbers were readable.
    EXPECT_FALSE(UIParseRect(u"1,2,3", rect));
    EXPECT_EQ(rect, (UIRect{9, 9, 9, 9}));
    ASSERT_TRUE(UIParseRect(u"1,2,3,4", rect));
    EXPECT_EQ(rect, (UIRect{1, 2, 3, 4}));
    ASSERT_TRUE(UIParseRect(u"1,2,3,4,5", rect));
    EXPECT_EQ(rect, (UIRect{1, 2, 3, 4}));
    // Four empty parts are enough to succeed; each counts as 0.
    ASSERT_TRUE(UIParseRect(u",,,", rect));
    EXPECT_EQ(rect, (UIRect{0, 0, 0, 0}));
    ASSERT_TRUE(UIParseRect(u"-1,20,-300,4000", rect));
    EXPECT_EQ(rect, (UIRect{-1, 20, -300, 4000}));
    ASSERT_TRUE(UIParseRect(u"1, 2,3 ,4x", rect));
    EXPECT_EQ(rect, (UIRect{1, 2, 3, 4}));

    UIString text;
    UIFormatRect(text, {1, -2, 3, 4});
    EXPECT_EQ(text, u"1,-2,3,4");
}

TEST(UIValueCodec, Colours)
{
    // The form is a # and exactly six hexadecimal digits in either case, with spaces allowed
    // around it but not within. Eight digits are refused as well, so a text cannot carry an alpha;
    // the result is opaque.
    const struct {
        const char16_t* text;
        bool ok;
        UIColor value;
    } cases[] = {
        {u"#ff8000", true, {255, 128, 0, 255}},
        {u"  #FF8000  ", true, {255, 128, 0, 255}},
        {u"FF8000", false, {}},
        {u"#FF800", false, {}},
        {u"#FF8000AA", false, {}},
        {u"#FF80 00", false, {}},
        {u"#GG8000", false, {}},
        {u"#", false, {}},
    };
    const UIColor before{1, 2, 3, 4};
    for (const auto& c : cases) {
        UIColor value = before;
        EXPECT_EQ(UIParseColor(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : before);
    }

    UIString text;
    UIFormatColor(text, {10, 171, 255, 7});
    EXPECT_EQ(text, u"#0AABFF");
    UIColor back{};
    ASSERT_TRUE(UIParseColor(text, back));
    // The alpha of 7 was not written to the text, so it comes back as 255: formatting and parsing
    // preserve just the red, green and blue.
    EXPECT_EQ(back, (UIColor{10, 171, 255, 255}));
}

TEST(UIValueCodec, PointLists)
{
    // Starts with a point in it to show that a successful read replaces the list instead of adding
    // to it.
    std::vector<UIFloatPoint> list{{7, 7}};
    ASSERT_TRUE(UIParsePointList(u"1,2,3,4", list));
    EXPECT_EQ(list, (std::vector<UIFloatPoint>{{1, 2}, {3, 4}}));

    const std::vector<UIFloatPoint> before = list;
    // Three numbers leave a point without its y, so the text is refused and the list keeps its
    // earlier points.
    EXPECT_FALSE(UIParsePointList(u"1,2,3", list));
    EXPECT_FALSE(UIParsePointList(u"", list));
    EXPECT_EQ(list, before);

    UIString text;
    // An empty list formats to an empty text, which the parser above refuses, so an empty list
    // does not survive a round trip.
    UIFormatPointList(text, {});
    EXPECT_EQ(text, u"");
    UIFormatPointList(text, {{1, 2}, {3.5f, -4}});
    EXPECT_EQ(text, u"1.000,2.000,3.500,-4.000");
}

TEST(UIValueCodec, PointListStopsAtItsCommaBound)
{
    // 200 numbers (199 commas): only the first 127 commas count, giving 64 points from the first 128 numbers.
    UIString text;
    for (int i = 0; i < 200; ++i) {
        if (i > 0)
            text += u',';
        UIString number;
        UIFormatInteger(number, i);
        text += number;
    }
    std::vector<UIFloatPoint> list;
    ASSERT_TRUE(UIParsePointList(text, list));
    // 127 commas separate 128 numbers, 0 to 127, which pair up into 64 points. The rest of the
    // text is dropped and the read still succeeds. The size is asserted first because front and
    // back need a list that is not empty.
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(list.front(), (UIFloatPoint{0, 1}));
    EXPECT_EQ(list.back(), (UIFloatPoint{126, 127}));
}

TEST(UIValueCodec, Orientation)
{
    // Neither of the two valid values, so both results below must have been written.
    int value = 5;
    ASSERT_TRUE(UIParseOrientation(u"VERTICAL", value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(UIParseOrientation(u"horizontal", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(UIParseOrientation(u"Vertical ", value));

    UIString text;
    // A number that is neither 0 nor 1, here 7, is written as "Horizontal".
    UIFormatOrientation(text, 7);
    EXPECT_EQ(text, u"Horizontal");
    UIFormatOrientation(text, 1);
    EXPECT_EQ(text, u"Vertical");
}

TEST(UIValueCodec, LenientReadsNoteTextsTheyTookOnlyInPart)
{
    enum Kind { Point, Pair, Rect, List };
    // A read is partial when some of the text went unused or a part had no number: "3," lacks its
    // second part, "3,4,5" has one too many, and "1.5,2" as a point leaves ".5" unread. Leading
    // spaces and a plus sign do not count, so " 7 , 8" is complete.
    const struct {
        Kind kind;
        const char16_t* text;
        bool partial;
    } cases[] = {
        {Point, u" 7 , 8", false},  {Point, u"-3,+4", false},    {Point, u"ten,20", true},
        {Point, u"3,", true},       {Point, u"3,4,5", true},     {Point, u"1.5,2", true},
        {Pair, u"1.5,-2e1", false}, {Pair, u".5,1.", false},     {Pair, u"1e,2", true},
        {Pair, u"1,2 px", true},    {Rect, u"1,2,3,4", false},   {Rect, u"1,2,3,4,5", true},
        {Rect, u"1,2,,4", true},    {List, u"1,2,3.5,4", false}, {List, u"1,2,x,4", true},
        {Point, u"-,5", true},      {Point, u"-12,40", false},   {Rect, u"-1,20,-300,4000", false},
    };
    for (const auto& c : cases) {
        // The parsers are not handed this object; it collects their notes for as long as it
        // exists. Creating it inside the loop gives each row a clean flag.
        UIPropertyNotes notes;
        UIPoint point;
        UIFloatPoint pair;
        UIRect rect;
        std::vector<UIFloatPoint> list;
        // Exactly one parser runs for each row, so the note can come only from the kind being
        // tested.
        const bool parsed = c.kind == Point  ? UIParsePoint(c.text, point)
                            : c.kind == Pair ? UIParseFloatPair(c.text, pair)
                            : c.kind == Rect ? UIParseRect(c.text, rect)
                                             : UIParsePointList(c.text, list);
        EXPECT_TRUE(parsed);
        EXPECT_EQ(notes.HasPartialValue(), c.partial) << UIWideToNarrow(c.text);
    }
    // Outside a collector nothing is noted, and the reads are the same.
    UIPoint point;
    // The collectors ended with their loop passes, so none is active here. The unreadable first
    // part still gives 0 and the call still succeeds.
    EXPECT_TRUE(UIParsePoint(u"ten,20", point));
    EXPECT_EQ(point, (UIPoint{0, 20}));
}
