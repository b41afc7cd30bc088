// Leading numbers read as the C library reads them, whatever the locale's decimal point.
#include "utils/LeadingNumber.h"

#include <gtest/gtest.h>

#include <utility>

TEST(LeadingNumber, IntegersTakeTheLeadingDigitsAndSaturate)
{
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
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5}, {" -0.25x", -0.25}, {".5", 0.5}, {"1e2", 100.0}, {"2,5", 2.0}, {"+3", 3.0},
        {"inf", 0.0}, {"nan", 0.0},       {".", 0.0},  {"abc", 0.0},   {"", 0.0},    {"-.75", -0.75},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(ParseLeadingDouble(text), expected) << text;
}
