// Clipboard: Latin-1 / UTF-8 conversion, the in-memory clipboard and the SDL one without a display.
#include "platform/ui/Clipboard.h"
#include "platform/ui/CaretBlink.h"

#include <gtest/gtest.h>

using platform::ClipboardResult;

TEST(Clipboard, Latin1RoundTripsThroughUtf8)
{
    const std::string latin1 = "a\xE9\xFF\x80z";
    const std::string utf8 = platform::Latin1ToUtf8(latin1);
    // Bytes from 0x80 up become two: 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 &
    // 0x3F) = 0xA9.
    EXPECT_EQ(utf8, "a\xC3\xA9\xC3\xBF\xC2\x80z");
    EXPECT_EQ(platform::Utf8ToLatin1(utf8), latin1);
}

TEST(Clipboard, Utf8OutsideLatin1AndMalformedBecomeQuestionMarks)
{
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"\xE2\x82\xAC!", "?!"},     // euro sign: above 0xFF
        {"\xF0\x9F\x98\x80x", "?x"}, // four-byte sequence
        {"\x80y", "?y"},             // stray continuation byte
        {"\xC3", "?"},               // cut at the end
        {"\xC3z", "?z"},             // cut by an ASCII byte, which is kept
        {"\xC1\xA9", "?"},           // overlong form of an ASCII letter
    };
    // A bad or too large sequence yields one question mark, not one per byte. Decoded naively, C1
    // A9 would give 0x69, an "i".
    for (const auto& c : cases)
        EXPECT_EQ(platform::Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(Clipboard, MemoryClipboardKeepsTextAndReportsEmptyAndUnavailable)
{
    platform::MemoryClipboard clipboard;
    std::string text = "untouched";
    EXPECT_EQ(clipboard.GetText(text), ClipboardResult::Empty);
    EXPECT_TRUE(clipboard.SetText("abc"));
    EXPECT_EQ(clipboard.GetText(text), ClipboardResult::Ok);
    EXPECT_EQ(text, "abc");

    clipboard.SetAvailable(false);
    EXPECT_EQ(clipboard.GetText(text), ClipboardResult::Unavailable);
    // A refused write must leave the stored text alone, so "abc" is still there once the clipboard
    // is available again.
    EXPECT_FALSE(clipboard.SetText("lost"));
    clipboard.SetAvailable(true);
    EXPECT_EQ(clipboard.Text(), "abc");
}

TEST(Clipboard, SdlClipboardWithoutVideoIsUnavailable)
{
    // Nothing here starts SDL video, so both calls have to report failure through their results.
    platform::SdlClipboard clipboard;
    std::string text;
    EXPECT_EQ(clipboard.GetText(text), ClipboardResult::Unavailable);
    EXPECT_FALSE(clipboard.SetText("x"));
}

TEST(Clipboard, InstalledClipboardReplacesTheSystemOne)
{
    platform::MemoryClipboard memory;
    platform::SetClipboard(&memory);
    EXPECT_TRUE(platform::GetClipboard().SetText("q"));
    EXPECT_EQ(memory.Text(), "q");
    // The installed pointer refers to a local object, so it has to be withdrawn before the test
    // returns or GetClipboard() would dangle.
    platform::SetClipboard(nullptr);
    EXPECT_NE(&platform::GetClipboard(), static_cast<platform::Clipboard*>(&memory));
}

TEST(CaretBlink, DefaultAndSettable)
{
    // The setting outlives a test, so the default is read before anything is set.
    EXPECT_EQ(platform::CaretBlinkMillis(), 530u);
    platform::SetCaretBlinkMillis(std::nullopt);
    EXPECT_FALSE(platform::CaretBlinkMillis().has_value());
    // Puts the default back for tests that run later in this process.
    platform::SetCaretBlinkMillis(530);
}
