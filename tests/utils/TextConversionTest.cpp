// Byte-for-unit conversion between 8-bit and 16-bit texts and the ASCII case-folded copies.
#include "utils/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextConversion, NarrowingStopsAtTheFirstUnitAbove255)
{
    struct Case {
        UIString wide;
        bool ok;
        std::string narrow; // the bytes up to the first NUL
    } cases[] = {
        {u"caf\u00E9", true, "caf\xE9"},
        {u"ab\u0410cd", false, "ab"},
        {u"\u00FF\u0100", false, "\xFF"},
        {u"", true, ""},
    };
    for (const Case& c : cases) {
        // Old contents make it visible if a conversion appends or leaves something behind, above
        // all in the empty case.
        std::string out = "previous contents";
        EXPECT_EQ(WideToNarrow(c.wide, out), c.ok);
        EXPECT_EQ(out.size(), c.wide.size());
        EXPECT_STREQ(out.c_str(), c.narrow.c_str());

        char buffer[16];
        EXPECT_EQ(WideToNarrowBuffer(c.wide, buffer, sizeof(buffer)), c.ok);
        EXPECT_STREQ(buffer, c.narrow.c_str());
        EXPECT_EQ(WideToNarrowBuffer(c.wide.c_str(), buffer, sizeof(buffer)), c.ok);
        EXPECT_STREQ(buffer, c.narrow.c_str());
    }
}

TEST(TextConversion, NarrowingIntoABufferNeverWritesPastIt)
{
    char buffer[8] = "0123456";
    EXPECT_TRUE(WideToNarrowBuffer(u"1234567", buffer, 8));
    EXPECT_STREQ(buffer, "1234567");
    // Byte 7 lies just past the capacity of 7 passed below, so an overrun by one would replace the
    // 'X'.
    buffer[7] = 'X';
    char guard = 'G';
    EXPECT_FALSE(WideToNarrowBuffer(u"12345678", buffer, 7)); // 7 bytes hold 6 and the terminator
    EXPECT_STREQ(buffer, "123456");
    EXPECT_EQ(buffer[7], 'X');
    // With capacity 0 there is no room even for the terminator, so the byte must stay as it was.
    EXPECT_FALSE(WideToNarrowBuffer(u"x", &guard, 0));
    EXPECT_EQ(guard, 'G');
}

TEST(TextConversion, WideningIsExactForEveryByte)
{
    std::string all;
    // Starting at 1 leaves out NUL and gives 255 bytes, which puts byte b at index b - 1; the
    // check of 0xE9 below relies on that.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    UIString wide = u"old";
    EXPECT_EQ(NarrowToWide(all, wide), 255u);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    std::string back;
    EXPECT_TRUE(WideToNarrow(wide, back));
    EXPECT_EQ(back, all);

    EXPECT_EQ(NarrowToWide("", wide), 0u);
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(MakeWideString("\xE9t\xE9"), u"\u00E9t\u00E9");
    EXPECT_EQ(MakeWideString(nullptr), u"");
}

TEST(TextConversion, CaseCopiesChangeOnlyAsciiLetters)
{
    // '@' and '[' sit directly beside A to Z, as '`' and '{' do beside a to z, so a range that is
    // off by one shows up. The accented and Cyrillic letters have case forms too, yet must stay.
    EXPECT_EQ(WideToLowerCopy(u"ABC\u00C9xyz@[\u0410"), u"abc\u00C9xyz@[\u0410");
    EXPECT_EQ(WideToUpperCopy(u"abc\u00E9XYZ`{"), u"ABC\u00E9XYZ`{");
}
