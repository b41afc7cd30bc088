// Tests of typed INI reading and writing.
#include "utils/IniFile.h"

#include "platform/sys/LastError.h"
#include "testkit/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// The framework builds a new fixture for each test, so no test sees the values of another. The
// folder is declared before the file because members are initialised in that order and the path
// comes from it.
struct IniFileTest : ::testing::Test {
    testkit::TempDir dir;
    IniFile ini{dir.File("client.ini")};

    // A failed assertion here leaves this helper only; the calling test carries on.
    void SetValue(const std::string& value) { ASSERT_TRUE(ini.WriteString("Options", "value", value)); }
};

} // namespace

TEST_F(IniFileTest, ReadBoolAcceptsSixWordsInAnyCase)
{
    // Each row holds the text, the default and the expected result. The six words run with the
    // opposite default, so a fallback cannot pass for a parsed value, and "maybe" runs with both
    // defaults to show that it falls back. The quotes in the last row keep the leading space,
    // which stops the word from matching.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"YES", false, true},       {"True", false, true},   {"1", false, true},
        {"no", true, false},        {"FALSE", true, false},  {"0", true, false},
        {"maybe", true, true},      {"maybe", false, false}, {"yes please", false, false},
        {"\" yes\"", false, false},
    };
    for (const auto& [value, defaultValue, expected] : cases) {
        SetValue(value);
        EXPECT_EQ(ini.ReadBool("Options", "value", defaultValue), expected) << value << " " << defaultValue;
    }
    EXPECT_TRUE(ini.ReadBool("Options", "absent", true));
}

TEST_F(IniFileTest, ReadIntParsesLikeATextStream)
{
    // Parsing stops at the first character that does not fit, so 0x10 gives 0. Text without a
    // number and a number too large for 32 bits both give the default, -1; the large one is not
    // clamped.
    const std::pair<const char*, int32_t> cases[] = {
        {"12abc", 12}, {"abc", -1}, {"\" 42\"", 42}, {"-7", -7}, {"+5", 5}, {"99999999999", -1}, {"0x10", 0},
    };
    for (const auto& [value, expected] : cases) {
        SetValue(value);
        EXPECT_EQ(ini.ReadInt("Options", "value", -1), expected) << value;
    }
    EXPECT_EQ(ini.ReadInt("Options", "absent", 77), 77);
}

TEST_F(IniFileTest, ReadFloatPassesTheDefaultThroughItsText)
{
    // The default is turned into text with six significant digits and read back, so 0.123456789
    // returns as 0.123457.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Options", "absent", 0.123456789), 0.123457);
    const std::pair<const char*, double> cases[] = {{"2.5x", 2.5}, {"1e3", 1000.0}, {"x", 9.0}};
    for (const auto& [value, expected] : cases) {
        SetValue(value);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Options", "value", 9.0), expected) << value;
    }
}

TEST_F(IniFileTest, WritesUseStreamTextForms)
{
    ASSERT_TRUE(ini.WriteBool("Options", "flag", true));
    ASSERT_TRUE(ini.WriteInt("Options", "count", -42));
    // Six significant digits are kept, so the last digit of 1234567 is lost in the file.
    ASSERT_TRUE(ini.WriteFloat("Options", "ratio", 1234567.0));
    ASSERT_TRUE(ini.WriteFloat("Options", "half", 0.5));
    EXPECT_EQ(dir.Read("client.ini"), "[Options]\nflag=true\ncount=-42\nratio=1.23457e+06\nhalf=0.5\n");
    // Section and key names are found whatever their case.
    EXPECT_TRUE(ini.ReadBool("options", "FLAG", false));
    EXPECT_EQ(ini.ReadInt("Options", "count", 0), -42);
}

TEST_F(IniFileTest, EmptyArgumentsFailWithInvalidData)
{
    // Cleared before each failing call, so that the code read afterwards must come from that call
    // and not from an earlier one.
    platform::SetLastError(0);
    EXPECT_FALSE(ini.WriteString("Options", "key", ""));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidData);
    // The refused write must not leave a section heading or an empty key behind.
    EXPECT_EQ(dir.Read("client.ini"), "");

    platform::SetLastError(0);
    EXPECT_FALSE(ini.WriteInt("", "key", 1));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidData);
    SetValue("5");
    platform::SetLastError(0);
    EXPECT_EQ(ini.ReadInt("Options", "", 3), 3);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidData);
    platform::SetLastError(0);
    // A null default is refused even though the key exists and holds 5; the result is empty, not
    // the stored value.
    EXPECT_EQ(ini.ReadString("Options", "value", nullptr), "");
    EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidData);
    IniFile unnamed("");
    EXPECT_TRUE(unnamed.GetSectionNames().empty());
    EXPECT_FALSE(unnamed.WriteBool("Options", "flag", true));
}

TEST_F(IniFileTest, LongValuesAreReadWhole)
{
    // Long enough to show a cut if values were read through a small fixed buffer.
    const std::string value(5000, 'v');
    SetValue(value);
    EXPECT_EQ(ini.ReadString("Options", "value", ""), value);
}

TEST_F(IniFileTest, SectionsCanBeListedAndDeleted)
{
    ASSERT_TRUE(ini.WriteString("First", "a", "1"));
    ASSERT_TRUE(ini.WriteString("First", "b", "2"));
    ASSERT_TRUE(ini.WriteString("Second", "c", "3"));
    EXPECT_THAT(ini.GetSectionNames(), ElementsAre("First", "Second"));
    // The section is found in another case, and its pairs come back in file order.
    EXPECT_THAT(ini.GetSection("first"), ElementsAre(Pair("a", "1"), Pair("b", "2")));
    EXPECT_TRUE(ini.DeleteKey("First", "a"));
    EXPECT_TRUE(ini.DeleteSection("Second"));
    // Deleting one key keeps the section's heading and its other key, while deleting a section
    // takes its heading along.
    EXPECT_EQ(dir.Read("client.ini"), "[First]\nb=2\n");
}
