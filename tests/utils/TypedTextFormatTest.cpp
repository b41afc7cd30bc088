// Tests of the typed formatter: each conversion against each argument type, what is copied as text, and cuts.
#include "utils/TypedTextFormat.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Narrow(const UIString& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

} // namespace

TEST(TypedTextFormat, ConversionsAgainstArgumentTypes)
{
    const UIString name = u"Ana";
    // Every conversion against a text, a signed, an unsigned and a real argument; "=" marks the conversion
    // copied as text.
    struct Row {
        const char16_t* format;
        const char16_t* text;
        const char16_t* withSigned;
        const char16_t* withUnsigned;
        const char16_t* withReal;
    };
    const Row rows[] = {
        {u"<%s>", u"<Ana>", u"<%s>", u"<%s>", u"<%s>"},
        {u"<%d>", u"<%d>", u"<-7>", u"<%d>", u"<%d>"},
        {u"<%u>", u"<%u>", u"<%u>", u"<7>", u"<%u>"},
        {u"<%02d>", u"<%02d>", u"<-7>", u"<%02d>", u"<%02d>"},
        {u"<%02u>", u"<%02u>", u"<%02u>", u"<07>", u"<%02u>"},
        {u"<%3d>", u"<%3d>", u"< -7>", u"<%3d>", u"<%3d>"},
        {u"<%f>", u"<%f>", u"<%f>", u"<%f>", u"<2.500000>"},
        {u"<%.0f>", u"<%.0f>", u"<%.0f>", u"<%.0f>", u"<3>"},
        {u"<%.1f>", u"<%.1f>", u"<%.1f>", u"<%.1f>", u"<2.5>"},
        {u"<%.2f>", u"<%.2f>", u"<%.2f>", u"<%.2f>", u"<2.50>"},
        {u"<%-5s|>", u"<Ana  |>", u"<%-5s|>", u"<%-5s|>", u"<%-5s|>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatTypedText(row.format, {name}, 64), row.text) << Narrow(row.format);
        EXPECT_EQ(FormatTypedText(row.format, {-7}, 64), row.withSigned) << Narrow(row.format);
        EXPECT_EQ(FormatTypedText(row.format, {7u}, 64), row.withUnsigned) << Narrow(row.format);
        EXPECT_EQ(FormatTypedText(row.format, {2.5}, 64), row.withReal) << Narrow(row.format);
    }
}

TEST(TypedTextFormat, NarrowTextsAndCharacters)
{
    // "%S" takes a narrow text (each byte its own unit), "%c" one character; each refuses the other kinds.
    struct Case {
        const char16_t* format;
        std::vector<TextArgument> arguments;
        const char16_t* expected;
    };
    const std::string owned = "owned";
    const Case cases[] = {
        {u"[%S]", {"abc"}, u"[abc]"},
        {u"[%3S]", {"7"}, u"[  7]"},
        {u"[%3S]", {"1234"}, u"[1234]"},
        {u"[%-3S]", {"x"}, u"[x  ]"},
        {u"[%S]", {owned}, u"[owned]"},
        {u"[%S]", {std::string_view("\xE9\xFF", 2)}, u"[\u00E9\u00FF]"},
        {u"[%S|%S]", {static_cast<const char*>(nullptr), ""}, u"[|]"},
        {u"[%c%c]", {u'A', u'\u20AC'}, u"[A\u20AC]"},
        {u"[%2c]", {u'z'}, u"[ z]"},
        // Kinds that do not fit: the conversion is copied and the argument used up.
        {u"%S %s", {u"wide", u"next"}, u"%S next"},
        {u"%s %c", {"narrow", 5}, u"%s %c"},
        {u"%c %d", {u"x", 4}, u"%c 4"},
        {u"%03S %.2S %03c", {"a", "b", u'c'}, u"%03S %.2S %03c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTypedText(c.format, c.arguments, 64), c.expected) << Narrow(c.format);
}

TEST(TypedTextFormat, NumbersMatchPrintfAwayFromHalves)
{
    // Where no exact half is involved, the results are printf's.
    const char* formats[] = {"%d", "%02d", "%3d", "%-4d|", "%05d"};
    const int64_t integers[] = {0,
                                5,
                                -5,
                                42,
                                -123456,
                                std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int64_t>::min(),
                                std::numeric_limits<int64_t>::max()};
    for (const char* format : formats) {
        for (int64_t value : integers) {
            char expected[64];
            const std::string narrowFormat = std::string(format).insert(std::string(format).find('d'), "ll");
            std::snprintf(expected, sizeof(expected), narrowFormat.c_str(), static_cast<long long>(value));
            const UIString wide(format, format + std::char_traits<char>::length(format));
            EXPECT_EQ(Narrow(FormatTypedText(wide, {value}, 64)), expected) << format << " " << value;
        }
    }
    EXPECT_EQ(FormatTypedText(u"%u", {std::numeric_limits<uint64_t>::max()}, 64), u"18446744073709551615");

    const char* realFormats[] = {"%f", "%.0f", "%.1f", "%.2f", "%8.2f", "%-8.1f|", "%08.2f", "%.17f"};
    const double reals[] = {0.0, 1.0 / 3.0, -2.675, 0.15, 19.9, 1e15 + 0.3, -1e-9, 123456.789};
    for (const char* format : realFormats) {
        for (double value : reals) {
            char expected[128];
            std::snprintf(expected, sizeof(expected), format, value);
            const UIString wide(format, format + std::char_traits<char>::length(format));
            EXPECT_EQ(Narrow(FormatTypedText(wide, {value}, 128)), expected) << format << " " << value;
        }
    }
    EXPECT_EQ(FormatTypedText(u"%f", {1e300}, 4096).size(), 301u + 7u);
}

TEST(TypedTextFormat, ExactHalvesRoundAwayFromZero)
{
    const std::pair<double, const char16_t*> zeroDecimals[] = {
        {0.5, u"1"}, {1.5, u"2"}, {2.5, u"3"}, {-2.5, u"-3"}, {2.4999999, u"2"}, {-0.4, u"-0"}};
    for (const auto& [value, expected] : zeroDecimals)
        EXPECT_EQ(FormatTypedText(u"%.0f", {value}, 16), expected) << value;
    // 0.125 and 0.375 are exact halves at two decimals; 0.145 is not (it is slightly below) and stays
    // printf's.
    EXPECT_EQ(FormatTypedText(u"%.2f %.2f %.2f", {0.125, -0.375, 0.145}, 32), u"0.13 -0.38 0.14");
    EXPECT_EQ(FormatTypedText(u"%.1f", {0.25f}, 16), u"0.3");
}

TEST(TypedTextFormat, NonFiniteReals)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatTypedText(u"%f|%.1f|%6.2f|%06.0f", {inf, -inf, std::nan(""), -inf}, 64),
              u"inf|-inf|   nan|  -inf");
}

TEST(TypedTextFormat, WhatIsCopiedAsText)
{
    struct Case {
        const char16_t* format;
        std::vector<TextArgument> arguments;
        const char16_t* expected;
    };
    // An argument holds a view of its text: the text outlives the table.
    const UIString b(u"b");
    const Case cases[] = {
        // Missing arguments, spare ones, and an argument used up by a mismatched conversion.
        {u"%s and %s", {u"one"}, u"one and %s"},
        {u"%d", {1, 2, 3}, u"1"},
        {u"%d %s", {u"name", u"other"}, u"%d other"},
        // Conversions this formatter does not know, %n first.
        {u"%n%hn%ln", {1}, u"%n%hn%ln"},
        {u"%x %p %C %i %hs %ls %e %g", {1}, u"%x %p %C %i %hs %ls %e %g"},
        {u"%.3s %0s %+d % d %#d", {u"abc"}, u"%.3s %0s %+d % d %#d"},
        {u"%123d %.18f %.f %5.", {1.0}, u"%123d %.18f %.f %5."},
        {u"%99999999999999999999s %.99999999999999999999d",
         {u"x", 1},
         u"%99999999999999999999s %.99999999999999999999d"},
        {u"%*d %-*s", {3, u"x"}, u"%*d %-*s"},
        // Percent signs at the end, doubled and alone.
        {u"100%% %", {}, u"100% %"},
        {u"%%d", {5}, u"%d"},
        {u"", {1}, u""},
        // Texts are copied unformatted: a "%" in an argument stays as it is.
        {u"[%s]", {u"%d%n%s"}, u"[%d%n%s]"},
        {u"%s|%s", {static_cast<const char16_t*>(nullptr), b}, u"|b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTypedText(c.format, c.arguments, 256), c.expected) << Narrow(c.format);
}

TEST(TypedTextFormat, CutsAtTheLimitOutsideSurrogatePairs)
{
    // "😀" is one pair.
    const UIString smiles = u"😀😀😀";
    EXPECT_EQ(FormatTypedText(u"%s", {smiles}, 6), smiles);
    EXPECT_EQ(FormatTypedText(u"%s", {smiles}, 5), u"😀😀");
    EXPECT_EQ(FormatTypedText(u"a%s", {smiles}, 4), u"a😀");
    EXPECT_EQ(FormatTypedText(u"ab%s", {smiles}, 5), u"ab😀");
    EXPECT_EQ(FormatTypedText(u"%s", {smiles}, 0), u"");
    EXPECT_EQ(FormatTypedText(u"%s", {smiles}, 1), u"");
    // A lone high surrogate at the end of the text is no split pair, and is kept.
    const UIString lone = u"ab\xD83D";
    EXPECT_EQ(FormatTypedText(u"%s", {lone}, 3), lone);

    // The limit counts what is appended, and long fields, padding and formats are cut alike.
    UIString out = u"kept ";
    AppendTypedText(out, u"%s|%99d", {UIString(5000, u'x'), 1}, 128);
    EXPECT_EQ(out.size(), 5u + 128u);
    EXPECT_EQ(FormatTypedText(u"%99d", {1}, 10), UIString(10, u' '));
    EXPECT_EQ(FormatTypedText(UIString(3000, u'%'), {}, 1024), UIString(1024, u'%'));
    EXPECT_EQ(FormatTypedText(u"%d%%", {50}, 3), u"50%");
    EXPECT_EQ(FormatTypedText(u"%d%%", {50}, 2), u"50");
}
