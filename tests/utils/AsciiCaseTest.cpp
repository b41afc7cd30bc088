// ASCII-only folding leaves every non-ASCII value alone and orders bytes as unsigned.
#include "utils/AsciiCase.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

// Checks that case folding changes ASCII letters only, that comparison folds both texts and orders
// bytes as unsigned, and that log lines are formatted before they reach the installed sink, where
// a text of 10000 characters arrives with 4095.
TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(AsciiLowerCopy("AbC-Z[@\xC9"), "abc-z[@\xC9");
    EXPECT_EQ(AsciiUpperCopy("abc{`\xE9"), "ABC{`\xE9");
    EXPECT_EQ(AsciiToLower(u'\u00C9'), u'\u00C9');
}

TEST(AsciiCase, ComparesFoldedUnsignedBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Name", "nAME", 0}, {"a", "B", -1},    {"_", "a", -1}, // '_' (0x5F) sorts before 'a' once 'A' folds
        {"\xE9", "z", 1},    {"ab", "abc", -1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        const int r = AsciiCompareNoCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters: a result of 7 gives 1 - 0
        // = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(LogSink, LinesReachTheInstalledSinkAndLongTextsAreCut)
{
    testkit::CapturingLogSink sink;
    LogWrite(LOG_ERROR, "Cat", "Src", "value %d", 7);
    const std::string long_text(10000, 'x');
    LogWrite(LOG_INFO, "Cat", "Src", "%s", long_text.c_str());
    ASSERT_EQ(sink.Lines().size(), 2u);
    EXPECT_EQ(sink.Lines()[0].text, "value 7");
    EXPECT_EQ(sink.Lines()[0].level, LOG_ERROR);
    EXPECT_EQ(sink.Lines()[1].text.size(), 4095u);
}
