// Tests of the texture type tables, the DDS header's format and type, and the texture base file.
#include "game_engine/render/TextureType.h"
#include "game_engine/render/DdsTextureHeader.h"
#include "game_engine/render/TextureBase.h"
#include "utils/ChunkCursor.h"
#include "utils/ChunkWriter.h"

#include "testkit/DdsBuilder.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::Format;

// The type tables are checked row by row, then the name lookups on their own. The levels column is
// the base-2 logarithm of the longer side, so the 1x1 level is not counted: 4x4 has 2 levels and
// 1024x512 has 10. The block-compressed sizes are the ARGB8 size divided by 8 for DXT1 or by 4 for
// DXT3 and DXT5, rounded down: 87 gives 10 and 21.
TEST(TextureTypeTest, TablesGiveSizesLevelsBytesAndNames)
{
    struct Case {
        int32_t type;
        const char* name;
        int32_t width, height, levels, size;
        Format format;
    } cases[] = {
        {1, "E3D_TT_DXT1_4X4", 4, 4, 2, 10, Format::Dxt1},
        {9, "E3D_TT_DXT1_1024X512", 1024, 512, 10, 2796332 / 8, Format::Dxt1},
        {10, "E3D_TT_DXT5_4X4", 4, 4, 2, 21, Format::Dxt5},
        {16, "E3D_TT_DXT5_256X256", 256, 256, 8, 349652 / 4, Format::Dxt5},
        {19, "E3D_TT_ARGB8_4X4", 4, 4, 2, 87, Format::A8R8G8B8},
        {26, "E3D_TT_ARGB8_512X512", 512, 512, 9, 1398228, Format::A8R8G8B8},
        {27, "E3D_TT_ARGB8_1024X512", 1024, 512, 10, 2796332, Format::A8R8G8B8},
        {28, "E3D_TT_ARGB8_512X256", 512, 256, 9, 0, Format::A8R8G8B8},
        {29, "E3D_TT_ARGB4444_4X4", 4, 4, 2, 0, Format::A4R4G4B4},
        {36, "E3D_TT_ARGB4444_512X512", 512, 512, 9, 0, Format::A4R4G4B4},
        {44, "E3D_TT_ARGB1555_512X512", 512, 512, 9, 0, Format::A1R5G5B5},
        {45, "E3D_TT_DXT3_4X4", 4, 4, 2, 21, Format::Dxt3},
        {53, "E3D_TT_DXT3_1024X512", 1024, 512, 10, 2796332 / 4, Format::Dxt3},
        {0, "E3D_TT_NONE", 0, 0, 0, 0, Format::Unknown},
        {54, "E3D_TT_NONE", 0, 0, 0, 0, Format::Unknown},
        {-1, "E3D_TT_NONE", 0, 0, 0, 0, Format::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(TextureTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(TextureTypeWidth(c.type), c.width) << c.type;
        EXPECT_EQ(TextureTypeHeight(c.type), c.height) << c.type;
        EXPECT_EQ(TextureTypeLevels(c.type), c.levels) << c.type;
        EXPECT_EQ(TextureTypeSize(c.type), c.size) << c.type;
        EXPECT_EQ(TextureTypeFormat(c.type), c.format) << c.type;
        // Types 0, 54 and -1 lie outside the table and share one fallback name, so only real types
        // can be read back. Adding 7 skips the prefix "E3D_TT_", which the lookup does not accept.
        if (c.type > 0 && c.type < TT_COUNT) {
            EXPECT_EQ(TextureTypeFromName(c.name + 7), c.type);
        }
    }
    // Every type's name reads back to it; the comparison ignores letter case and needs the whole name.
    for (int32_t type = 1; type < TT_COUNT; ++type)
        EXPECT_EQ(TextureTypeFromName(TextureTypeName(type) + 7), type);
    // The DXT5 sizes double from 4x4 at type 10, which puts 128x128 at 15. A name with its prefix,
    // one that lacks its last character and a null pointer each give 0, the type for none.
    EXPECT_EQ(TextureTypeFromName("dxt5_128x128"), 15);
    EXPECT_EQ(TextureTypeFromName("E3D_TT_DXT5_128X128"), 0);
    EXPECT_EQ(TextureTypeFromName("DXT5_128X12"), 0);
    EXPECT_EQ(TextureTypeFromName(nullptr), 0);

    EXPECT_STREQ(DownsamplePriorityName(1), "VERY_LOW");
    EXPECT_STREQ(DownsamplePriorityName(3), "MEDIUM");
    EXPECT_STREQ(DownsamplePriorityName(6), "NEVER_DOWNSAMPLE");
    // Priorities run from 1 to 6, so 0 and 7 test the values just outside both ends.
    EXPECT_STREQ(DownsamplePriorityName(0), "Unknown Priority");
    EXPECT_STREQ(DownsamplePriorityName(7), "Unknown Priority");
}

// Gives the type read from a whole DDS file in memory. The cursor is handed a writable pointer, so
// it works on a local copy, which has to live until the header has been read.
int32_t TypeOf(const std::vector<uint8_t>& file)
{
    ChunkCursor cursor;
    std::vector<uint8_t> copy = file;
    cursor.Reset(copy.data(), static_cast<uint32_t>(copy.size()), false);
    return DdsTextureType(cursor);
}

// A header gets a type only when its format and exact size are both in the table. Orientation
// counts: DXT1 at 1024x512 is type 9, but 512x1024 is 0. A4R4G4B4 and A1R5G5B5 give 0 here
// although the type table has entries for them.
TEST(DdsTextureHeaderTest, FormatsSizesAndTypes)
{
    struct Case {
        Format format;
        uint32_t width, height;
        int32_t type;
    } cases[] = {
        {Format::Dxt1, 4, 4, 1},          {Format::Dxt1, 256, 256, 7},     {Format::Dxt1, 1024, 512, 9},
        {Format::Dxt1, 1024, 1024, 0},    {Format::Dxt1, 512, 1024, 0},    {Format::Dxt1, 512, 256, 0},
        {Format::Dxt1, 2, 2, 0},          {Format::Dxt5, 512, 512, 17},    {Format::Dxt3, 8, 8, 46},
        {Format::Dxt2, 8, 8, 0},          {Format::Dxt4, 8, 8, 0},         {Format::A8R8G8B8, 64, 64, 23},
        {Format::A8R8G8B8, 512, 256, 28}, {Format::A8R8G8B8, 256, 512, 0}, {Format::A1R5G5B5, 64, 64, 0},
        {Format::A4R4G4B4, 64, 64, 0},    {Format::R5G6B5, 64, 64, 0},     {Format::R8G8B8, 64, 64, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = testkit::DdsHeader(c.format, c.width, c.height, 1);
        EXPECT_EQ(TypeOf(file), c.type) << uint32_t(c.format) << " " << c.width << "x" << c.height;
        // A new cursor is needed because parsing moves it past the header. The format and size
        // must come back even for the rows whose type is 0, so parsing does not depend on the type
        // table.
        std::vector<uint8_t> copy = file;
        ChunkCursor cursor;
        cursor.Reset(copy.data(), static_cast<uint32_t>(copy.size()), false);
        uint32_t width = 0, height = 0, levels = 0;
        EXPECT_EQ(ParseDdsHeader(cursor, width, height, levels), c.format);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(levels, 2u) << "the mip count plus one";
    }

    // The cursor stands after the header.
    std::vector<uint8_t> file = testkit::DdsHeader(Format::Dxt1, 4, 4, 1);
    // One byte of content follows the header. Exactly that byte must remain afterwards, so a
    // caller can go on to read the levels from the same cursor.
    file.push_back(0xAB);
    ChunkCursor cursor;
    cursor.Reset(file.data(), static_cast<uint32_t>(file.size()), false);
    EXPECT_EQ(DdsTextureType(cursor), 1);
    EXPECT_EQ(cursor.Remaining(), 1u);

    // Damaged headers.
    std::vector<uint8_t> badTag = testkit::DdsHeader(Format::Dxt1, 4, 4, 1);
    // Index 3 is the last character of the file's four-byte tag, which is a space in a valid DDS
    // file.
    badTag[3] = 'X';
    std::vector<uint8_t> badSize = testkit::DdsHeader(Format::Dxt1, 4, 4, 1);
    // Offset 4 holds the header's own size, which the DDS format fixes at 124.
    testkit::PatchDds32(badSize, 4, 120);
    std::vector<uint8_t> shortFile = testkit::DdsHeader(Format::Dxt1, 4, 4, 1);
    shortFile.pop_back();
    std::vector<uint8_t> rgbNoAlphaMask = testkit::DdsHeader(Format::A8R8G8B8, 4, 4, 1);
    // Offset 104 holds the alpha mask. With it cleared, the 32-bit pixels no longer match
    // A8R8G8B8.
    testkit::PatchDds32(rgbNoAlphaMask, 104, 0);
    for (const auto& damaged : {badTag, badSize, shortFile, rgbNoAlphaMask})
        EXPECT_EQ(TypeOf(damaged), 0);
}

TEST(ChunkCursorTokenTest, ReadsTextsInPlaceAndStopsAtTheEnd)
{
    char bytes[] = "\r\nfirst\0\nsecond\rthird\0\0tail";
    ChunkCursor cursor;
    // The length leaves out the zero the compiler adds to the literal, so "tail" has no terminator
    // inside the cursor's range.
    cursor.Reset(reinterpret_cast<uint8_t*>(bytes), sizeof(bytes) - 1, false);
    EXPECT_STREQ(cursor.ReadToken(), "first");
    EXPECT_STREQ(cursor.ReadToken(), "second");
    EXPECT_STREQ(cursor.ReadToken(), "third");
    EXPECT_STREQ(cursor.ReadToken(), "") << "a text that begins with a zero byte is empty";
    EXPECT_EQ(cursor.ReadToken(), nullptr) << "no terminator before the end";
    // The failed read has used up the unfinished text, so calling again gives null once more and
    // does not return to "tail".
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.ReadToken(), nullptr);

    // A text whose terminator is the last byte reads; nothing after it does.
    char last[] = "end";
    // Here the full array size is passed, 4 bytes, so the closing zero is part of the data.
    cursor.Reset(reinterpret_cast<uint8_t*>(last), sizeof(last), false);
    EXPECT_STREQ(cursor.ReadToken(), "end");
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(cursor.ReadToken(), nullptr);
}

class TextureBaseTest : public ::testing::Test {
protected:
    // Writes a "tbase.tdb" of the records (a chunk of the given major version) and serves it to the engine.
    void WriteBase(const std::vector<std::pair<std::string, TextureBaseEntry>>& records, uint8_t major = 3,
                   int32_t count = -1)
    {
        // The chunk holds the record count first and then the records, each written by the
        // engine's own WriteEntry. A negative count stands for the true number; any other value is
        // stored as given, so a test can promise more than it writes.
        ChunkWriter writer;
        ASSERT_TRUE(writer.Open(dir.File("tbase.tdb"), true));
        writer.BeginChunk("tbase", major, 0);
        const int32_t written = count >= 0 ? count : static_cast<int32_t>(records.size());
        writer.Write(&written, 4);
        for (const auto& [name, entry] : records)
            TextureBase::WriteEntry(writer, InternedName(name.c_str()), entry);
        writer.EndChunk();
        writer.Close();
        // The file is read back only after Close, when the writer is done with it.
        host.files["tbase.tdb"] = dir.Read("tbase.tdb");
    }

    testkit::TempDir dir;
    testkit::RecordingEngineHost host;
};

TEST_F(TextureBaseTest, RecordsRoundTripThroughTheFile)
{
    TextureBase written;
    written.SetEntry(InternedName("rock"), 23, 5, true, false, true);
    written.SetEntry(InternedName("grass"), 7, 1, false, true, false);
    written.SetEntry(InternedName("rock"), 24, 4, true, true, true); // replaces the first
    written.SetEntry(InternedName("untyped"), 0, 2, false, false, false);
    std::vector<std::pair<std::string, TextureBaseEntry>> records;
    // Setting "rock" twice leaves one entry, so three records are written from four calls.
    for (const auto& [name, entry] : written.GetEntries())
        records.emplace_back(name.Text(), entry);
    WriteBase(records);

    TextureBase base;
    base.Load();
    ASSERT_TRUE(base.IsLoaded());
    ASSERT_EQ(base.GetEntries().size(), 3u);
    const TextureBaseEntry* rock = base.GetEntry(InternedName("rock"));
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->type, 24);
    EXPECT_EQ(rock->priority, 4);
    // All three switches together give 7. For "grass" only the middle one is set, which gives 1,
    // so that switch is bit 0.
    EXPECT_EQ(rock->flags, 7);
    EXPECT_EQ(base.GetEntry(InternedName("grass"))->flags, 1);
    EXPECT_EQ(base.GetPriority(InternedName("grass")), 1);
    // The untyped record is still among the three entries counted above; GetEntry hides it, and
    // its stored priority of 2 is reported as 0.
    EXPECT_EQ(base.GetEntry(InternedName("untyped")), nullptr) << "type 0 is no record";
    EXPECT_EQ(base.GetPriority(InternedName("untyped")), 0);
    EXPECT_EQ(base.GetPriority(InternedName("unknown")), 0);
    // A newly made entry starts at medium priority, unlike a name without a record, which reports
    // 0.
    EXPECT_EQ(TextureBaseEntry().priority, DP_MEDIUM);

    // Loaded once: a changed file is not read again.
    host.files.erase("tbase.tdb");
    base.Load();
    EXPECT_EQ(base.GetEntries().size(), 3u);
}

TEST_F(TextureBaseTest, MissingOrDamagedFilesLeaveWhatCouldBeRead)
{
    TextureBase missing;
    missing.Load();
    // A missing file still counts as loaded, so IsLoaded does not tell whether anything was found.
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_TRUE(missing.GetEntries().empty());

    WriteBase({{"a", {1, 3, 0}}}, 2);
    TextureBase otherVersion;
    otherVersion.Load();
    EXPECT_TRUE(otherVersion.GetEntries().empty());

    // The count promises more records than the chunk holds; the later of two equal names wins.
    WriteBase({{"a", {1, 3, 0}}, {"b", {2, 3, 0}}, {"a", {5, 3, 0}}}, 3, 1000);
    // Reading stops at the end of the chunk and keeps the three whole records. They hold two
    // names, and "a" ends with type 5, not 1.
    TextureBase truncated;
    truncated.Load();
    EXPECT_EQ(truncated.GetEntries().size(), 2u);
    EXPECT_EQ(truncated.GetEntry(InternedName("a"))->type, 5);
}

} // namespace
