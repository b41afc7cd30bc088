// Tests of the settings-file reader and writer.
#include "platform/sys/PrivateProfile.h"
#include "platform/sys/FileAttributes.h"

#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Each line puts one parsing rule to the test: blanks around a key and its value, a comment that
// holds an equals sign, matching and unbalanced quotes, a line without an equals sign, a key
// repeated in another case and a padded section name. The second [DISPLAY] has a key that the
// first lacks, so a lookup that went on past the first matching section would show up.
const char* const kSample = "orphan=before any section\n"
                            "[Display]\n"
                            "  Width = 800  \n"
                            "; comment=not a key\n"
                            "Title=\"  spaced  \"\n"
                            "Quote='single'\n"
                            "Mixed=\"unbalanced'\n"
                            "no equals sign here\n"
                            "width=second width\n"
                            "\n"
                            "[ sound ]\n"
                            "volume=5\n"
                            "[DISPLAY]\n"
                            "Height=600\n";

// The marker text survives only if ReadProfileValue leaves its output alone when it finds nothing,
// so "<missing>" checks that as well as the absence. The call's own result is ignored here.
std::string Read(const std::string& path, const std::string& section, const std::string& key)
{
    std::string value = "<missing>";
    platform::ReadProfileValue(path, section, key, value);
    return value;
}

} // namespace

TEST(PrivateProfile, ReadsFirstMatchesWhateverTheCase)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("sample.ini", kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case table[] = {
        {"display", "WIDTH", "800"},
        {"Display", "Title", "  spaced  "},
        {"Display", "Quote", "single"},
        {"Display", "Mixed", "\"unbalanced'"},
        {"SOUND", "Volume", "5"},
        {"Display", "Height", "<missing>"},
        {"Display", "; comment", "<missing>"},
        {"Display", "orphan", "<missing>"},
        {"Nowhere", "x", "<missing>"},
    };
    // Width gives 800, not "second width", because the first matching key wins. Height stays
    // missing although the later [DISPLAY] has it, and "orphan" belongs to no section.
    for (const Case& c : table)
        EXPECT_EQ(Read(path, c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(Read(dir.File("absent.ini"), "Display", "Width"), "<missing>");

    // A repeated section is named once, in the spelling of its first header, and the blanks inside
    // "[ sound ]" are dropped.
    EXPECT_THAT(platform::ReadProfileSectionNames(path), ElementsAre("Display", "sound"));
    // Unlike a single lookup, reading a whole section returns both Width and width, in file order.
    // The comment and the line without an equals sign are left out, and so is the later section's
    // Height.
    EXPECT_THAT(platform::ReadProfileSection(path, "DISPLAY"),
                ElementsAre(Pair("Width", "800"), Pair("Title", "  spaced  "), Pair("Quote", "single"),
                            Pair("Mixed", "\"unbalanced'"), Pair("width", "second width")));
}

TEST(PrivateProfile, WritesKeepOrderAndCreateWhatIsMissing)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("sample.ini", "[A]\n"
                                                     "one=1\n"
                                                     "\n"
                                                     "; about B\n"
                                                     "[B]\n"
                                                     "x=y\n");
    // Only the value changes: the key is matched whatever its case and keeps the spelling it has
    // in the file.
    EXPECT_TRUE(platform::WriteProfileValue(path, "a", "ONE", "uno"));
    // A new key goes straight after the section's last key, ahead of the blank line, so the
    // comment about B stays next to its section.
    EXPECT_TRUE(platform::WriteProfileValue(path, "A", "two", "2"));
    EXPECT_TRUE(platform::WriteProfileValue(path, "C", "z", "last"));
    EXPECT_EQ(dir.Read("sample.ini"), "[A]\n"
                                      "one=uno\n"
                                      "two=2\n"
                                      "\n"
                                      "; about B\n"
                                      "[B]\n"
                                      "x=y\n"
                                      "[C]\n"
                                      "z=last\n");

    // Removing the only key leaves the empty [B] header behind; the second call returns false
    // because nothing is left to remove.
    EXPECT_TRUE(platform::DeleteProfileKey(path, "b", "X"));
    EXPECT_FALSE(platform::DeleteProfileKey(path, "b", "X"));
    // A section reaches to the next header, so the blank line and "; about B" go with [A].
    EXPECT_TRUE(platform::DeleteProfileSection(path, "A"));
    EXPECT_FALSE(platform::DeleteProfileSection(path, "A"));
    EXPECT_EQ(dir.Read("sample.ini"), "[B]\n"
                                      "[C]\n"
                                      "z=last\n");
}

TEST(PrivateProfile, WritingCreatesTheFileAndKeepsWindowsLineEnds)
{
    testkit::TempDir dir;
    EXPECT_TRUE(platform::WriteProfileValue(dir.File("new.ini"), "S", "k", "v"));
    EXPECT_EQ(dir.Read("new.ini"), "[S]\nk=v\n");

    const std::string path = dir.Write("crlf.ini", "[S]\r\nk=v\r\n");
    // The added line takes the line ends that the file already uses, here a carriage return and a
    // line feed.
    EXPECT_TRUE(platform::WriteProfileValue(path, "S", "k2", "w"));
    EXPECT_EQ(dir.Read("crlf.ini"), "[S]\r\nk=v\r\nk2=w\r\n");
}

TEST(PrivateProfile, RefusesTextsThatWouldBreakLinesAndReadOnlyFiles)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("s.ini", "[S]\nk=v\n");
    // Written as it stands, this value would add a section and a key of its own to the file.
    EXPECT_FALSE(platform::WriteProfileValue(path, "S", "k", "v\n[Other]\nx=1"));
    // The line "a=b=v" would read back as key "a", so a key may not hold an equals sign.
    EXPECT_FALSE(platform::WriteProfileValue(path, "S", "a=b", "v"));
    EXPECT_FALSE(platform::WriteProfileValue(path, "S]", "k", "v"));
    ASSERT_TRUE(platform::SetReadOnly(path, true));
    EXPECT_TRUE(platform::IsReadOnly(path));
    EXPECT_FALSE(platform::WriteProfileValue(path, "S", "k", "changed"));
    EXPECT_FALSE(platform::DeleteProfileSection(path, "S"));
    ASSERT_TRUE(platform::SetReadOnly(path, false));
    // One comparison covers all five refused calls: none of them may leave even a partial change.
    EXPECT_EQ(dir.Read("s.ini"), "[S]\nk=v\n");
}
