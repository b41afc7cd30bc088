// Tests of localised text substitution and the clock, duration and date formatters.
#include "utils/TextFormatting.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(TextFormatting, LocalizedTextSubstitutesArgumentsAndEscapes)
{
    struct Case {
        const char16_t* format;
        const char16_t* first;
        const char16_t* second;
        const char16_t* expected;
    };
    // In these literals "\\n" is a backslash and an n, which the formatter turns into a line
    // break. A null argument adds nothing, "%3" leaves its digit, a final "%" is dropped and a
    // final backslash is kept.
    const Case cases[] = {
        {u"%1 word %2\\n", u"one", u"two", u"[one word two\n"},
        {u"100%% sure", u"x", u"y", u"[100% sure"},
        {u"%1|%2|%3", nullptr, u"b", u"[|b|3"},
        {u"a\\\\b\\c\\", nullptr, nullptr, u"[a\\b\\c\\"},
        {u"cut%", u"x", u"y", u"[cut"},
        {u"", u"x", u"y", u"["},
        {nullptr, u"x", u"y", u"["},
    };
    for (const Case& c : cases) {
        // The bracket already in the output shows that the formatter appends, even for an empty or
        // null format.
        UIString out = u"[";
        FormatLocalizedText(out, c.format, c.first, c.second);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(TextFormatting, DurationsAndClockParts)
{
    // Whole days are dropped: 86400 gives "0:00", and 90061 is 86400 + 3600 + 60 + 1, which gives
    // "1:01:01".
    const std::pair<uint32_t, const char*> durations[] = {
        {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3600, "1:00:00"}, {86400, "0:00"}, {90061, "1:01:01"},
    };
    std::string out;
    for (const auto& [seconds, expected] : durations) {
        FormatDurationSeconds(out, seconds);
        EXPECT_EQ(out, expected) << seconds;
    }
    // Minutes are not carried into hours, so 125 stays as it is.
    FormatMinutesSeconds(out, 125, 7);
    EXPECT_EQ(out, "125:07");
    FormatClockParts(out, 0, 5, 9);
    EXPECT_EQ(out, "5:09");
    // Hours are not reduced modulo 24, and minutes get their leading zero only when an hour stands
    // before them.
    FormatClockParts(out, 26, 5, 9);
    EXPECT_EQ(out, "26:05:09");
}

TEST(TextFormatting, LocalTimesAndShortDates)
{
    // The values are copied because setenv may invalidate what getenv returned. Afterwards the raw
    // pointers serve only to tell whether the variable was set.
    const char* savedTz = std::getenv("TZ");
    const std::string saved = savedTz ? savedTz : "";
    const char* savedLcAll = std::getenv("LC_ALL");
    const std::string savedLc = savedLcAll ? savedLcAll : "";
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    // The C library has to reread TZ before local times are formatted.
    tzset();

    std::string clock;
    FormatLocalClockTime(clock, 3600 * 5 + 60 * 4 + 3);
    EXPECT_EQ(clock, "5:04:03");
    UIString date;
    // The day comes first in the arguments but second in the text: 7, 3, 4 becomes "03/07/04".
    FormatShortDate(date, 7, 3, 4);
    EXPECT_EQ(date, u"03/07/04");
    FormatShortDate(date, 0, 13, 4); // not a date: the numeric form
    EXPECT_EQ(date, u"13/00/04");
    FormatShortDateFromTime(date, 1700000000); // 14 November 2023
    EXPECT_EQ(date, u"11/14/23");

    // A variable that was unset must be unset again, since an empty value is not the same. The
    // EXPECT checks above don't leave the test on failure, so this still runs.
    savedTz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    savedLcAll ? setenv("LC_ALL", savedLc.c_str(), 1) : unsetenv("LC_ALL");
    tzset();
}

TEST(FormatStringArgumentsTest, OnlyStringSpecifiersTakeArgumentsAndTheTextIsBounded)
{
    struct Case {
        const char16_t* format;
        // Other specifiers are copied without using up an argument, so the "%s" after "%d %x %n"
        // still gets "NC". A "%s" with no argument left adds nothing, and a final "%" is kept.
        const char16_t* expected;
    } cases[] = {
        {u"%s locked %S", u"NC locked Ravoro"},
        {u"%d %x %n %s", u"%d %x %n NC"},
        {u"100%% %s%", u"100% NC%"},
        {u"%s %s %s", u"NC Ravoro "},
        {u"", u""},
    };
    for (const Case& c : cases) {
        UIString out = u">";
        FormatStringArguments(out, c.format, {u"NC", u"Ravoro"});
        EXPECT_EQ(out, UIString(u">") + c.expected);
    }
    UIString out;
    FormatStringArguments(out, u"a%sb", {nullptr});
    EXPECT_EQ(out, u"ab");
    out.clear();
    // The limit of 8 leaves room for all six units of the first argument and two of the second.
    FormatStringArguments(out, u"%s%s", {u"abcdef", u"ghij"}, 8);
    EXPECT_EQ(out, u"abcdefgh");
    // A null format leaves the output untouched.
    FormatStringArguments(out, nullptr, {});
    EXPECT_EQ(out, u"abcdefgh");
}
