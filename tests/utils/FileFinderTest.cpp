// Directory enumeration: regular files only, lower-cased names, hidden names skipped, optional filter.
#include "utils/FileFinder.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/WildcardPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Takes its argument by value so the caller's list stays as it was. The order of enumeration is
// not part of what is tested, so lists with more than one name are compared after sorting.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileFinder, ListsRegularFilesWithLowerCasedNamesThroughAFilter)
{
    testkit::TempDir dir;
    dir.Write("ReadMe.TXT", "r");
    dir.Write("notes.txt", "n");
    dir.Write("data.bin", "d");
    dir.Write(".hidden.txt", "h");
    // The folder's own name fits *.txt, yet neither it nor the file inside may appear in a list:
    // folders are left out and not entered.
    dir.Write("folder.txt/inside.txt", "i");

    FileFinder all(nullptr, dir.Path().c_str());
    std::vector<std::string> names;
    EXPECT_EQ(all.ListAll(names), 3u);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"data.bin", "notes.txt", "readme.txt"}));

    WildcardPattern text("*.txt");
    FileFinder filtered(&text, dir.Path().c_str());
    std::string name;
    std::vector<std::string> real;
    names.clear();
    // RealName speaks of the entry found last, so it is read before the next call to Next.
    for (bool found = filtered.First(name); found; found = filtered.Next(name)) {
        names.push_back(name);
        real.push_back(filtered.RealName());
    }
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"notes.txt", "readme.txt"}));
    // Capitals sort before small letters in byte order, so ReadMe.TXT comes first here although
    // readme.txt comes last above.
    EXPECT_EQ(Sorted(real), (std::vector<std::string>{"ReadMe.TXT", "notes.txt"}));
    EXPECT_FALSE(filtered.Next(name));

    FileFinder missing(nullptr, dir.File("missing").c_str());
    EXPECT_FALSE(missing.First(name));
}

TEST(FileFinder, DeletesMatchingFilesOfTheCurrentDirectory)
{
    testkit::TempDir dir;
    dir.Write("a.tmp", "");
    dir.Write("B.TMP", "");
    dir.Write("keep.txt", "");
    dir.Write("single.dat", "");
    const std::string start = platform::CurrentDirectory();
    // DeleteMatchingFiles takes a pattern but no folder and works on the current directory. Were
    // this change to fail and the test go on, it would delete from the directory the tests were
    // started in, hence the assertion.
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    DeleteMatchingFiles("*.tmp");
    DeleteMatchingFiles("single.dat");
    // The current directory belongs to the whole process, so it is put back before later tests
    // run.
    platform::ChangeDirectory(start);

    FileFinder left(nullptr, dir.Path().c_str());
    std::vector<std::string> names;
    left.ListAll(names);
    EXPECT_EQ(names, (std::vector<std::string>{"keep.txt"}));
}

} // namespace
