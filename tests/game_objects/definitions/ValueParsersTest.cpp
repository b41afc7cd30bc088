// The value parsers, the word splitter and the key-number reader: what each accepts, what it writes, and
// that a failure leaves the target alone.
#include "game_objects/definitions/ValueParsers.h"

#include "game_engine/core/Vector3d.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks the text parsers that definitions are filled with, mostly from tables of a text, the
// expected verdict and the expected target. Targets begin at a value that no successful case
// yields, or lists at one kept element, so an unwanted write or a lost element shows. Scalar
// parsers leave the target alone on failure, list parsers append, and the vector and angle triples
// keep the components read before a bad word. The last tests cover numbers inside keys and the
// conversions that store zero when there is no number.
InternedName N(const char* text)
{
    return InternedName(text);
}

// A parser's verdict and the value it left in a target that started at the sentinel.
template <typename T> struct Case {
    // May be null, which the parsers must accept as a text without a number.
    const char* text;
    bool parsed;
    // Compared only when parsed is true; failing rows carry a filler here.
    T value;
};

// T is named by the caller, because a nested braced list gives the compiler nothing to deduce it
// from. After a failure the target must still equal the sentinel, so pick one that differs from
// the values the rows expect.
template <typename T, typename Parse>
void CheckCases(const std::vector<Case<T>>& cases, T sentinel, Parse parse)
{
    for (const Case<T>& c : cases) {
        T target = sentinel;
        EXPECT_EQ(parse(c.text, target), c.parsed) << '"' << (c.text ? c.text : "(null)") << '"';
        EXPECT_EQ(target, c.parsed ? c.value : sentinel) << '"' << (c.text ? c.text : "(null)") << '"';
    }
}

// Reading stops at the first character that does not fit, so "4.9" is 4 as an integer and "3,5" is
// 3 as a float. Too large an integer saturates at INT32_MAX, but a float out of range, an infinity
// or a NaN is refused.
TEST(ValueParsers, NumbersReadFromTheStartAndIgnoreTheRest)
{
    CheckCases<int32_t>({{"12abc", true, 12},
                         {"  -7", true, -7},
                         {"+3", true, 3},
                         {"5 6", true, 5},
                         {"4.9", true, 4},
                         {"99999999999", true, INT32_MAX},
                         {"abc", false, 0},
                         {"", false, 0},
                         {nullptr, false, 0},
                         {"-", false, 0}},
                        -99, ParseInt);
    // "-1" is accepted and wraps to 4294967295, the largest 32-bit value.
    CheckCases<uint32_t>(
        {{"-1", true, 4294967295u}, {"7x", true, 7}, {" 4294967295", true, 4294967295u}, {"x", false, 0}},
        99u, ParseUnsigned);
    CheckCases<float>({{"5 6", true, 5.0f},
                       {"  -0.5", true, -0.5f},
                       {".25", true, 0.25f},
                       {"1e2", true, 100.0f},
                       {"3,5", true, 3.0f},
                       {"inf", false, 0},
                       {"nan", false, 0},
                       {"1e99", false, 0},
                       {"letters", false, 0}},
                      -9.0f, ParseFloat);
    // The text is in milliseconds and the target in seconds: 250 gives 0.25. The fraction of a
    // millisecond is dropped, so "0.5" gives 0.
    CheckCases<float>({{"250", true, 0.25f}, {"1500ms", true, 1.5f}, {"0.5", true, 0.0f}, {"x", false, 0}},
                      -9.0f, ParseMilliseconds);
}

TEST(ValueParsers, BoolsAndFlagsTakeFourWordsWithoutTrimming)
{
    // A bool has no spare value to act as sentinel, so two runs are needed. Starting from true
    // shows that "False" and "0" really write; the second run starts from false to show the same
    // for "true".
    CheckCases<bool>({{"TRUE", true, true},
                      {"1", true, true},
                      {"False", true, false},
                      {"0", true, false},
                      {"yes", false, false},
                      {" true", false, false},
                      {"true ", false, false},
                      {"", false, false}},
                     true, ParseBool);
    CheckCases<bool>({{"true", true, true}, {"no", false, false}}, false, ParseBool);

    // Setting ors the mask in: 0x05 with 0x30 gives 0x35. Clearing removes only the mask's bits:
    // 0x35 without 0x11 gives 0x24. An unknown word leaves the flags as they were.
    uint32_t flags = 0x5;
    EXPECT_TRUE(ParseFlag("true", flags, 0x30));
    EXPECT_EQ(flags, 0x35u);
    EXPECT_TRUE(ParseFlag("0", flags, 0x11));
    EXPECT_EQ(flags, 0x24u);
    EXPECT_FALSE(ParseFlag("on", flags, 0x24));
    EXPECT_EQ(flags, 0x24u);
}

TEST(ValueParsers, NamesAndNameLists)
{
    InternedName name;
    // A single name takes the whole text, spaces included; only the list form splits it into
    // words.
    EXPECT_TRUE(ParseName("two words", name));
    EXPECT_EQ(name, N("two words"));
    // A null text is no failure: it overwrites the old name with the null name.
    EXPECT_TRUE(ParseName(nullptr, name));
    EXPECT_EQ(name, N("null"));
    EXPECT_EQ(name, NullName());

    std::vector<InternedName> list{N("kept")};
    // Quotes keep "b c" together, and the double space before d adds no empty name.
    EXPECT_TRUE(ParseNameList("a 'b c'  d", list));
    EXPECT_EQ(list, (std::vector<InternedName>{N("kept"), N("a"), N("b c"), N("d")}));
    // An empty text succeeds and adds nothing, unlike the number lists, which fail without a
    // number.
    EXPECT_TRUE(ParseNameList("", list));
    EXPECT_EQ(list.size(), 4u);
}

// Success means that at least one number was read. In "1.5 2" the integer list takes 1 and stops
// at ".5", while the float list goes on to 2. " -4-5" gives two numbers, as the next one may begin
// right where the last ended, and the 8 in "7 x 8" is not reached.
TEST(ValueParsers, ListsReadNumberAfterNumberUntilNoneCanBeRead)
{
    struct ListCase {
        const char* text;
        bool parsed;
        std::vector<int32_t> ints;
        std::vector<float> floats;
    };
    const ListCase cases[] = {
        {"1 2 3", true, {1, 2, 3}, {1, 2, 3}},
        {"1,2", true, {1}, {1}},
        {"1.5 2", true, {1}, {1.5f, 2}},
        {" -4-5", true, {-4, -5}, {-4, -5}},
        {"letters", false, {}, {}},
        {"", false, {}, {}},
        {"7 x 8", true, {7}, {7}},
    };
    for (const ListCase& c : cases) {
        // The 9 must still be in front afterwards: parsed numbers are appended, not assigned.
        std::vector<int32_t> ints{9};
        std::vector<float> floats{9};
        EXPECT_EQ(ParseIntList(c.text, ints), c.parsed) << c.text;
        EXPECT_EQ(ParseFloatList(c.text, floats), c.parsed) << c.text;
        std::vector<int32_t> expectedInts{9};
        expectedInts.insert(expectedInts.end(), c.ints.begin(), c.ints.end());
        std::vector<float> expectedFloats{9};
        expectedFloats.insert(expectedFloats.end(), c.floats.begin(), c.floats.end());
        EXPECT_EQ(ints, expectedInts) << c.text;
        EXPECT_EQ(floats, expectedFloats) << c.text;
    }
}

// The words are counted before anything is written, so two or four words leave (7, 8, 9) whole.
// With three words the components are stored one by one, so "1 2 x" fails but leaves (1, 2, 9). A
// caller that needs all or nothing has to parse into a copy.
TEST(ValueParsers, VectorsNeedExactlyThreeWordsAndStopAtTheFirstBadOne)
{
    struct VectorCase {
        const char* text;
        bool parsed;
        float x, y, z; // what the target holds afterwards; it starts at (7, 8, 9)
    };
    const VectorCase cases[] = {
        {"1 2 3", true, 1, 2, 3},          {"1 2 x", false, 1, 2, 9},   {"a 2 3", false, 7, 8, 9},
        {"1 2", false, 7, 8, 9},           {"1 2 3 4", false, 7, 8, 9}, {"'1' \"2\" 3", true, 1, 2, 3},
        {"1.5 -2 3e1", true, 1.5, -2, 30},
    };
    for (const VectorCase& c : cases) {
        Vector3d v{7, 8, 9};
        EXPECT_EQ(ParseVector3(c.text, v), c.parsed) << c.text;
        EXPECT_EQ(v.x, c.x) << c.text;
        EXPECT_EQ(v.y, c.y) << c.text;
        EXPECT_EQ(v.z, c.z) << c.text;
    }
}

TEST(ValueParsers, AnglesAreDegreesInSixteenThousandthsOfATurn)
{
    CheckCases<int32_t>({{"90", true, 4096},
                         {"360", true, 16384},
                         {"-90", true, -4096},
                         {"45.5", true, 2071},
                         {"0", true, 0},
                         {"1e9", false, 0},
                         {"east", false, 0}},
                        -1, ParseAngle);

    int32_t a = 1, b = 2, c = 3;
    EXPECT_TRUE(ParseAngles3("90 180 -360", a, b, c));
    EXPECT_EQ(a, 4096);
    EXPECT_EQ(b, 8192);
    EXPECT_EQ(c, -16384);
    // The first angle is stored before the bad word is met, so a becomes 2048 while b keeps 8192
    // from the call before.
    EXPECT_FALSE(ParseAngles3("45 x 90", a, b, c));
    EXPECT_EQ(a, 2048);
    EXPECT_EQ(b, 8192);
    EXPECT_FALSE(ParseAngles3("45 90", a, b, c));
    EXPECT_EQ(a, 2048);
}

// The call succeeds for all of these texts, and whatever is missing or unreadable keeps its old
// value. In "boom x 4 extra" the x leaves first at 1, yet 4 still goes to second, because floats
// are matched by position. A blank text changes nothing, not even the name.
TEST(ValueParsers, NameAndFloatsTakeWhatIsThere)
{
    struct NameCase {
        const char* text;
        const char* name;
        float first, second; // the targets start at "start", 1, 2
    };
    const NameCase cases[] = {
        {"boom 0.5 3", "boom", 0.5f, 3},    {"boom", "boom", 1, 2}, {"boom x 4 extra", "boom", 1, 4},
        {"'big boom' 6", "big boom", 6, 2}, {"", "start", 1, 2},    {"   ", "start", 1, 2},
    };
    for (const NameCase& c : cases) {
        InternedName name("start");
        float first = 1, second = 2;
        EXPECT_TRUE(ParseNameAndFloats(c.text, name, first, second)) << c.text;
        EXPECT_EQ(name, N(c.name)) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST(ValueParsers, IndexedNamesGrowTheListWithNullsUpToAValidIndex)
{
    std::vector<InternedName> names;
    // Index 3 on an empty list makes four elements, with null names in the gap before it.
    EXPECT_TRUE(ParseIndexedName("sound3", "sound", N("bang"), names));
    EXPECT_EQ(names, (std::vector<InternedName>{N("null"), N("null"), N("null"), N("bang")}));
    // An index already inside the list replaces that element without changing the size.
    EXPECT_TRUE(ParseIndexedName("sound1", "sound", N("pop"), names));
    EXPECT_EQ(names[1], N("pop"));
    EXPECT_EQ(names.size(), 4u);

    // 4096 is one above the limit, the next four lack a usable index, and "so" is shorter than the
    // prefix.
    for (const char* key : {"sound4096", "sound-1", "sound", "soundx", "so"})
        EXPECT_FALSE(ParseIndexedName(key, "sound", N("bad"), names)) << key;
    EXPECT_TRUE(ParseIndexedName("sound4095", "sound", N("last"), names));
    // The limit of 4095 bounds the list at 4096 names, however large a number a key carries.
    EXPECT_EQ(names.size(), 4096u);
}

// Quotes group characters and are dropped, even in mid-word: ab'c d'e is the single word "abc d"
// followed by "e"... joined only until the closing quote and the next separator. An empty pair
// makes an empty word, but a lone opening quote at the end makes none. Inside one kind of quote
// the other is an ordinary character, and an unclosed quote runs to the end of the text.
TEST(ValueParsers, SplitWordsHonoursQuotes)
{
    struct SplitCase {
        const char* text;
        std::vector<std::string> words;
    };
    const SplitCase cases[] = {
        {"a \"b c\" d", {"a", "b c", "d"}},
        {"'a b' c", {"a b", "c"}},
        {"\"", {}},
        {"\"\"", {""}},
        {"''", {""}},
        {"x\"\"", {"x"}},
        {"ab'c d'e", {"abc d", "e"}},
        {"'it\"s' \"don't\"", {"it\"s", "don't"}},
        {"open 'quote runs", {"open", "quote runs"}},
        {" \t\r\n\v\f", {}},
        {"one\ttwo\nthree", {"one", "two", "three"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> words{"kept"};
        // Nothing in the table makes the call fail; a null text only adds no words.
        EXPECT_TRUE(SplitWords(c.text, words));
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(words, expected) << (c.text ? c.text : "(null)");
    }
}

// Without digitsRequired a text with no number counts as 0, and that 0 must still pass the range
// check, so "" is 0 for 0 to 2 but refused for 1 to 64. A number too large for the type is
// refused, not clamped to the maximum.
TEST(ValueParsers, KeyIndexesAreRefusedOutsideTheirRange)
{
    struct IndexCase {
        const char* text;
        int32_t min, max;
        bool digitsRequired;
        std::optional<int32_t> index;
    };
    const IndexCase cases[] = {
        {"3", 0, 4095, false, 3},
        {"4095", 0, 4095, false, 4095},
        {"4096", 0, 4095, false, std::nullopt},
        {"-1", 0, 4095, false, std::nullopt},
        {"99999999999999999999", 0, 4095, false, std::nullopt},
        {"", 0, 2, false, 0},
        {"_x", 0, 2, false, 0},
        {"", 0, 2, true, std::nullopt},
        {"2_sub", 0, 2, true, 2},
        {"0", 1, 64, false, std::nullopt},
        {"", 1, 64, false, std::nullopt},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(ParseKeyIndex(c.text, c.min, c.max, c.digitsRequired), c.index) << '"' << c.text << '"';
}

} // namespace

// The length tells the caller where the rest of the key starts, and it counts leading spaces and
// signs: " 12x" gives 3. In base 4 "333" is 48 + 12 + 3 = 63, the limit, and "1000" is 64 and
// refused, though its length is still reported. "4" is no base 4 digit, so nothing is read and the
// index is 0 with length 0.
TEST(ValueParsers, KeyIndexesInOtherBasesTellWhereTheNumberEnds)
{
    const struct {
        const char* text;
        int base;
        std::optional<int32_t> index;
        size_t length;
    } cases[] = {
        {"3_sub", 4, 3, 1},
        {"10", 4, 4, 2},
        {"4", 4, 0, 0},
        {"333", 4, 63, 3},
        {"1000", 4, std::nullopt, 4},
        {"-1", 4, std::nullopt, 2},
        {" 12x", 10, 12, 3},
        {"", 10, 0, 0},
        {"+7_", 10, 7, 2},
    };
    for (const auto& c : cases) {
        // 99 is no expected length, so a call that failed to write it would show.
        size_t length = 99;
        EXPECT_EQ(ParseKeyIndex(c.text, 0, 63, false, c.base, length), c.index) << '"' << c.text << '"';
        EXPECT_EQ(length, c.length) << '"' << c.text << '"';
    }
}

// Unlike ParseInt, these succeed without a number and overwrite the target with 0. ParseRounded
// sends halves to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. For "-1e30"
// ParseLong stops at the e and gives -1, while ParseRounded reads the full value and clamps it to
// INT32_MIN.
TEST(ValueParsers, ConversionsThatAlwaysWriteStoreZeroForNoNumber)
{
    const struct {
        const char* text;
        int32_t asLong;
        float asDouble;
        int32_t rounded;
    } cases[] = {
        {"12.5abc", 12, 12.5f, 12},
        {"13.5", 13, 13.5f, 14},
        {"-2.5", -2, -2.5f, -2},
        {"letters", 0, 0.0f, 0},
        {"", 0, 0.0f, 0},
        {nullptr, 0, 0.0f, 0},
        {" 7", 7, 7.0f, 7},
        {"99999999999", INT32_MAX, 99999999999.0f, INT32_MAX},
        {"-1e30", -1, -1e30f, INT32_MIN},
    };
    for (const auto& c : cases) {
        // The targets start at -5, so a 0 afterwards must have been written by the call.
        int32_t asLong = -5;
        float asDouble = -5.0f;
        int32_t rounded = -5;
        EXPECT_TRUE(ParseLong(c.text, asLong));
        EXPECT_TRUE(ParseDouble(c.text, asDouble));
        EXPECT_TRUE(ParseRounded(c.text, rounded));
        const char* shown = c.text != nullptr ? c.text : "(null)";
        EXPECT_EQ(asLong, c.asLong) << shown;
        EXPECT_EQ(asDouble, c.asDouble) << shown;
        EXPECT_EQ(rounded, c.rounded) << shown;
    }
}
