// Tests of the small file and system helpers.
#include "utils/FileHelpers.h"
#include "utils/SystemHelpers.h"

#include "testkit/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(FileHelpers, ReadOnlyFlagAndExistence)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("machine.ini", "x");
    EXPECT_TRUE(DiskFileExists(path.c_str()));
    // A folder counts as existing too, so a true result does not mean that the path can be opened
    // as a file.
    EXPECT_TRUE(DiskFileExists(dir.Path().c_str()));
    EXPECT_FALSE(DiskFileExists(dir.File("absent").c_str()));
    EXPECT_FALSE(IsFileReadOnly(path.c_str()));
    EXPECT_TRUE(SetFileReadOnly(path.c_str(), true));
    EXPECT_TRUE(IsFileReadOnly(path.c_str()));
    EXPECT_TRUE(SetFileReadOnly(path.c_str(), false));
    EXPECT_FALSE(IsFileReadOnly(path.c_str()));
    EXPECT_FALSE(SetFileReadOnly(dir.File("absent").c_str(), true));
    // The query gives false for an absent file as well, so false alone does not show that a
    // writable file is there. Setting the flag, by contrast, reports the absence.
    EXPECT_FALSE(IsFileReadOnly(dir.File("absent").c_str()));
}

TEST(FileHelpers, CopyReportsItsRealResult)
{
    testkit::TempDir dir;
    const std::string source = dir.Write("a.txt", "new");
    const std::string target = dir.Write("b.txt", "old");
    EXPECT_TRUE(CopyFileReplacing(source.c_str(), target.c_str()));
    EXPECT_EQ(dir.Read("b.txt"), "new");
    EXPECT_FALSE(CopyFileReplacing(dir.File("absent").c_str(), target.c_str()));
    // A copy that fails for want of a source must leave the target as it was, not emptied.
    EXPECT_EQ(dir.Read("b.txt"), "new");
}

TEST(FileHelpers, ReleasedFileOpensForAppendingAndBecomesWritable)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("handover.txt", "first\n");
    // The file starts out read-only, so the opening itself has to clear the flag before it can
    // append.
    ASSERT_TRUE(SetFileReadOnly(path.c_str(), true));
    std::FILE* file = OpenReleasedFile(path.c_str());
    ASSERT_NE(file, nullptr);
    std::fputs("second\n", file);
    // Closing flushes the buffered line; without it the read below could miss the second line.
    std::fclose(file);
    EXPECT_FALSE(IsFileReadOnly(path.c_str()));
    EXPECT_EQ(dir.Read("handover.txt"), "first\nsecond\n");
}

TEST(SystemHelpers, DuplicateWideStringCopiesWithTerminator)
{
    EXPECT_EQ(DuplicateWideString(nullptr), nullptr);
    char16_t* copy = DuplicateWideString(u"h\u00e9llo");
    ASSERT_NE(copy, nullptr);
    // The string is built from the bare pointer and so ends at the first terminator, which makes
    // this a check of the copied terminator too.
    EXPECT_EQ(std::u16string(copy), u"h\u00e9llo");
    // The caller owns the copy and gives it back with free, not delete.
    std::free(copy);
}

TEST(SystemHelpers, ColourIsUnchangedWithoutADialogAndDateTextIsFilled)
{
    // The top byte must come back as well, not just the three colour bytes.
    EXPECT_EQ(ChooseColour(0x80112233u), 0x80112233u);
    char date[kDateTextSize];
    FormatCurrentDate(date);
    // The text changes from day to day, so only its separator is checked.
    EXPECT_NE(std::string(date).find(", "), std::string::npos);
    char name[kLoginNameSize] = "x";
    EXPECT_TRUE(GetLoginName(name));
}
