// The map contents file: written by our writer and read back through the file database, truncated at every
// byte, with another header version, section mesh names and refused map names.
#include "vlengine/MapContents.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/DiskFileDatabase.h"
#include "utils/FileBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

MapContents Sample()
{
    MapContents contents("map07");
    contents.headerValue1 = 12.5f;
    contents.headerValue2 = -3;
    for (const char* name : {"tech_plant", "tree", "Zenith", "warpgate"})
        contents.names.emplace_back(name);
    contents.lakes.emplace_back("lake01");
    contents.sections = {0, 37, 1023};
    contents.waterSections = {5};
    MapObjectRecord record;
    record.nameIndex = 0;
    record.instanceIndex = 3;
    record.position = {100.0f, 200.5f, 30.25f};
    record.scale = {1.0f, 2.0f, 0.5f};
    record.rotation[0] = 0;
    record.rotation[1] = -16;
    record.rotation[2] = 8192;
    contents.objects.push_back(record);
    record.nameIndex = 3;
    record.instanceIndex = 0;
    record.position = {4.0f, 5.0f, 6.0f};
    contents.objects.push_back(record);
    return contents;
}

void ExpectEqual(const MapContents& a, const MapContents& b)
{
    EXPECT_EQ(a.headerValue1, b.headerValue1);
    EXPECT_EQ(a.headerValue2, b.headerValue2);
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.lakes, b.lakes);
    EXPECT_EQ(a.sections, b.sections);
    EXPECT_EQ(a.waterSections, b.waterSections);
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&a.objects[i], &b.objects[i], sizeof(MapObjectRecord))) << i;
    }
}

// The bytes our writer produces for the contents.
std::string Written(const MapContents& contents)
{
    testkit::DiskFileDatabase files;
    EXPECT_TRUE(contents.Write(files.directory.Path()));
    return files.directory.Read(MapContents::FileName(contents.name.Text()));
}

bool ReadBytes(const std::string& bytes, MapContents& out)
{
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    FileBuffer file(InternedName("contents_cut.mpo"), std::move(data), static_cast<uint32_t>(bytes.size()),
                    true);
    return out.Read(file);
}

TEST(MapContentsTest, WrittenContentsLoadBackEqualThroughTheFileDatabase)
{
    testkit::DiskFileDatabase files;
    const MapContents written = Sample();
    ASSERT_TRUE(written.Write(files.directory.Path()));
    files.Refresh();

    MapContents loaded("map07");
    ASSERT_TRUE(loaded.Load());
    ExpectEqual(written, loaded);
    EXPECT_STREQ(loaded.GetInstanceName(loaded.objects[0]).Text(), "Zenith");
    EXPECT_STREQ(loaded.GetInstanceName(loaded.objects[1]).Text(), "warpgate");
}

TEST(MapContentsTest, AnEmptyMapLoadsEmpty)
{
    testkit::DiskFileDatabase files;
    MapContents empty("map02");
    empty.headerValue1 = 3.0f;
    ASSERT_TRUE(empty.Write(files.directory.Path()));
    files.Refresh();
    MapContents loaded("map02");
    ASSERT_TRUE(loaded.Load());
    ExpectEqual(empty, loaded);
}

TEST(MapContentsTest, MissingFileAndUnsafeNamesFail)
{
    testkit::DiskFileDatabase files;
    testkit::CapturingLogSink log;
    EXPECT_FALSE(MapContents("map09").Load());
    for (const char* name : {"../map01", "map 01", "", "map01\nbatch x"}) {
        MapContents contents(name);
        EXPECT_FALSE(contents.Write(files.directory.Path())) << name;
        EXPECT_FALSE(contents.Load()) << name;
    }
    EXPECT_TRUE(log.Contains("Refused the map name"));
}

TEST(MapContentsTest, SectionCodesNameTheirTileColumnAndRow)
{
    const MapContents contents("map01");
    EXPECT_EQ(contents.SectionMeshName(37, false), "map010501");
    EXPECT_EQ(contents.SectionMeshName(37, true), "map01_oc0501");
    EXPECT_EQ(contents.SectionMeshName(1023, false), "map013131");
}

TEST(MapContentsTest, AnotherHeaderVersionLoadsEmptyAndKeepsTheSeaLevel)
{
    std::string bytes = Written(Sample());
    // The root header is 22 bytes; the first chunk's version bytes follow its 16-byte name.
    ASSERT_EQ(bytes.compare(22, 10, "map_header"), 0);
    bytes[22 + 16] = 2;
    MapContents loaded;
    ASSERT_TRUE(ReadBytes(bytes, loaded));
    EXPECT_EQ(loaded.headerValue1, MapContents::kDefaultSeaLevel);
    EXPECT_TRUE(loaded.names.empty());
    EXPECT_TRUE(loaded.objects.empty());
}

TEST(MapContentsTest, CutAtEveryByteNeverReadsPastTheData)
{
    const std::string bytes = Written(Sample());
    for (size_t length = 0; length < bytes.size(); ++length) {
        MapContents loaded;
        ReadBytes(bytes.substr(0, length), loaded);
        // Whatever was read, no record holds a value the file did not have, and every name is real text.
        for (InternedName name : loaded.names)
            EXPECT_NE(name.Text(), nullptr);
        EXPECT_LE(loaded.objects.size(), 2u) << length;
        EXPECT_LE(loaded.sections.size(), 3u) << length;
    }
}

TEST(MapContentsTest, ATruncatedNameChunkReadsNullNamesAndZeroCounts)
{
    MapContents contents("map03");
    contents.names = {InternedName("abc"), InternedName("defgh")};
    std::string bytes = Written(contents);
    // Cut the second name short: the chunk length stays, so the chunk now runs past the file.
    const size_t at = bytes.find("defgh");
    ASSERT_NE(at, std::string::npos);
    MapContents loaded;
    EXPECT_FALSE(ReadBytes(bytes.substr(0, at + 2), loaded));
    ASSERT_EQ(loaded.names.size(), 0u);

    // A count larger than the names in an intact chunk reads "null" for the missing ones.
    const size_t count = bytes.find("abc") - 4;
    bytes[count] = 4;
    ASSERT_TRUE(ReadBytes(bytes, loaded));
    ASSERT_EQ(loaded.names.size(), 4u);
    EXPECT_STREQ(loaded.names[1].Text(), "defgh");
    EXPECT_STREQ(loaded.names[2].Text(), "null");
    EXPECT_TRUE(loaded.lakes.empty());
}

} // namespace
