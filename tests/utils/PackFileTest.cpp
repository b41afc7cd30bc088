// Pack files end to end: built with the db_pack_ commands or the builder, reopened and read back, in every
// format version, and damaged or hostile packs read safely.
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/FatalErrorRecorder.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FileBuffer.h"
#include "utils/LittleEndian.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackBuilder.h"
#include "utils/LzoPackFile.h"
#include "utils/PackChecksum.h"
#include "utils/PackHeader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The generator is seeded, so a seed gives the same bytes in each run and a failure can be
// repeated. Random bytes don't compress, which brings out the case where a block holds its data as
// it is.
std::string Noise(size_t length, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// The lines repeat after 97 * 13 = 1,261 entries and differ little before that, so the text
// compresses well, unlike Noise().
std::string Text(size_t lines)
{
    std::string text;
    for (size_t i = 0; i < lines; ++i)
        text += "entry " + std::to_string(i % 97) + " = value " + std::to_string(i % 13) + "\n";
    return text;
}

// A null pointer becomes "(null)", so that one string comparison covers both a refused read and
// the bytes of a good one.
std::string AsText(const std::unique_ptr<uint8_t[]>& data, uint32_t length)
{
    return data ? std::string(reinterpret_cast<const char*>(data.get()), length) : "(null)";
}

// An index record: the name with its NUL, then the six words.
std::string Record(const std::string& name, uint32_t offset, uint32_t stored, uint32_t unpacked,
                   uint32_t checksum = 0)
{
    // The NUL is appended as a character, which keeps it in the string; the literal "\0" would add
    // nothing.
    std::string record = name + '\0';
    // The second, fourth and fifth words carry the offset, the stored size and the unpacked size.
    // The offset counts from the start of the data area, behind the header and the index, not from
    // the start of the file.
    for (uint32_t word : {0u, offset, 0u, stored, unpacked, checksum}) {
        uint8_t bytes[4];
        PutU32LE(bytes, word);
        record.append(reinterpret_cast<char*>(bytes), 4);
    }
    return record;
}

// The index table and the entries are both held as such blocks, so the raw packs use this for
// either.
std::string Block(const std::string& bytes)
{
    uint32_t length = 0;
    auto block = LzoBlock::Compress(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), length);
    return std::string(reinterpret_cast<const char*>(block.get()), length);
}

// Each test works inside a temporary directory made the current one, since packs are built and
// opened by bare name. Tests reach packs in two ways: Run() and Read() go through the
// DatabaseManager, while Open() and ReadEntry() use a single pack with the fixture's own index.
// Log lines and fatal errors are captured, so a test can go on after a fatal one and check its
// text.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        // Asked back from the system instead of taken from dir.Path(), because the two spellings
        // can differ, for instance through a symbolic link, and tests compare full pack paths with
        // this one.
        root = platform::CurrentDirectory();
    }
    void TearDown() override
    {
        // The manager goes first, while the directory and the capturing sinks still exist. The old
        // directory is restored before dir is destroyed, so the process isn't left standing in a
        // removed folder.
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    void Run(const std::string& line)
    {
        // Asking for the instance makes sure there is a manager when the line runs, also right
        // after a Destroy().
        DatabaseManager::Instance();
        parser.ExecuteLine(line);
    }

    std::string Read(const char* name)
    {
        uint32_t length = 0;
        const auto data = DatabaseManager::Instance()->ReadFile(InternedName(name), length);
        return AsText(data, length);
    }

    // Builds "<name>.pak" in the given version from in-memory files, the way the commands would.
    void Build(const std::string& name, uint32_t version,
               const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The bytes belong to the caller's list, which outlives the builder, so they stay valid
        // until Write() has run.
        LzoPackBuilder builder(name, version);
        for (const auto& [entry, bytes] : files)
            builder.AddMemoryFile(InternedName(entry.c_str()), reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size()));
        builder.Write();
    }

    // Writes a version 2 pack from raw index records and data area.
    void WriteRawPack(const std::string& name, const std::string& records, uint32_t fileCount,
                      const std::string& data, uint32_t statedIndexLength = 0)
    {
        const std::string index = Block(records);
        PackHeader header;
        header.indexStoredSize = static_cast<uint32_t>(index.size());
        // Zero stands for the true length; another value makes the header disagree with the index
        // block it describes.
        header.indexUnpackedSize =
            statedIndexLength != 0 ? statedIndexLength : static_cast<uint32_t>(records.size());
        header.fileCount = fileCount;
        // The checksum is seeded with the file count and covers the compressed index. It is right
        // even when the records are bad, so opening gets past it and has to deal with the records
        // themselves.
        header.indexChecksum = PackChecksum(fileCount, index.data(), index.size());
        std::FILE* file = std::fopen(dir.File(name + ".pak").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The header takes the full file name with its extension, the same name the pack is later
        // opened under, as the name can enter the header's checksum. Index and data follow with no
        // gap.
        header.Write((name + ".pak").c_str(), file, 2);
        std::fwrite(index.data(), 1, index.size(), file);
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }

    // Opens a pack straight into an index of its own.
    std::unique_ptr<LzoPackFile> Open(const std::string& name)
    {
        // Callers hold on to the returned pack while they read, because ReadEntry() goes from an
        // index entry back to its pack.
        return LzoPackFile::Open(name, root, index);
    }

    std::string ReadEntry(const std::string& name)
    {
        // "(absent)" means that the index has no such name and "(null)" that the entry exists but
        // gave no data, so tests can tell a skipped record from a failed read.
        const auto found = index.find(InternedName(name.c_str()));
        if (found == index.end())
            return "(absent)";
        uint32_t length = 0;
        const auto data = found->second.pack->ReadEntry(found->second, found->first, length);
        return AsText(data, length);
    }

    testkit::TempDir dir;
    std::string root;
    testkit::CapturingLogSink log;
    testkit::FatalErrorRecorder fatal;
    CommandParser parser;
    PackEntryIndex index;

private:
    std::string m_start;
};

TEST_F(PackTest, CommandsBuildAPackThatReopensByteExactAndRebuildsIdentically)
{
    const std::string text = Text(5000);
    const std::string noise = Noise(10000, 1);
    dir.Write("src/Text.txt", text);
    dir.Write("src/noise.bin", noise);
    dir.Write("src/tiny.txt", "x");
    dir.Write("src/empty.txt", "");
    dir.Write("Loose.dat", "loose bytes");

    const char* build[] = {"db_pack_begin data", "db_pack_name src", "db_pack_add Loose.dat", "db_pack_end"};
    for (const char* line : build)
        Run(line);
    // Four files come from src and one is Loose.dat. The empty file is counted among the five but
    // has no data to compress, which leaves four.
    EXPECT_TRUE(log.Contains("Compressed 4 of 5 files."));
    const std::string first = dir.Read("data.pak");
    ASSERT_EQ(first.substr(0, 4), "PACK");
    EXPECT_EQ(GetU32LE(reinterpret_cast<const uint8_t*>(first.data() + 4)), 2u);
    // The noise can't shrink, so the bound allows it in full and asks that the text, with all
    // heads and the index, take less than half its size.
    EXPECT_LT(first.size(), text.size() / 2 + noise.size());

    // The same commands run again over the existing pack. Equal bytes mean that nothing which
    // changes between runs, such as a time or leftover memory, gets into the file.
    for (const char* line : build)
        Run(line);
    EXPECT_EQ(dir.Read("data.pak"), first);

    DatabaseManager::Destroy();
    // A loose file now has the name of a packed one with other content. The read below must give
    // the packed text, so an opened pack goes before the disk.
    dir.Write("text.txt", "from disk");
    Run("db_open_pack data");
    EXPECT_EQ(Read("TEXT.TXT"), text);
    EXPECT_EQ(Read("noise.bin"), noise);
    EXPECT_EQ(Read("tiny.txt"), "x");
    EXPECT_EQ(Read("loose.dat"), "loose bytes");
    EXPECT_EQ(Read("empty.txt"), "(null)");

    // The random bytes would grow: their block holds them as they are.
    std::string packPath;
    uint32_t unpacked = 0;
    uint32_t stored = 0;
    ASSERT_TRUE(
        DatabaseManager::Instance()->GetPackEntryInfo(InternedName("noise.bin"), packPath, unpacked, stored));
    EXPECT_EQ(packPath, root + "/data.pak");
    // Stored data costs the block head and nothing more, and since version 2 isn't scrambled, the
    // noise can be found in the pack byte for byte.
    EXPECT_EQ(stored, noise.size() + LzoBlock::kHeadSize);
    EXPECT_NE(first.find(noise), std::string::npos);

    // Cleared so that the lines looked for below can come from the validation alone.
    log.Clear();
    Run("db_validate");
    EXPECT_TRUE(log.Contains("File text.txt passed validation check, " + std::to_string(text.size()) +
                             " bytes long."));
    // An empty file has a record but no data to read back, so validation counts it as failed,
    // though without a fatal error.
    EXPECT_TRUE(log.Contains("File empty.txt failed validation check."));
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(PackTest, EveryFormatVersionRoundTrips)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Mixed.TXT", Text(300)}, {"noise.bin", Noise(3000, 2)}, {"one.txt", "1"}};
    for (uint32_t version : {0u, 1u, 2u}) {
        // The first record of a name wins, so entries left from the previous version would hide
        // the ones of this pack, and they lead to a pack that has already been destroyed.
        index.clear();
        const std::string name = "Pack" + std::to_string(version);
        Build(name, version, files);
        const std::string bytes = dir.Read(name + ".pak");
        // Version 0 files start straight with the header words; the later versions put a tag and
        // the version number before them.
        EXPECT_EQ(bytes.substr(0, 4) == "PACK", version != 0) << version;
        // Scrambled versions show no block tag in the clear.
        EXPECT_EQ(bytes.find("LZO1") == std::string::npos, version != 2) << version;

        auto pack = Open(name);
        ASSERT_TRUE(pack->IsOpen());
        EXPECT_EQ(index.size(), 3u);
        EXPECT_EQ(ReadEntry("mixed.txt"), files[0].second) << version;
        EXPECT_EQ(ReadEntry("NOISE.BIN"), files[1].second) << version;
        EXPECT_EQ(ReadEntry("one.txt"), "1") << version;
        EXPECT_EQ(index.begin()->second.version, version);
    }
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(PackTest, DamageIsFatalWithTheTextOfWhatFailed)
{
    const std::vector<std::pair<std::string, std::string>> files = {{"a.txt", Text(400)},
                                                                    {"b.txt", Text(50)}};
    // A case with text but no reads must fail at open; with both, the open succeeds and the read
    // of that entry fails. A null text means that the damage goes unnoticed and the read still
    // gives the right content.
    struct Case {
        const char* what;
        uint32_t version;
        std::function<void(std::string&, size_t indexStart)> damage;
        const char* text; // expected at open, or at the read of the entry named by reads
        const char* reads;
    };
    // Flips one bit at a fixed place in the file, while flipIndex counts from the index, which
    // starts at a different place in version 0.
    auto flip = [](size_t at) { return [at](std::string& b, size_t) { b[at] ^= 0x08; }; };
    auto flipIndex = [](size_t at) { return [at](std::string& b, size_t start) { b[start + at] ^= 0x08; }; };
    // With the tag and version taking 8 bytes, 8 + 16 is the fifth header word, its checksum,
    // which version 2 doesn't verify. Index byte 20 lies behind the 12 bytes of block length,
    // checksum and tag, so it damages the payload. The block of b.txt comes last in the file, so
    // counting 40 bytes back from the end, or dropping the last byte, hits b.txt and leaves the
    // index and a.txt whole.
    const Case cases[] = {
        {"header checksum v2 opens", 2, flip(8 + 16), nullptr, "a.txt"},
        {"header checksum v1", 1, flip(8 + 16), "Checksum failed for pack file header pk.pak\r\n", nullptr},
        {"header word v0", 0, flip(9), "Checksum failed for pack file header pk.pak\r\n", nullptr},
        {"short header", 2, [](std::string& b, size_t) { b.resize(20); }, "Failed to read header\r\n",
         nullptr},
        {"index v2", 2, flipIndex(20), "Failed decompressing index table for pack file pk.pak\n\r\n",
         nullptr},
        {"index v1", 1, flipIndex(20), "Index table for pack pk.pak failed CRC check.\n\r\n", nullptr},
        {"index cut", 2, [](std::string& b, size_t start) { b.resize(start + 20); },
         "Failed reading index table for pack file pk.pak\r\n", nullptr},
        {"entry v2", 2, [](std::string& b, size_t) { b[b.size() - 40] ^= 0x08; },
         "Pack file decompression error b.txt\n\r\n", "b.txt"},
        {"entry v1", 1, [](std::string& b, size_t) { b[b.size() - 40] ^= 0x08; },
         "Compressed Pack file b.txt failed CRC check.\n\r\n", "b.txt"},
        {"entry cut", 2, [](std::string& b, size_t) { b.resize(b.size() - 1); },
         "Compressed Pack file b.txt failed file read.\n\r\n", "b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        index.clear();
        Build("pk", c.version, files);
        std::string bytes = dir.Read("pk.pak");
        // The header takes 5 * 4 = 20 bytes in version 0 and 28 with the tag and version before
        // it; the index follows at once.
        c.damage(bytes, c.version == 0 ? 20 : 28);
        dir.Write("pk.pak", bytes);
        // The recorder keeps the texts of earlier cases, so each case is judged by how many it
        // adds.
        const size_t before = fatal.Texts().size();
        auto pack = Open("pk");
        if (c.reads != nullptr) {
            ASSERT_EQ(fatal.Texts().size(), before);
            const std::string read = ReadEntry(c.reads);
            if (c.text == nullptr) {
                EXPECT_EQ(read, c.reads == std::string("a.txt") ? files[0].second : files[1].second);
            }
        }
        if (c.text == nullptr) {
            EXPECT_EQ(fatal.Texts().size(), before);
            continue;
        }
        ASSERT_EQ(fatal.Texts().size(), before + 1);
        const std::string& got = fatal.Texts().back();
        // The recorded text goes on with a "FILE: " part, which is cut off here so that the
        // comparison doesn't depend on where the error was raised.
        EXPECT_EQ(got.substr(0, got.find("FILE: ")), std::string("FATAL ERROR: ") + c.text);
        if (c.reads == nullptr) {
            // A pack that fails at open must leave no entries behind, or later lookups would lead
            // to it.
            EXPECT_TRUE(index.empty());
        }
    }
}

TEST_F(PackTest, ValidationReportsDamagedEntriesAndGoesOn)
{
    Build("startup", 2, {{"good.txt", Text(100)}, {"bad.txt", Text(200)}, {"zz.txt", "last"}});
    std::string bytes = dir.Read("startup.pak");
    // bad.txt is the first entry in name order; damage the middle of its block.
    const size_t dataStart = 28 + GetU32LE(reinterpret_cast<const uint8_t*>(bytes.data() + 8));
    // Byte 30 is past the 12 bytes of length, checksum and tag, so the payload changes and its
    // checksum no longer matches. The index stays whole and the pack still opens.
    bytes[dataStart + 30] ^= 0x20;
    dir.Write("startup.pak", bytes);

    Run("db_open_pack startup");
    Run("db_validate");
    // Validation turns the failure into log lines and goes on to the entries after it, whereas the
    // plain read of the same entry further down is fatal.
    EXPECT_TRUE(fatal.Texts().empty());
    EXPECT_TRUE(log.Contains("File bad.txt failed validation check."));
    EXPECT_TRUE(log.Contains("File good.txt passed validation check"));
    EXPECT_TRUE(log.Contains("File zz.txt passed validation check, 4 bytes long."));
    EXPECT_TRUE(log.Contains("Pack file decompression error bad.txt"));

    EXPECT_EQ(Read("bad.txt"), "(null)");
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_EQ(fatal.Texts()[0].rfind("FATAL ERROR: Pack file decompression error bad.txt\n", 0), 0u);
}

TEST_F(PackTest, TheFirstPackAndTheFirstRecordOfANameWin)
{
    Build("patch1", 2, {{"shared.txt", "newer"}});
    Build("startup", 2, {{"shared.txt", "older"}, {"base.txt", "base"}});
    // Both records fold to one name but point at different blocks, so the text read back shows
    // which record was kept. The second block starts where the first one ends, hence its offset of
    // first.size().
    const std::string first = Block("first");
    const std::string second = Block("second");
    WriteRawPack("dups",
                 Record("dup.txt", 0, uint32_t(first.size()), 5) +
                     Record("DUP.TXT", uint32_t(first.size()), uint32_t(second.size()), 6),
                 2, first + second);

    Run("db_open_pack patch1");
    Run("db_open_pack startup");
    Run("db_open_pack dups");
    Run("db_open_pack missing");
    // Opening order decides: patch1 was opened before startup, so its copy hides the other, while
    // base.txt, found in startup alone, is still reached.
    EXPECT_EQ(Read("shared.txt"), "newer");
    EXPECT_EQ(Read("base.txt"), "base");
    EXPECT_EQ(Read("dup.txt"), "first");
    EXPECT_TRUE(log.Contains("Warning : Duplicate file shared.txt in pack startup.pak is also found in " +
                             root + "/patch1.pak"));
    EXPECT_TRUE(log.Contains("Warning : Duplicate file dup.txt in pack dups.pak"));
    EXPECT_TRUE(log.Contains("Pack file missing.pak not found."));
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(PackTest, HostileIndexesAreReadWithinTheirBounds)
{
    const std::string block = Block("payload");
    const uint32_t size = static_cast<uint32_t>(block.size());
    // Line ends before names and as terminators; a count above the records present; a cut last record.
    const std::string records = "\r\n" + Record("first.txt", 0, size, 7) +
                                Record("huge.txt", 0, 0x7FFFFFF0u, 7) + "cr.txt\r" +
                                Record("", 0, size, 7).substr(1) + Record("wrong.txt", 0, size, 8) +
                                Record("cut.txt", 0, size, 7).substr(0, 20);
    // The count says 100, but four whole records are present. The record of cr.txt drops its NUL
    // through substr(1), so the carriage return ends the name. The one of cut.txt keeps 20 bytes:
    // 8 for the name and 12 for three of its six words.
    WriteRawPack("hostile", records, 100, block);
    auto pack = Open("hostile");
    ASSERT_TRUE(fatal.Texts().empty());
    // The entries are first, huge, cr and wrong. Bad sizes don't keep a record out of the index;
    // they show when the entry is read.
    EXPECT_EQ(index.size(), 4u);
    EXPECT_EQ(ReadEntry("first.txt"), "payload");
    EXPECT_EQ(ReadEntry("cr.txt"), "payload");
    EXPECT_EQ(ReadEntry("cut.txt"), "(absent)");
    EXPECT_EQ(ReadEntry("huge.txt"), "(null)");
    EXPECT_EQ(ReadEntry("wrong.txt"), "(null)");
    // The stored size of huge.txt reaches past the end of the file, so its read fails. The block
    // of wrong.txt is whole, but it unpacks to 7 bytes where the record says 8.
    ASSERT_EQ(fatal.Texts().size(), 2u);
    EXPECT_EQ(fatal.Texts()[0].rfind("FATAL ERROR: Compressed Pack file huge.txt failed file read.\n", 0),
              0u);
    EXPECT_EQ(fatal.Texts()[1].rfind("FATAL ERROR: Pack file decompression error wrong.txt\n", 0), 0u);

    // An index that states a length other than its block's is refused.
    index.clear();
    // The single record has 6 + 24 = 30 bytes. The index checksum is still right, so the false
    // length is what has to stop the open.
    WriteRawPack("lying", Record("a.txt", 0, size, 7), 1, block, 0x7FFFFFFFu);
    auto lying = Open("lying");
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(fatal.Texts().size(), 3u);
}

TEST_F(PackTest, BuilderSourcesThatCantBeReadGetEmptyRecords)
{
    LzoPackBuilder builder("partial", 2);
    // A source that doesn't exist is accepted here and still gets its place in the pack. The
    // second path for the same name is reported and not added.
    builder.AddFile(InternedName("missing.txt"), "no/such/file.txt");
    builder.AddFile(InternedName("missing.txt"), "another/path.txt");
    EXPECT_TRUE(log.Contains("Duplicate file specified in both no/such/file.txt and another/path.txt"));
    const std::string kept = "kept";
    EXPECT_TRUE(
        builder.AddMemoryFile(InternedName("Kept.txt"), reinterpret_cast<const uint8_t*>(kept.data()), 4));
    EXPECT_FALSE(
        builder.AddMemoryFile(InternedName("kept.TXT"), reinterpret_cast<const uint8_t*>(kept.data()), 4));
    builder.List();
    // Four calls leave two files, as a name already present is refused, whatever its case.
    EXPECT_TRUE(log.Contains("PackList: partial : 2 files"));
    builder.Write();
    EXPECT_TRUE(log.Contains("Failed to open file no/such/file.txt to evaulate for the pack file."));

    auto pack = Open("partial");
    ASSERT_EQ(index.size(), 2u);
    // A stored size of 0 marks the record without data. Reading it gives null and, as the last
    // check shows, no fatal error.
    EXPECT_EQ(index.at(InternedName("missing.txt")).storedSize, 0u);
    EXPECT_EQ(ReadEntry("missing.txt"), "(null)");
    EXPECT_EQ(ReadEntry("kept.txt"), "kept");

    // With nothing added, Write() logs the reason and creates no file, not even an empty pack.
    LzoPackBuilder empty("nothing", 2);
    empty.Write();
    EXPECT_TRUE(log.Contains("No files specified to pack."));
    EXPECT_FALSE(platform::IsRegularFile(dir.File("nothing.pak")));
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(PackTest, FileBuffersNavigateChunkFilesAndLinesFromPacks)
{
    // Two 22-byte heads and two bytes of data make a file of 46 bytes. The file's own head is
    // named "chunky", and the chunk "body" follows it directly.
    std::string chunky(22, '\0');
    std::string chunk(22, '\0');
    chunky.replace(0, 6, "chunky");
    chunky[16] = 1;
    chunky[18] = 1;
    chunk.replace(0, 4, "body");
    chunk[16] = 3;
    chunk[18] = 2;
    Build("startup", 2, {{"model.bin", chunky + chunk + "ok"}, {"list.txt", "one\r\ntwo\r\n#three\n"}});
    Run("db_open_pack startup");

    // The true flag has the buffer take the file as a chunk file. FindChunk() leaves the position
    // behind the head of the chunk, so the next two bytes read are its data, and with those gone
    // no further chunk follows.
    FileBuffer model(InternedName("model.bin"), true);
    EXPECT_EQ(model.GetChunkCount(), 1u);
    uint8_t major = 0, minor = 0;
    ASSERT_TRUE(model.FindChunk("body", major, minor));
    EXPECT_EQ(major, 3);
    char body[2];
    ASSERT_TRUE(model.ReadBytes(body, 2));
    EXPECT_EQ(std::string(body, 2), "ok");
    EXPECT_FALSE(model.NextChunk());

    // Without the flag the same bytes are plain data: there are no chunks to step through, and all
    // 22 + 22 + 2 = 46 bytes are still ahead.
    FileBuffer plain(InternedName("model.bin"));
    EXPECT_FALSE(plain.NextChunk());
    EXPECT_EQ(plain.Remaining(), 46u);

    struct Lines final : LineHandler {
        // Each line is copied into a string, so the list doesn't depend on how long the pointer
        // stays valid.
        void HandleLine(const char* line) override { lines.emplace_back(line); }
        std::vector<std::string> lines;
    } lines;
    FileBuffer list(InternedName("list.txt"));
    list.ForEachLine(lines);
    // The line ends are stripped, both characters of them, and the line that starts with # isn't
    // handed on.
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"one", "two"}));
}

} // namespace
