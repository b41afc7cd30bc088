// Leading numbers read as the C library reads them, whatever the locale's decimal point.
#include "utils/LeadingNumber.h"

#include <gtest/gtest.h>

#include <utility>

TEST(LeadingNumber, IntegersTakeTheLeadingDigitsAndSaturate)
{
    // A sign counts only when a digit follows directly, so "- 5" gives 0. Values beyond 32 bits
    // stop at the nearest limit. Text without a number also gives 0, so the result cannot tell it
    // from a real zero.
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+8", 8},
        {"x9", 0},
        {"", 0},
        {"-", 0},
        {"1.9", 1},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"\t\n 7", 7},
        {"- 5", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseLeadingInt(text), expected) << text;
}

TEST(LeadingNumber, FloatingValuesUseAPointAndRefuseWords)
{
    // A comma ends the number, so "2,5" gives 2. The C library's strtod would accept inf and nan;
    // here they count as no number.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {" -0.25x", -0.25}, {".5", 0.5}, {"1e2", 100.0}, {"2,5", 2.0}, {"+3", 3.0},
        {"inf", 0.0}, {"nan", 0.0},       {".", 0.0},  {"abc", 0.0},   {"", 0.0},    {"-.75", -0.75},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(text), expected) << text;
}

TEST(LeadingNumber, ReadFormsReportWhatTheyTookAndLeaveTheValueWithoutANumber)
{
    struct Case {
        const char* text;
        size_t taken; // 0: no number, the value stays 99
        double value;
    };
    // The count includes skipped spaces and the sign: "  -7 8" takes two spaces, the minus and the
    // 7, which makes 4. The twenty nines are all taken although the value stops at the 64-bit
    // limit.
    const Case integers[] = {
        {"12abc", 2, 12}, {"  -7 8", 4, -7},
        {"+0", 2, 0},     {"", 0, 99},
        {"-", 0, 99},     {"x1", 0, 99},
        {"1,2", 1, 1},    {"1.9", 1, 1},
        {"- 5", 0, 99},   {"99999999999999999999", 20, 9.223372036854775807e18},
    };
    for (const Case& c : integers) {
        int64_t value = 99;
        EXPECT_EQ(ReadLeadingInteger(c.text, value), c.taken) << c.text;
        EXPECT_EQ(static_cast<double>(value), c.value) << c.text;
    }
    // An exponent without digits is left unread, so "1e" takes one character. Unlike the integers,
    // a value out of range is refused, not clamped: 1e999 takes nothing and leaves 99 in place.
    const Case reals[] = {
        {"5 6", 1, 5},  {" -0.25x", 6, -0.25}, {".5", 2, 0.5}, {"1e2z", 3, 100}, {"1e", 1, 1}, {"inf", 0, 99},
        {"nan", 0, 99}, {"-inf", 0, 99},       {".", 0, 99},   {"1e999", 0, 99}, {"", 0, 99},
    };
    for (const Case& c : reals) {
        double wide = 99;
        float narrow = 99;
        EXPECT_EQ(ReadLeadingDouble(c.text, wide), c.taken) << c.text;
        EXPECT_EQ(wide, c.value) << c.text;
        EXPECT_EQ(ReadLeadingFloat(c.text, narrow), c.taken) << c.text;
        EXPECT_EQ(narrow, static_cast<float>(c.value)) << c.text;
    }
    // Beyond the float range but within the double range.
    float narrow = 99;
    double wide = 0;
    // The float form judges the range by its own type and refuses the text instead of storing
    // infinity. The double form takes all five characters of the same text.
    EXPECT_EQ(ReadLeadingFloat("1e300", narrow), 0u);
    EXPECT_EQ(narrow, 99.0f);
    EXPECT_EQ(ReadLeadingDouble("1e300", wide), 5u);
}
