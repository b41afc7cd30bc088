// Tests of files opened loaded, mapped and streamed, of flat packs with and without their index (written by
// our own writer and damaged by hand), of the chunk header's end rule and of file-time comparison.
#include "game_engine/render/FlatFile.h"
#include "game_engine/render/FileMemory.h"
#include "game_engine/render/FileNotOlderThan.h"
#include "utils/ChunkCursor.h"
#include "utils/ChunkHeader.h"

#include "FlatPackBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

using namespace flatpacks;

constexpr int32_t kModes[] = {FileMemory::kLoaded, FileMemory::kMapped, FileMemory::kStreamed};

std::string Located(FlatFile& pack, const char* name)
{
    int32_t length = -1;
    const uint8_t* data = pack.LocateFlatFile(InternedName(name), length);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)) : "<none>";
}

// Every entry of an opened pack by name and contents.
std::map<std::string, std::string> Contents(FlatFile& pack)
{
    std::map<std::string, std::string> contents;
    for (const auto& [name, entry] : pack.GetEntries())
        contents[name.Text()] = Located(pack, name.Text());
    return contents;
}

TEST(FileMemoryTest, OpensInEveryModeAndStreamsThroughTheWindow)
{
    // The file is one byte larger than the window, so no single read can hold it whole, and
    // offsets 1 and 2 fall on either side of the last read that fits.
    testkit::TempDir dir;
    std::string bytes(FileMemory::kWindowSize + 1, '\0');
    // Multiplying by 7 gives 256 different bytes before the pattern repeats, so a read that is off
    // by a few bytes cannot match by chance.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    const std::string path = dir.Write("big.bin", bytes);

    // Mode 5 must behave as the loaded and mapped modes do, giving the whole file through Data and
    // nothing through ReadAt.
    for (int32_t mode : {FileMemory::kLoaded, FileMemory::kMapped, 5}) {
        FileMemory file(path.c_str(), mode);
        ASSERT_NE(file.Data(), nullptr) << mode;
        EXPECT_EQ(file.Size(), int64_t(bytes.size()));
        EXPECT_EQ(std::memcmp(file.Data(), bytes.data(), bytes.size()), 0);
        EXPECT_EQ(file.ReadAt(0, 4), nullptr) << "only streamed files read through the window";
        file.Close();
        EXPECT_EQ(file.Data(), nullptr);
    }

    FileMemory streamed(path.c_str(), FileMemory::kStreamed);
    // For a streamed file a non-null Data says that the file is open; the contents are fetched
    // through ReadAt.
    ASSERT_NE(streamed.Data(), nullptr);
    EXPECT_EQ(streamed.Size(), int64_t(bytes.size()));
    // Offset 1 plus the window's size is exactly the file's size, so this read ends on the last
    // byte. From offset 2 the same length would run one byte over and is refused.
    const uint8_t* window = streamed.ReadAt(1, FileMemory::kWindowSize);
    ASSERT_NE(window, nullptr) << "exactly the window's size";
    EXPECT_EQ(std::memcmp(window, bytes.data() + 1, FileMemory::kWindowSize), 0);
    EXPECT_EQ(streamed.ReadAt(0, FileMemory::kWindowSize + 1), nullptr) << "one byte more than the window";
    EXPECT_EQ(streamed.ReadAt(2, FileMemory::kWindowSize), nullptr) << "past the end of the file";
    EXPECT_EQ(streamed.ReadAt(-1, 4), nullptr) << "before the start of the file";
    EXPECT_EQ(streamed.ReadAt(0, -1), nullptr);
    // Every read copies to the start of the one window.
    EXPECT_EQ(streamed.ReadAt(100, 1), window);
    // 100 * 7 = 700, which leaves 188 in a byte. The earlier pointer sees it because the window
    // itself was overwritten.
    EXPECT_EQ(window[0], uint8_t(100 * 7));

    for (int32_t mode : kModes)
        EXPECT_EQ(FileMemory(dir.File("missing.bin").c_str(), mode).Data(), nullptr) << mode;
    dir.Write("empty.bin", "");
    // An empty file opened loaded looks the same as a missing one: there is no data.
    EXPECT_EQ(FileMemory(dir.File("empty.bin").c_str(), FileMemory::kLoaded).Data(), nullptr);
}

class FlatFileTest : public ::testing::Test {
protected:
    std::string PackPath(const char* name = "pack.fat") const { return dir.File(name); }

    testkit::TempDir dir;
    testkit::RecordingEngineHost host;
    testkit::CapturingLogSink log;
};

// Our writer's packs open alike in every mode, from the pack alone and from its index: an entry without a
// name is "null", and a name of 119 characters still fits the streamed header walk's window.
TEST_F(FlatFileTest, PacksRoundTripInEveryModeWithAndWithoutIndex)
{
    const NamedBytes entries = {{"", "nameless"},
                                {"wall.dds", std::string(300, 'w')},
                                {std::string(119, 'n'), "longest name a streamed walk can take"},
                                {"z", "!"}};
    const std::map<std::string, std::string> expected = {
        {"null", "nameless"},
        {"wall.dds", std::string(300, 'w')},
        {std::string(119, 'n'), "longest name a streamed walk can take"},
        {"z", "!"}};
    // The round without an index comes first, while the new directory holds no index file for the
    // pack to be opened by.
    for (bool withIndex : {false, true}) {
        ASSERT_EQ(WritePack(host, PackPath(), entries, withIndex), 4);
        for (int32_t mode : kModes) {
            FlatFile pack(PackPath().c_str());
            EXPECT_EQ(pack.Open(mode), 4) << mode << " index " << withIndex;
            EXPECT_EQ(Contents(pack), expected) << mode << " index " << withIndex;
            EXPECT_EQ(pack.GetHandle()->type, EHT_FLAT_FILE);
            EXPECT_EQ(pack.GetHandle()->object, &pack);
        }
    }
    // A pack opened loaded or mapped saves again (over its own file) to a pack of the same entries.
    std::remove(FlatFile::IndexPath(PackPath().c_str()).c_str());
    for (int32_t mode : {FileMemory::kLoaded, FileMemory::kMapped}) {
        FlatFile pack(PackPath().c_str());
        pack.Open(mode);
        // The entries came from the very file being replaced, so their bytes have to survive until
        // they are written out again.
        EXPECT_EQ(pack.SaveFlatFile(), 4);
        FlatFile again(PackPath().c_str());
        EXPECT_EQ(again.Open(FileMemory::kStreamed), 4);
        EXPECT_EQ(Contents(again), expected) << mode;
    }
}

// The later of two entries of one name wins; the last entry, a few bytes from the end, is indexed also by the
// streamed header walk.
TEST_F(FlatFileTest, HandBuiltPacksIndexDuplicatesAndEmptyEntries)
{
    const NamedBytes entries = {{"a.dds", "first"}, {"b.dds", ""}, {"a.dds", "second"}, {"c.dds", "c"}};
    dir.Write("pack.fat", FlatBytes(entries));
    const std::vector<uint32_t> offsets = FlatOffsets(entries);
    for (bool withIndex : {false, true}) {
        // Five records stand for four entries: the nameless one points at the same six bytes as
        // the second "a.dds". The first "a.dds" comes before the second, so the later one can win
        // here too.
        if (withIndex)
            dir.Write("pack.fdx", IndexBytes({{"a.dds", offsets[0], 5},
                                              {"b.dds", offsets[1], 0},
                                              {"", offsets[2], 6},
                                              {"a.dds", offsets[2], 6},
                                              {"c.dds", offsets[3], 1}}));
        for (int32_t mode : kModes) {
            FlatFile pack(PackPath().c_str());
            // Open returns the declared count, duplicates included, so 4 goes with three distinct
            // names and 5 with four.
            EXPECT_EQ(pack.Open(mode), withIndex ? 5 : 4) << "the declared count";
            std::map<std::string, std::string> expected = {
                {"a.dds", "second"}, {"b.dds", ""}, {"c.dds", "c"}};
            if (withIndex)
                expected["null"] = "second";
            EXPECT_EQ(Contents(pack), expected) << mode << " index " << withIndex;
            EXPECT_EQ(Located(pack, "d.dds"), "<none>");
        }
    }
}

TEST_F(FlatFileTest, StreamedLookupsShareTheWindow)
{
    WritePack(host, PackPath(), {{"one", "11111"}, {"two", "22222"}}, false);
    FlatFile pack(PackPath().c_str());
    ASSERT_EQ(pack.Open(FileMemory::kStreamed), 2);
    int32_t length = 0;
    // In streamed mode the returned pointer is good only until the next lookup, so a caller that
    // needs the bytes longer has to copy them.
    const uint8_t* one = pack.LocateFlatFile(InternedName("one"), length);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], '1');
    const uint8_t* two = pack.LocateFlatFile(InternedName("two"), length);
    EXPECT_EQ(two, one);
    EXPECT_EQ(one[0], '2') << "the previous entry's bytes are overwritten";
}

// Damage stops indexing at the bad entry; the entries before it stay. Every case in every mode.
TEST_F(FlatFileTest, DamagedPacksKeepTheEntriesBeforeTheDamage)
{
    const NamedBytes good = {{"a", "aaaa"}, {"b", "bbbb"}, {"c", "cccc"}};
    const std::string whole = FlatBytes(good);
    // The pack header takes 20 bytes. An entry here is a name length of 4, a name with its
    // terminator of 2, a data length of 4 and 4 bytes of data, so the third begins at 20 + 2 * 14
    // = 48 and its data length at 48 + 6.
    const uint32_t third = 20 + 2 * (4 + 2 + 4 + 4); // where the third entry's header starts

    struct Case {
        const char* what;
        std::string bytes;
        int32_t indexed;
    };
    std::string nameTooLong = whole;
    // Numbers are stored low byte first, so FF 01 00 00 is 511 and, below, FE FF FF FF is -2.
    nameTooLong.replace(third, 4, std::string("\xFF\x01\x00\x00", 4)); // 511 characters
    std::string negativeName = whole;
    negativeName.replace(third, 4, std::string("\xFE\xFF\xFF\xFF", 4));
    std::string dataPastEnd = whole;
    // Claims 5 bytes where only the 4 of "cccc" remain, one more than the file holds.
    dataPastEnd.replace(third + 6, 4, std::string("\x05\x00\x00\x00", 4));
    std::string negativeData = whole;
    negativeData.replace(third + 6, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string countTooHigh = whole;
    // Byte 12 is the low byte of the entry count; nine are declared and three are there.
    countTooHigh[12] = 9;
    const Case cases[] = {
        {"name of 511 characters", nameTooLong, 2},
        {"negative name length", negativeName, 2},
        {"data past the end", dataPastEnd, 2},
        {"negative data length", negativeData, 2},
        {"count above the entries", countTooHigh, 3},
        {"header cut inside the third entry", whole.substr(0, third + 3), 2},
        {"cut inside the second entry's data", whole.substr(0, third - 1), 1},
    };
    for (const Case& c : cases) {
        dir.Write("pack.fat", c.bytes);
        for (int32_t mode : kModes) {
            // Cleared for each mode, so that the message looked for below comes from this opening
            // and not an earlier one.
            log.Clear();
            FlatFile pack(PackPath().c_str());
            // With damage, Open returns how many entries were indexed before it, not the count the
            // header declares.
            EXPECT_EQ(pack.Open(mode), c.indexed) << c.what << " mode " << mode;
            EXPECT_EQ(int32_t(pack.GetEntries().size()), c.indexed) << c.what << " mode " << mode;
            EXPECT_EQ(Located(pack, "a"), "aaaa") << c.what << " mode " << mode;
            EXPECT_TRUE(log.Contains("damaged")) << c.what << " mode " << mode;
        }
    }

    // Packs that are no flat files open with no entries.
    for (const std::string& bytes : {FlatBytes(good, 2), FlatBytes(good, 1, 1), "FLAX" + whole.substr(4),
                                     whole.substr(0, 19), std::string()}) {
        // Besides altered headers and a wrong signature there is a file of 19 bytes, one short of
        // the header, and an empty one. They give 0 without any entry being indexed.
        dir.Write("pack.fat", bytes);
        for (int32_t mode : kModes) {
            FlatFile pack(PackPath().c_str());
            EXPECT_EQ(pack.Open(mode), 0);
            EXPECT_TRUE(pack.GetEntries().empty());
        }
    }
}

TEST_F(FlatFileTest, DamagedIndexesKeepTheEntriesBeforeTheDamage)
{
    const NamedBytes entries = {{"a", "aaaa"}, {"b", "bbbb"}};
    const std::string pack = FlatBytes(entries);
    dir.Write("pack.fat", pack);
    const std::vector<uint32_t> at = FlatOffsets(entries);
    const auto size = static_cast<uint32_t>(pack.size());
    struct Case {
        const char* what;
        std::string index;
        int32_t indexed;
    };
    std::string truncated = IndexBytes({{"a", at[0], 4}, {"b", at[1], 4}});
    // Removing the last byte cuts into the second record and leaves the first one whole.
    truncated.resize(truncated.size() - 1);
    // An offset past the pack is refused even for an entry of no bytes. The data of "b" ends the
    // pack, so a length of 5 instead of 4 runs one byte over. Two bytes are too few to hold the
    // count.
    const Case cases[] = {
        {"offset past the pack", IndexBytes({{"a", at[0], 4}, {"b", size + 1, 0}}), 1},
        {"data past the pack", IndexBytes({{"a", at[0], 4}, {"b", at[1], 5}}), 1},
        {"name of 511 characters", IndexBytes({{"a", at[0], 4}, {std::string(511, 'b'), at[1], 4}}), 1},
        {"record cut short", truncated, 1},
        {"no count", std::string("\x01\x00", 2), 0},
    };
    for (const Case& c : cases) {
        dir.Write("pack.fdx", c.index);
        for (int32_t mode : kModes) {
            FlatFile file(PackPath().c_str());
            // Entries lost to a damaged index are not recovered by walking the pack: the pack
            // holds two whole entries, yet 1 or 0 is expected.
            EXPECT_EQ(file.Open(mode), c.indexed) << c.what;
            if (c.indexed > 0) {
                EXPECT_EQ(Located(file, "a"), "aaaa") << c.what;
            }
        }
    }
    // A name of 510 characters is the longest an index holds.
    dir.Write("pack.fdx", IndexBytes({{std::string(510, 'n'), at[0], 4}}));
    FlatFile longest(PackPath().c_str());
    EXPECT_EQ(longest.Open(FileMemory::kMapped), 1);

    // An index without its pack gives no entries.
    std::remove(PackPath().c_str());
    // The pack is gone but its index remains, and a record alone has no bytes to point at.
    dir.Write("pack.fdx", IndexBytes({{"a", at[0], 4}}));
    for (int32_t mode : kModes) {
        FlatFile orphan(PackPath().c_str());
        EXPECT_EQ(orphan.Open(mode), 0);
        EXPECT_TRUE(orphan.GetEntries().empty());
    }
}

TEST_F(FlatFileTest, BuildingAndSaving)
{
    // The source file exists only in the recording host, so AddToFlatFile must read it through the
    // host and not from the disk.
    host.files["one.dds"] = "111";
    FlatFile built(PackPath().c_str());
    EXPECT_TRUE(built.AddToFlatFile("one.dds"));
    EXPECT_FALSE(built.AddToFlatFile("missing.dds"));
    EXPECT_FALSE(built.AddToFlatFile(std::string(511, 'x').c_str())) << "names must fit the index";
    EXPECT_EQ(Located(built, "one.dds"), "111");
    EXPECT_FALSE(built.WriteIndexEntry(stdout, InternedName("one.dds")))
        << "a built entry has no pack offset";
    EXPECT_EQ(built.SaveFlatFile(), 1);
    // Equal bytes show that the two refused names left no trace in the entries or in the count.
    EXPECT_EQ(dir.Read("pack.fat"), FlatBytes({{"one.dds", "111"}}));

    // A streamed pack is not saved, and its file is left as it was.
    FlatFile streamed(PackPath().c_str());
    streamed.Open(FileMemory::kStreamed);
    log.Clear();
    EXPECT_EQ(streamed.SaveFlatFile(), 0);
    EXPECT_TRUE(log.Contains("streamed"));
    EXPECT_EQ(dir.Read("pack.fat"), FlatBytes({{"one.dds", "111"}}));

    FlatFile nowhere(dir.File("no/such/dir/pack.fat").c_str());
    // An entry is added first, so the 0 below comes from the missing directory and not from an
    // empty pack.
    nowhere.AddToFlatFile("one.dds");
    EXPECT_EQ(nowhere.SaveFlatFile(), 0);
}

TEST(FlatFileIndexPathTest, ReplacesTheLastFourCharacters)
{
    EXPECT_EQ(FlatFile::IndexPath("dds_ui.fat"), "dds_ui.fdx");
    EXPECT_EQ(FlatFile::IndexPath("maps/a_dxt1.fat"), "maps/a_dxt1.fdx");
    // A path of fewer than four characters has no ending to replace and gives an empty string.
    EXPECT_EQ(FlatFile::IndexPath(".fa"), "");
    EXPECT_EQ(FlatFile::IndexPath(std::string(511, 'p').c_str()), "") << "the index path must stay under 512";
    EXPECT_EQ(FlatFile::IndexPath(std::string(511 + 3, 'p').c_str()), "");
    // Starting one character in leaves 510: 506 are kept and the four of ".fdx" bring it back to
    // 510. The 511 characters above already give an empty string.
    EXPECT_EQ(FlatFile::IndexPath(std::string(511, 'p').c_str() + 1), std::string(506, 'p') + ".fdx");
}

// The header that ends exactly at the data's end reads; nothing after it does.
TEST(ChunkHeaderTest, AHeaderEndingAtTheDataEndReads)
{
    uint8_t bytes[ChunkHeader::kSize] = {'t', 'b', 'a', 's', 'e', 0};
    // Byte 16 is read as the major version and byte 18 as the low byte of the length.
    bytes[16] = 3;
    bytes[18] = 9;
    ChunkCursor cursor;
    cursor.Reset(bytes, sizeof(bytes), false);
    ChunkHeader header;
    EXPECT_TRUE(header.Read(cursor));
    EXPECT_TRUE(header.NameIs("tbase"));
    EXPECT_EQ(header.major, 3);
    EXPECT_EQ(header.length, 9u);
    EXPECT_TRUE(cursor.AtEnd());
    uint8_t more = 0;
    // At the end even a read of no bytes fails, so success always means that the cursor was still
    // inside the data.
    EXPECT_FALSE(cursor.ReadBytes(&more, 0));

    // With one byte fewer the whole header is refused.
    cursor.Reset(bytes, sizeof(bytes) - 1, false);
    EXPECT_FALSE(header.Read(cursor));
}

TEST(FileNotOlderThanTest, ComparesLastWriteTimes)
{
    testkit::TempDir dir;
    const std::string older = dir.Write("older", "o");
    const std::string newer = dir.Write("newer", "n");
    const std::string same = dir.Write("same", "s");
    // Sets the access and the write time alike. ASSERT_EQ returns only from this lambda, so the
    // test itself goes on after a failure here.
    auto setTime = [](const std::string& path, time_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // The two times differ by a single nanosecond, so a comparison of whole seconds would call
    // them equal and fail the first check.
    setTime(older, 1'000'000, 5);
    setTime(newer, 1'000'000, 6);
    setTime(same, 1'000'000, 6);
    EXPECT_FALSE(FileNotOlderThan(older.c_str(), newer.c_str()));
    EXPECT_TRUE(FileNotOlderThan(newer.c_str(), older.c_str()));
    // Equal times count as not older, and so does a missing file on either side.
    EXPECT_TRUE(FileNotOlderThan(same.c_str(), newer.c_str()));
    EXPECT_TRUE(FileNotOlderThan(dir.File("missing").c_str(), newer.c_str()));
    EXPECT_TRUE(FileNotOlderThan(older.c_str(), dir.File("missing").c_str()));
}

} // namespace
