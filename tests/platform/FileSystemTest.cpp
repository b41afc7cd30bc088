// File and directory operations in a temporary directory.
#include "platform/sys/FileSystem.h"
#include "platform/sys/File.h"
#include "platform/sys/FileAttributes.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs the platform's directory, copy, move, write, read and time calls on real files, each test
// in a temporary directory of its own. Results are checked by another route where there is one,
// such as stat, a fresh listing or the directory helper's own read. IsReadOnly looks at the
// owner's write bit and is false for a missing file too. The current directory belongs to the
// whole process, so the test that changes it must change it back.
bool IsReadOnly(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

TEST(FileSystem, ListsEntriesWithTheirTypes)
{
    testkit::TempDir dir;
    dir.Write("Mixed.Case", "x");
    dir.Write("sub/inner.txt", "y");
    // The link text is relative to the directory the link lies in, so this one reaches the file
    // and the next one reaches nothing.
    ASSERT_EQ(symlink("Mixed.Case", dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.File("dangling").c_str()), 0);

    platform::DirectoryReader reader;
    ASSERT_TRUE(reader.Open(dir.Path()));
    std::vector<std::pair<std::string, platform::EntryType>> seen;
    platform::DirectoryEntry entry;
    while (reader.Next(entry))
        seen.emplace_back(entry.name, entry.type);
    // The system lists entries in no set order. Sorting goes by byte value, which puts
    // "Mixed.Case" before the lower-case names.
    std::sort(seen.begin(), seen.end());
    using T = platform::EntryType;
    // Types are those of the link's target: a link to a file is Regular, a dangling one Other. The
    // file inside "sub" is absent because the reader does not descend.
    const std::vector<std::pair<std::string, T>> expected = {
        {".", T::Directory},    {"..", T::Directory}, {"Mixed.Case", T::Regular},
        {"dangling", T::Other}, {"link", T::Regular}, {"sub", T::Directory},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(reader.Open(dir.File("missing")));
}

TEST(FileSystem, CopyAndMoveReplaceExistingTargets)
{
    testkit::TempDir dir;
    const std::string source = dir.Write("source.bin", "new contents");
    const std::string target = dir.Write("target.bin", "old");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);

    // A read-only target is replaced once it is made writable, as the copy command does.
    ASSERT_TRUE(platform::MakeWritable(target));
    EXPECT_FALSE(IsReadOnly(target));
    // Made read-only again so that the copy itself has to cope with such a target.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_TRUE(platform::CopyFile(source, target));
    EXPECT_EQ(dir.Read("target.bin"), "new contents");
    EXPECT_FALSE(platform::CopyFile(dir.File("missing"), target));
    EXPECT_FALSE(platform::CopyFile(dir.Path(), target));

    dir.Write("moved.bin", "replaced");
    EXPECT_TRUE(platform::MoveFile(source, dir.File("moved.bin")));
    EXPECT_EQ(dir.Read("moved.bin"), "new contents");
    EXPECT_FALSE(platform::IsRegularFile(source));
    // The first move took the source away, so a second one has nothing to move.
    EXPECT_FALSE(platform::MoveFile(source, dir.File("again.bin")));
}

TEST(FileSystem, WritesWholeFilesAndMakesDirectoriesOnce)
{
    testkit::TempDir dir;
    ASSERT_TRUE(platform::WriteFileReplacing(dir.File("out.bin"), "abc", 3));
    // The second text is shorter on purpose: overwriting in place without truncating would leave
    // "dec".
    ASSERT_TRUE(platform::WriteFileReplacing(dir.File("out.bin"), "de", 2));
    EXPECT_EQ(dir.Read("out.bin"), "de");
    EXPECT_FALSE(platform::WriteFileReplacing(dir.File("no/such/dir/out.bin"), "x", 1));

    EXPECT_TRUE(platform::MakeDirectory(dir.File("made")));
    EXPECT_FALSE(platform::MakeDirectory(dir.File("made")));
    EXPECT_TRUE(platform::IsDirectory(dir.File("made")));

    // Nothing but the written file and the directory is left behind.
    platform::DirectoryReader reader;
    ASSERT_TRUE(reader.Open(dir.Path()));
    int count = 0;
    platform::DirectoryEntry entry;
    while (reader.Next(entry))
        ++count;
    // The reader also reports "." and "..", so with "out.bin" and "made" that is four; a leftover
    // temporary file would make five.
    EXPECT_EQ(count, 4);
}

TEST(FileSystem, FilesReadSeekAndRefuseDirectories)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("data.bin", "0123456789");
    platform::File file;
    // POSIX lets a directory be opened for reading, so File has to refuse it itself. The same
    // object must still open a real file afterwards.
    EXPECT_FALSE(file.Open(dir.Path(), platform::File::Mode::Read));
    ASSERT_TRUE(file.Open(path, platform::File::Mode::Read));
    EXPECT_EQ(file.Size(), 10);
    ASSERT_TRUE(file.Seek(6));
    char buffer[8] = {};
    // From offset 6 of 10 only four bytes remain, so the read into eight comes back short instead
    // of failing.
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
}

TEST(FileSystem, ChangesTheCurrentDirectory)
{
    testkit::TempDir dir;
    const std::string before = platform::CurrentDirectory();
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(platform::ChangeDirectory(dir.File("missing")));
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    char real[4096];
    // The system reports the current directory with symbolic links resolved, so the expected path
    // must be resolved too.
    ASSERT_NE(realpath(dir.Path().c_str(), real), nullptr);
    EXPECT_EQ(platform::CurrentDirectory(), real);
    ASSERT_TRUE(platform::ChangeDirectory(before));
}

TEST(FileSystem, ReadsModificationTimes)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("dated", "x");
    // The access time is left alone; the modification time is 1700000000 s and 250 ns, which
    // checks that the nanoseconds are not lost.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 250}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    int64_t nanoseconds = -1;
    ASSERT_TRUE(platform::ModificationTime(path, nanoseconds));
    EXPECT_EQ(nanoseconds, 1700000000LL * 1000000000 + 250);
    EXPECT_FALSE(platform::ModificationTime(dir.File("missing"), nanoseconds));
    // A failed call must leave the output as it was.
    EXPECT_EQ(nanoseconds, 1700000000LL * 1000000000 + 250);
}

} // namespace
