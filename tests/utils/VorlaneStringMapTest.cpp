// Tests of the localised string map: table parsing, lookups and key expansion.
#include "utils/VorlaneStringMap.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/MemoryFileSource.h"

#include <gtest/gtest.h>

namespace {

// A key ends at the first blank or at the equals sign, while the text after the sign keeps its
// leading space. An unknown escape such as "\q" loses only its backslash, a backslash at the end
// of a line is dropped, and so is the carriage return.
const char kTable[] = "# comment=not a key\n"
                      "   # indented comment=no\n"
                      "@Greeting=Hello\r\n"
                      "@Padded   ignored words=text\n"
                      "@Spaced = leading space\n"
                      "@Escapes=a\\nb\\tc\\\\d\\qe\\\n"
                      "no equals sign\n"
                      "\n"
                      "@MixedCase=first\n"
                      "@mixedcase=last\n"
                      "@Empty=\n"
                      "@Hi=Hi\0@AfterNul=x\n"
                      "@High=\xe9t\xe9";

VorlaneStringMap MakeMap(const std::string& table)
{
    // The file source is gone once this function returns, so the tests rely on the map reading its
    // table in the constructor.
    testkit::MemoryFileSource files;
    files.Add("english.str", table);
    return VorlaneStringMap(files);
}

} // namespace

// The explicit length carries the table past its embedded NUL, and the minus one drops the
// literal's own terminator.
TEST(VorlaneStringMap, ParsesTheTableLineByLine)
{
    // The table holds a NUL, which ends a line like a line break.
    VorlaneStringMap map = MakeMap(std::string(kTable, sizeof(kTable) - 1));

    const std::pair<const char*, const char16_t*> cases[] = {
        {"@Greeting", u"Hello"},
        {"@Padded", u"text"},
        {"@Spaced", u" leading space"},
        {"@Escapes", u"a\nb\tc\\dqe"},
        {"@MIXEDCASE", u"last"},
        {"@Empty", u""},
        {"@Hi", u"Hi"},
        {"@AfterNul", u"x"},
        {"@High", u"\u00e9t\u00e9"},
    };
    for (const auto& [key, text] : cases) {
        const UIString* found = map.Find(key);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, text) << key;
    }
    EXPECT_EQ(map.Find("#"), nullptr);
    EXPECT_EQ(map.Find("no"), nullptr);
    // The two MixedCase lines share one entry because keys ignore case; the later text wins.
    EXPECT_EQ(map.Size(), 9u);
}

TEST(VorlaneStringMap, MissingKeysShowInParentheses)
{
    VorlaneStringMap map = MakeMap("@Known=yes\n");
    EXPECT_EQ(map.Lookup("@KNOWN"), u"yes");
    // A missing key is shown with the spelling it was asked for, not in a folded form.
    EXPECT_EQ(map.Lookup("@Unknown"), u"(@Unknown)");
    UIString out = u"old";
    map.LookupInto("@Other", out);
    EXPECT_EQ(out, u"(@Other)");
    EXPECT_EQ(map.LookupString("@known"), u"yes");

    // A long key (keys can come from server texts) is cut so that the shown text stays within the buffer.
    const std::string longKey(400, 'k');
    const UIString& shown = map.Lookup(longKey);
    // One unit is left for a terminator. The two parentheses count as well, so kMissingTextUnits -
    // 3 units of the key remain.
    EXPECT_EQ(shown.size(), VorlaneStringMap::kMissingTextUnits - 1);
    EXPECT_EQ(shown.front(), u'(');
    EXPECT_EQ(shown.back(), u')');
}

TEST(VorlaneStringMap, MissingTableLeavesTheMapEmptyWithAnErrorLine)
{
    // The sink must exist before the map, because the error line is written during construction.
    testkit::CapturingLogSink log;
    testkit::MemoryFileSource files;
    VorlaneStringMap map(files);
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Lookup("@Any"), u"(@Any)");
    EXPECT_TRUE(log.Contains("english.str"));
}

TEST(VorlaneStringMap, ExpandKeysReplacesWholeTokensOnly)
{
    VorlaneStringMap map = MakeMap("@Name=Vorlane\n@Two=2\n");
    // A token runs from "@" to the next blank or "@" and is replaced only if all of it is a known
    // key. It may start inside a word, as in "mail@Name", and a unit above 255 such as U+0141
    // belongs to it, so that key is not found.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Welcome to @Name", u"Welcome to Vorlane"},
        {u"@name!", u"@name!"}, // punctuation belongs to the token
        {u"@Name@Two @Missing\t@Two\n", u"Vorlane2 @Missing\t2\n"},
        {u"@", u"@"},
        {u"mail@Name", u"mailVorlane"},
        {u"@Name\u0141", u"@Name\u0141"},
        {u"", u""},
    };
    for (const auto& [text, expected] : cases) {
        // The old text must be gone afterwards: expansion replaces the output instead of
        // appending, even for an empty input.
        UIString out = u"stale";
        map.ExpandKeys(text, out);
        EXPECT_EQ(out, expected);
    }

    std::string narrow = "stale";
    // A vertical tab ends a token as a space does, whereas the full stop becomes part of it and
    // leaves "@Name." unexpanded.
    map.ExpandKeysNarrow("@Name\v@two @Name.", narrow);
    EXPECT_EQ(narrow, "Vorlane\v2 @Name.");
}

TEST(VorlaneStringMap, LaterTablesOverrideEarlierDefinitions)
{
    VorlaneStringMap map = MakeMap("@B=b\n@A=a\n@C=c\n");
    // Parse merges into the existing entries: "@a" replaces the text of "@A" and "@D" is new, so
    // three entries become four.
    map.Parse("@a=A2\n@D=d\n");
    EXPECT_EQ(map.Lookup("@A"), u"A2");
    EXPECT_EQ(map.Lookup("@D"), u"d");
    EXPECT_EQ(map.Size(), 4u);
}
