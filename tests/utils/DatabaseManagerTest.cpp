// The file database in a temporary directory: pack and disk precedence, directory indexing, the commands
// and the query operations, with in-memory packs.
#include "utils/DatabaseManager.h"
#include "FakePacks.h"
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/FileBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Each test gets its own temporary directory as the working directory of the process, with a log
// sink, a pack factory and a parser that exist before Db() first constructs the database. TearDown
// destroys the database while those members are still alive.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the move because the working directory belongs to the whole process;
        // without the way back, the next test would start in this one's directory.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        // Paths the database forms come from getcwd, which resolves links in the temporary path.
        root = platform::CurrentDirectory();
    }
    void TearDown() override
    {
        // The database goes first, then the process leaves the temporary directory; both happen
        // before the fixture's members are destroyed.
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // The database, constructed on first use so that files written before are indexed.
    DatabaseManager& Db() { return *DatabaseManager::Instance(); }

    // The whole file as text, or "(null)" when it can't be read.
    std::string Read(const char* name)
    {
        // Passed by reference and used only when ReadFile returns data. The string is built with
        // this length because file data has no terminating NUL.
        uint32_t length = 0;
        const auto data = Db().ReadFile(InternedName(name), length);
        return data ? std::string(reinterpret_cast<const char*>(data.get()), length) : "(null)";
    }

    // Runs a command line; the database registers its commands when it is constructed.
    void Run(const std::string& line)
    {
        // Without this call, a test whose first step is Run would parse its line before the
        // database commands exist.
        Db();
        parser.ExecuteLine(line);
    }

    // Members are destroyed in reverse order, so the parser goes before the pack factory, which
    // then puts the previous factory back, and dir goes after all of them.
    testkit::TempDir dir;
    std::string root;
    testkit::CapturingLogSink log;
    fakes::FakePackFactory packs;
    CommandParser parser;

private:
    std::string m_start;
};

// Each name is read twice, with disk reads off and then on. Text that comes back both times is
// from the pack; text that appears only the second time is from the disk.
TEST_F(DatabaseTest, PacksWinAndTheDiskIsReadOnlyWhileAllowed)
{
    packs.packs["startup"] = {{"both.txt", "pack"}, {"packonly.txt", "packed"}, {"emptyentry.txt", ""}};
    // The disk files have to be written before the Run below, which constructs the database and so
    // takes its first index.
    dir.Write("both.txt", "disk");
    dir.Write("diskonly.txt", "from disk");
    dir.Write("zero.txt", "");
    dir.Write("emptyentry.txt", "disk copy");
    Run("db_open_pack startup");

    // The rows in capitals show that case doesn't count, for pack entries or disk files. An empty
    // disk file reads as null even when disk reads are allowed, so ReadFile alone can't tell it
    // from a missing one.
    struct Case {
        const char* name;
        const char* locked;  // DiskReadAllowed 0
        const char* allowed; // DiskReadAllowed 1
    } cases[] = {
        {"both.txt", "pack", "pack"},
        {"BOTH.TXT", "pack", "pack"},
        {"PackOnly.txt", "packed", "packed"},
        {"diskonly.txt", "(null)", "from disk"},
        {"DISKONLY.TXT", "(null)", "from disk"},
        {"zero.txt", "(null)", "(null)"},
        {"emptyentry.txt", "(null)", "disk copy"}, // an entry recorded empty falls through to the disk
        {"missing.txt", "(null)", "(null)"},
    };
    for (const Case& c : cases) {
        // The flag keeps its value between reads, so it is set before both; otherwise each row
        // after the first would start with the 1 left by the row above.
        Db().DiskReadAllowed = 0;
        EXPECT_EQ(Read(c.name), c.locked) << c.name;
        Db().DiskReadAllowed = 1;
        EXPECT_EQ(Read(c.name), c.allowed) << c.name;
    }
    // The loop left disk reads on, yet IsInPack still says no to a file that can only come from
    // the disk.
    EXPECT_TRUE(Db().IsInPack(InternedName("PACKONLY.TXT")));
    EXPECT_FALSE(Db().IsInPack(InternedName("diskonly.txt")));
}

// Both directories hold same.txt. The one named first in db_addpath keeps the name, and the later
// file is reported in the log but can't be read by that name.
TEST_F(DatabaseTest, IndexesDirectoriesFirstComeFirstServedAndKeepsRealNames)
{
    dir.Write("one/same.txt", "first");
    dir.Write("two/same.txt", "second");
    dir.Write("one/sub/deep.txt", "nested");
    dir.Write("two/Mixed.LST", "capitals");
    Db().DiskReadAllowed = 1;

    Run("db_addpath one two");
    EXPECT_EQ(Read("same.txt"), "first");
    // Adding a directory doesn't descend into it: deep.txt lies in one/sub and is found only once
    // AddRelativePath names that directory further down.
    EXPECT_EQ(Read("deep.txt"), "(null)");
    EXPECT_EQ(Read("mixed.lst"), "capitals");
    // The lookup ignores case but the result has the file's real spelling, which is needed to open
    // it where the file system tells Mixed.LST from mixed.lst. A name that isn't indexed comes
    // back unchanged.
    EXPECT_EQ(Db().ResolvePath(InternedName("MIXED.lst")), root + "/two/Mixed.LST");
    EXPECT_EQ(Db().ResolvePath(InternedName("unknown.dat")), "unknown.dat");
    EXPECT_TRUE(log.Contains("Duplicate file warning.  File " + root + "/two/same.txt also located in " +
                             root + "/one/same.txt"));

    // Indexing a directory again changes nothing and warns of nothing.
    log.Clear();
    Run("db_addpath one");
    EXPECT_FALSE(log.Contains("Duplicate"));
    // Indexing has to leave the working directory as it was, because relative paths in later
    // commands resolve against it. The same is checked after the calls below.
    EXPECT_EQ(platform::CurrentDirectory(), root);

    // A directory that can't be entered is silently skipped.
    EXPECT_FALSE(Db().AddRelativePath("missing"));
    EXPECT_TRUE(Db().AddRelativePath("one/sub"));
    EXPECT_EQ(Read("deep.txt"), "nested");
    EXPECT_EQ(platform::CurrentDirectory(), root);
}

// Five commands are run, but only some reach the factory; the opened list shows which did and with
// what directory.
TEST_F(DatabaseTest, OpensEachPackOnceAndReportsWhereEntriesLive)
{
    packs.packs["patch1"] = {{"shared.txt", "newer"}};
    packs.packs["startup"] = {{"shared.txt", "older"}, {"base.txt", "base"}};
    dir.Write("local.txt", "x");
    Run("db_open_pack patch1");
    Run("db_open_pack startup /data/packs");
    Run("db_open_pack PATCH1");
    Run("db_open_pack nosuchpack");
    Run("db_open_pack a b c");

    // The three are patch1, startup and nosuchpack. The factory records a request before looking
    // the name up, so the missing pack counts. PATCH1 is stopped as a duplicate of patch1, and
    // three arguments only print the usage.
    ASSERT_EQ(packs.opened.size(), 3u);
    // With no second argument the pack is sought in the current directory, here root; with one,
    // the argument is passed on as it stands.
    EXPECT_EQ(packs.opened[0], std::make_pair(std::string("patch1"), root));
    EXPECT_EQ(packs.opened[1], std::make_pair(std::string("startup"), std::string("/data/packs")));
    EXPECT_TRUE(log.Contains("Attempted to open pack file PATCH1 twice."));
    EXPECT_TRUE(log.Contains("Usage: db_open_pack <packname>.PAK"));

    // Both packs hold shared.txt. The entry of the pack opened first stays, so a patch has to be
    // opened before the pack it overrides.
    EXPECT_EQ(Read("shared.txt"), "newer");
    std::string path;
    uint32_t unpacked = 0, stored = 0;
    ASSERT_TRUE(Db().GetPackEntryInfo(InternedName("base.txt"), path, unpacked, stored));
    EXPECT_EQ(path, "/data/packs/startup.pak");
    // The text "base" has 4 bytes, which the fake factory records as the unpacked size of the
    // entry.
    EXPECT_EQ(unpacked, 4u);
    EXPECT_FALSE(Db().GetPackEntryInfo(InternedName("local.txt"), path, unpacked, stored));

    std::string location;
    ASSERT_TRUE(Db().GetLocation(InternedName("base.txt"), location));
    EXPECT_EQ(location, "startup");
    // Nothing in this test turns DiskReadAllowed on, and local.txt is still located: the flag
    // governs reading a file, not finding it.
    ASSERT_TRUE(Db().GetLocation(InternedName("local.txt"), location));
    EXPECT_EQ(location, "directory");
    EXPECT_FALSE(Db().GetLocation(InternedName("none.txt"), location));
    EXPECT_EQ(Db().GetPath(InternedName("shared.txt")), root + "/patch1.pak");
    EXPECT_EQ(Db().GetPath(InternedName("local.txt")), root + "/local.txt");
    // GetPath has no way to report failure but the text "null", whereas GetLocation returns false
    // for the same name.
    EXPECT_EQ(Db().GetPath(InternedName("none.txt")), "null");
}

// A pack name, a disk file and a wildcard are mixed here to show that the queries cover both
// sources and return sorted lists.
TEST_F(DatabaseTest, QueriesListSortedMatches)
{
    packs.packs["startup"] = {{"zeta.txt", "z"}, {"alpha.dat", "a"}};
    packs.packs["patch2"] = {{"beta.txt", "b"}};
    dir.Write("Gamma.TXT", "g");
    Run("db_open_pack startup");
    Run("db_open_pack patch2");

    // Converts names to strings so that the expected lists can spell out both the order and the
    // lower-case form.
    auto texts = [](const std::vector<InternedName>& names) {
        std::vector<std::string> out;
        for (InternedName name : names)
            out.emplace_back(name.Text());
        return out;
    };
    std::vector<InternedName> found;
    // One match comes from each pack and one from the disk, where the file is called Gamma.TXT;
    // the list gives its name in lower case.
    EXPECT_EQ(Db().FindFiles("*.txt", found), 3u);
    EXPECT_EQ(texts(found), (std::vector<std::string>{"beta.txt", "gamma.txt", "zeta.txt"}));
    // A name without a wildcard is no exact lookup here: FindFiles returns nothing for zeta.txt
    // although startup holds it, and FindPacks given startup below lists both packs.
    EXPECT_EQ(Db().FindFiles("zeta.txt", found), 0u);
    EXPECT_EQ(Db().FindPacks("patch*", found), 1u);
    // The vector still held patch2 from the call before and ends with exactly two names, so the
    // query replaces its contents and doesn't append.
    EXPECT_EQ(Db().FindPacks("startup", found), 2u);
    EXPECT_EQ(texts(found), (std::vector<std::string>{"patch2", "startup"}));
    EXPECT_EQ(Db().ListLocation("*", "startup", found), 2u);
    EXPECT_EQ(texts(found), (std::vector<std::string>{"alpha.dat", "zeta.txt"}));
    // The word directory selects the files indexed from disk, here only Gamma.TXT. A location that
    // doesn't exist gives 0 matches, not an error.
    EXPECT_EQ(Db().ListLocation("*", "directory", found), 1u);
    EXPECT_EQ(Db().ListLocation("*", "nopack", found), 0u);
    std::vector<std::string> locations;
    EXPECT_EQ(Db().ListLocations(locations), 3u);
    EXPECT_EQ(locations, (std::vector<std::string>{"directory", "patch2", "startup"}));
}

TEST_F(DatabaseTest, DirectoryCommandsMoveAndIndex)
{
    dir.Write("sub/inner.txt", "inner");
    dir.Write("sub/.hidden", "h");
    dir.Write("sub/deeper/x.txt", "x");
    Db().DiskReadAllowed = 1;

    // One cd changes the database's own current directory, that of the process, and the index:
    // inner.txt becomes readable without a db_addpath.
    Run("cd sub");
    EXPECT_EQ(Db().CurrentDirectory(), root + "/sub");
    EXPECT_EQ(platform::CurrentDirectory(), root + "/sub");
    EXPECT_EQ(Read("inner.txt"), "inner");
    EXPECT_TRUE(log.Contains("Current working directory is now " + root + "/sub"));

    // Cleared so that the checks for absent names below speak only of what dir prints.
    log.Clear();
    Run("dir");
    EXPECT_TRUE(log.Contains("Directory: " + root + "/sub"));
    EXPECT_TRUE(log.Contains("inner.txt"));
    // The listing leaves out names that begin with a dot and leaves out subdirectories.
    EXPECT_FALSE(log.Contains(".hidden"));
    EXPECT_FALSE(log.Contains("deeper"));

    Run("cd");
    EXPECT_TRUE(log.Contains("Usage: db_chdir <dirname>"));
    // Returns to the startup directory, which cd didn't change, and takes the process back along
    // with the database.
    Run("db_restore");
    EXPECT_EQ(Db().CurrentDirectory(), root);
    EXPECT_EQ(platform::CurrentDirectory(), root);
    EXPECT_EQ(Db().StartupDirectory(), root);

    Run("db_mkdir made");
    EXPECT_TRUE(platform::IsDirectory(root + "/made"));
    EXPECT_TRUE(log.Contains("Successfull."));
    // The log still holds the success text of the first call, so only the error text can show how
    // this second one ended.
    Run("db_mkdir made");
    EXPECT_TRUE(log.Contains("Directory already exists or invalid path name."));
}

TEST_F(DatabaseTest, CopyAndMoveReplaceTargets)
{
    dir.Write("out/report.txt", "old");
    // With mode 0444 an ordinary user can't open the old target for writing, so a copy that merely
    // overwrote it would fail.
    ASSERT_EQ(chmod(dir.File("out/report.txt").c_str(), 0444), 0);
    dir.Write("report.txt", "new");
    dir.Write("in\\win.txt", "backslashed"); // one file whose name holds a backslash
    dir.Write("mover.txt", "moved");
    dir.Write("out/mover.txt", "stale");

    Run("db_copy report.txt out");
    EXPECT_EQ(dir.Read("out/report.txt"), "new");
    // The third argument names the copy; without it the source's own file name is used.
    Run("db_copy report.txt out renamed.txt");
    EXPECT_EQ(dir.Read("out/renamed.txt"), "new");
    // The target is named by what follows the last backslash, so in\win.txt arrives as
    // out/win.txt, even though the source is a single name on disk. The quotes are removed before
    // the command sees its arguments.
    Run("\"db_copy\" \"in\\win.txt\" out");
    EXPECT_EQ(dir.Read("out/win.txt"), "backslashed");
    EXPECT_TRUE(log.Contains("Copying File: report.txt to out/report.txt"));

    Run("db_move mover.txt out");
    EXPECT_EQ(dir.Read("out/mover.txt"), "moved");
    EXPECT_FALSE(platform::IsRegularFile(dir.File("mover.txt")));

    log.Clear();
    Run("db_copy missing.txt out");
    Run("db_move missing.txt out");
    EXPECT_TRUE(log.Contains("FILE COPY FAILED!"));
    EXPECT_TRUE(log.Contains("FILE MOVE FAILED!"));
    // Unlike db_copy, db_move takes no new name: with three arguments it stops before it announces
    // a move.
    Run("db_move a b c");
    EXPECT_FALSE(log.Contains("Moving File: a"));
}

TEST_F(DatabaseTest, FileCommandsStayUnderTheCurrentDirectory)
{
    // The database starts in "work"; its parent holds a file no command may touch.
    dir.Write("outside.txt", "kept");
    dir.Write("work/report.txt", "report");
    dir.Write("work/src/one.txt", "1");
    // The move has to come before Db(), so that the database starts in work and the directory from
    // SetUp is the parent to be kept untouched.
    ASSERT_TRUE(platform::ChangeDirectory(dir.File("work")));
    const std::string work = platform::CurrentDirectory();
    Db();

    using namespace std::string_literals;
    // The rows try the source, the target and the new name in turn, with parents and absolute
    // paths. src/../.. goes down one level and up two, so looking at the first part alone would
    // miss it. The elements are std::string because the s suffix keeps the bytes after a NUL;
    // src\0 is refused for its NUL alone.
    const std::string refused[] = {
        "db_copy ../outside.txt .",
        "db_copy report.txt ..",
        "db_copy report.txt . ../copied.txt",
        "db_copy /etc/hostname .",
        "db_copy report.txt /tmp",
        "db_move ../outside.txt .",
        "db_move report.txt src/../..",
        "db_mkdir ../made",
        "db_mkdir /tmp/vl_made",
        "cd ..",
        "cd /",
        "db_pack_begin ../escaped",
        "db_pack_name ..",
        "db_pack_add ../outside.txt",
        "db_pack_add /etc/hostname",
        // A NUL ends the name where the system reads it: what follows it never hides a parent or a root.
        "cd ..\0"s,
        "cd ..\0/src"s,
        "db_copy report.txt ..\0x"s,
        "db_move report.txt ..\0"s,
        "db_mkdir ..\0/made"s,
        "db_pack_begin ..\0escaped"s,
        "db_pack_add src\0"s,
    };
    for (const std::string& line : refused) {
        // PrintToString escapes the NUL bytes, so a failure names the exact row.
        SCOPED_TRACE(testing::PrintToString(line));
        // Without this, the refusal logged for one row would satisfy the check for every row after
        // it.
        log.Clear();
        Run(line);
        EXPECT_TRUE(
            log.Contains("was refused: the file commands take only paths under the current directory"));
        EXPECT_EQ(platform::CurrentDirectory(), work);
    }
    Run("db_pack_end");
    EXPECT_EQ(dir.Read("outside.txt"), "kept");
    EXPECT_FALSE(platform::IsRegularFile(dir.File("copied.txt")));
    EXPECT_FALSE(platform::IsDirectory(dir.File("made")));
    EXPECT_EQ(dir.Read("work/report.txt"), "report");
    // The factory logs each builder it is asked for, so an empty list means that no refused
    // db_pack_begin got as far as making one. The db_pack_end above gives a pack begun by mistake
    // its chance to be written.
    EXPECT_TRUE(packs.builders.empty());

    // Paths below the current directory work as before.
    Run("db_copy src/one.txt . two.txt");
    Run("db_mkdir src/deeper");
    Run("cd src/deeper");
    EXPECT_EQ(dir.Read("work/two.txt"), "1");
    EXPECT_EQ(platform::CurrentDirectory(), work + "/src/deeper");
}

// The entries differ in name and in content: two names lead out of or below the target directory,
// one entry is empty and one damaged. Only a.txt is a plain name with readable data.
TEST_F(DatabaseTest, ExtractWritesPlainNamesOnlyAndValidateReportsEachEntry)
{
    packs.packs["startup"] = {
        {"a.txt", "alpha"}, {"../escape.txt", "bad"},   {"sub/inner.txt", "bad"},
        {"gone.txt", ""},   {"broken.txt", "!damaged"},
    };
    dir.Write("out/.keep", "");
    Run("db_open_pack startup");
    // Extraction writes to the current directory, so ../escape.txt, if followed, would land beside
    // out; that is where the check below looks.
    Run("cd out");
    Run("db_extract");
    EXPECT_EQ(dir.Read("out/a.txt"), "alpha");
    EXPECT_FALSE(platform::IsRegularFile(dir.File("escape.txt")));
    EXPECT_FALSE(platform::IsRegularFile(dir.File("out/sub/inner.txt")));
    EXPECT_FALSE(platform::IsRegularFile(dir.File("out/gone.txt")));
    EXPECT_TRUE(log.Contains("Pack entry ../escape.txt was not extracted"));

    log.Clear();
    ASSERT_TRUE(platform::RemoveFile(dir.File("out/a.txt")));
    // With a.txt removed, the new file must come from this command. It is named as typed, A.TXT,
    // although the entry is a.txt. A name that is missing or refused doesn't stop the rest of the
    // list.
    Run("db_extract A.TXT missing.txt ../escape.txt");
    EXPECT_EQ(dir.Read("out/A.TXT"), "alpha");
    EXPECT_TRUE(log.Contains("Saving Extracted File: A.TXT : 5 bytes long"));
    EXPECT_TRUE(log.Contains("Failed to locate file missing.txt for extraction."));
    EXPECT_TRUE(log.Contains("File ../escape.txt was not extracted"));

    log.Clear();
    Run("db_validate");
    EXPECT_TRUE(log.Contains("File a.txt passed validation check, 5 bytes long."));
    // The fake pack returns null for an empty entry as it does for a damaged one, and validation
    // counts both as failed.
    EXPECT_TRUE(log.Contains("File gone.txt failed validation check."));
    EXPECT_TRUE(log.Contains("File broken.txt failed validation check."));
}

TEST_F(DatabaseTest, PackCommandsDriveTheBuilder)
{
    dir.Write("src/One.txt", "1");
    dir.Write("src/two.dat", "2");
    dir.Write("loose.txt", "l");
    dir.Write("Other.TXT", "o");
    Db();

    // No pack has been begun yet, so the first two commands can only complain, and db_pack_begin
    // without a name prints its usage.
    Run("db_pack_end");
    Run("db_pack_list");
    Run("db_pack_begin");
    EXPECT_TRUE(log.Contains("No valid pack file available."));
    EXPECT_TRUE(log.Contains("No pack system active."));
    EXPECT_TRUE(log.Contains("Usage: db_pack_begin <packname>"));

    // Beginning mypack while this one is open drops it unwritten: the factory ends up with two
    // logs, the first with 0 writes.
    Run("db_pack_begin discarded");
    Run("db_pack_begin mypack");
    Run("db_pack_name src");
    Run("db_pack_add *.txt");
    Run("db_pack_add Plain.Name");
    Run("db_pack_add loose.txt");
    Run("db_pack_list");
    Run("db_pack_end");
    // The pack is closed by the first db_pack_end, so this one must not write again; the count of
    // 1 below checks that.
    Run("db_pack_end");

    ASSERT_EQ(packs.builders.size(), 2u);
    EXPECT_EQ(packs.builders[0].writes, 0);
    const fakes::BuilderLog& built = packs.builders[1];
    EXPECT_EQ(built.name, "mypack");
    EXPECT_EQ(built.version, 2u);
    EXPECT_EQ(built.lists, 1);
    EXPECT_EQ(built.writes, 1);
    auto added = built.added;
    // A directory can be read in any order, so the two files from db_pack_name and the two from
    // *.txt are sorted within their own pairs. The order of the commands themselves is still
    // checked.
    std::sort(added.begin(), added.begin() + 2);
    std::sort(added.begin() + 2, added.begin() + 4);
    // Entry names are in lower case while source paths keep their spelling. db_pack_name records
    // full paths, db_pack_add the relative ones. The second loose.txt comes from the explicit add:
    // the commands don't merge duplicates.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"one.txt", root + "/src/One.txt"}, {"two.dat", root + "/src/two.dat"}, {"loose.txt", "loose.txt"},
        {"other.txt", "Other.TXT"},         {"loose.txt", "loose.txt"},
    };
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(log.Contains("Skipping File: Plain.Name it doesn't exist."));
    EXPECT_EQ(platform::CurrentDirectory(), root);
}

// A batch file is subject to the same rule as other reads: the one in the pack runs with disk
// reads off, the one on disk does nothing until they are turned on.
TEST_F(DatabaseTest, BatchFilesReadThroughTheDatabase)
{
    packs.packs["startup"] = {{"build_config.ini", "db_mkdir frompack\n"}};
    dir.Write("_options.lst", "# a comment\ndb_mkdir fromdisk\n");
    Run("db_open_pack startup");
    Run("batch build_config.ini");
    EXPECT_TRUE(platform::IsDirectory(dir.File("frompack")));

    Run("batch _options.lst");
    EXPECT_FALSE(platform::IsDirectory(dir.File("fromdisk")));
    Db().DiskReadAllowed = 1;
    Run("batch _options.lst");
    Db().DiskReadAllowed = 0;
    EXPECT_TRUE(platform::IsDirectory(dir.File("fromdisk")));
}

TEST_F(DatabaseTest, OnlyTheFirstInstanceOwnsTheCommands)
{
    dir.Write("sub/.keep", "");
    Db();
    DatabaseManager other;
    // The command is sent to the second instance, but it is the first that changes directory;
    // other keeps the one it was made in.
    other.CommandCallback(DatabaseManager::kChangeDirectory, {"cd", "sub"});
    EXPECT_EQ(Db().CurrentDirectory(), root + "/sub");
    EXPECT_EQ(other.CurrentDirectory(), root);
    // Constructing a second database doesn't replace the first as the parser's source of batch
    // files.
    EXPECT_EQ(parser.GetFileSource(), &Db());
}

TEST_F(DatabaseTest, FileBufferReadsAllOrNothing)
{
    dir.Write("five.bin", "abcde");
    Db().DiskReadAllowed = 1;

    FileBuffer buffer(InternedName("five.bin"));
    ASSERT_EQ(buffer.Size(), 5u);
    char out[8] = {};
    EXPECT_TRUE(buffer.ReadBytes(out, 2));
    EXPECT_EQ(std::string(out, 2), "ab");
    EXPECT_FALSE(buffer.ReadBytes(out, 4)); // only 3 left: nothing is copied
    EXPECT_TRUE(buffer.AtEnd());
    // The failed read leaves the position at 2 and sets the end flag, so AtEnd can be true while 3
    // bytes remain.
    EXPECT_EQ(buffer.Remaining(), 3u);
    EXPECT_FALSE(buffer.ReadBytes(out, 1)); // after the end flag every read fails

    // Reload clears the flag and starts from the first byte again, which is why all 5 can be read
    // next.
    ASSERT_TRUE(buffer.Reload());
    EXPECT_TRUE(buffer.ReadBytes(out, 5)); // the last bytes succeed and set the flag
    EXPECT_EQ(std::string(out, 5), "abcde");
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_FALSE(buffer.ReadBytes(out, 0));

    // Ownership passes to the caller, and the buffer is left with a null pointer and size 0, the
    // same state as one built for a missing file.
    const auto data = buffer.TakeData();
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);

    FileBuffer missing(InternedName("missing.bin"));
    EXPECT_EQ(missing.Data(), nullptr);
    EXPECT_EQ(missing.Size(), 0u);
    EXPECT_FALSE(missing.Reload());
}

} // namespace
