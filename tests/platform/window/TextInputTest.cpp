// Typed text as 16-bit units: every UTF-8 length, surrogate pairs, and malformed input.
#include "platform/window/TextInput.h"

#include <gtest/gtest.h>

TEST(TextInputTest, Utf8BecomesUtf16UnitsAndMalformedSequencesBecomeOneReplacementEach)
{
    const struct {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"Az", u"Az"},
        {"\xC3\xA9", u"\u00E9"},               // two bytes
        {"\xE2\x82\xAC", u"\u20AC"},           // three bytes
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"}, // four bytes: a surrogate pair
        {"\xEF\xBF\xBF", u"\uFFFF"},           // the last unit of the first plane
        {"\x80x", u"\uFFFDx"},                 // stray continuation byte
        {"\xC3x", u"\uFFFDx"},                 // cut by an ASCII byte, which is kept
        {"\xE2\x82", u"\uFFFD"},               // cut at the end
        {"\xC0\xAF", u"\uFFFD"},               // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},       // beyond U+10FFFF
        {"\xFF!", u"\uFFFD!"},                 // never a lead byte
    };
    for (const auto& c : cases) {
        std::u16string out = u">";
        platform::AppendUtf16Units(c.utf8, out);
        EXPECT_EQ(out, u">" + c.units) << c.utf8;
    }
}
