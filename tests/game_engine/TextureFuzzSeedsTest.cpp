// The seed corpora of the flat-pack, DDS texture and texture-base fuzz targets, made by our own writers:
// packs and indexes from the flat file's writer (one entry each: several entries are written in the order of
// the interned names' addresses, which differ from run to run) and the test builder, DDS files from the DDS
// builder, and the texture base through the chunk writer. The test checks the checked-in seeds against what
// the writers make now; VL_WRITE_FUZZ_SEEDS=1 in the environment writes them instead.
#include "game_engine/render/TextureBase.h"
#include "utils/ChunkWriter.h"

#include "FlatPackBuilders.h"
#include "TextureTestKit.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using platform::Format;

struct Seed {
    std::string target, name, contents;
};

void WriteAll(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), std::streamsize(contents.size()));
}

void AddFlatPackSeeds(std::vector<Seed>& seeds)
{
    testkit::TempDir dir;
    testkit::RecordingEngineHost host;
    const std::string path = dir.File("seed.fat");
    flatpacks::WritePack(host, path, {{"wall_l.dds", texturekit::Dds(Format::Dxt1, 8, 8, 2, 1)}}, true);
    const std::string pack = dir.Read("seed.fat");
    const std::string index = dir.Read("seed.fdx");
    seeds.push_back({"FlatFilePack", "written.fat", '\0' + pack});
    std::string withIndex = "\x01";
    flatpacks::PutLe32(withIndex, uint32_t(pack.size()));
    withIndex += pack + index;
    seeds.push_back({"FlatFilePack", "written_with_index", withIndex});
    seeds.push_back({"FlatFilePack", "cut_written_with_index", withIndex.substr(0, withIndex.size() - 6)});
    seeds.push_back({"FlatFilePack", "built_entries.fat",
                     '\0' + flatpacks::FlatBytes({{"", "nameless"},
                                                  {"a.dds", "first"},
                                                  {"b.dds", ""},
                                                  {"a.dds", "second"},
                                                  {std::string(119, 'n'), "long name"},
                                                  {"z", "!"}})});
}

void AddDdsSeeds(std::vector<Seed>& seeds)
{
    using texturekit::Dds;
    seeds.push_back({"DdsTextureLoad", "dxt1_64x64.dds", Dds(Format::Dxt1, 64, 64, 7, 1)});
    seeds.push_back({"DdsTextureLoad", "dxt5_8x8.dds", Dds(Format::Dxt5, 8, 8, 4, 1)});
    seeds.push_back({"DdsTextureLoad", "dxt3_4x4.dds", Dds(Format::Dxt3, 4, 4, 1, 1)});
    seeds.push_back({"DdsTextureLoad", "argb_8x8.dds", Dds(Format::A8R8G8B8, 8, 8, 2, 1)});
    const std::string cut = Dds(Format::Dxt1, 16, 16, 3, 1);
    seeds.push_back({"DdsTextureLoad", "cut_dxt1_16x16.dds", cut.substr(0, cut.size() - 20)});
    seeds.push_back({"DdsTextureLoad", "header_argb_512x256.dds", Dds(Format::A8R8G8B8, 512, 256, 0, 1)});
}

void AddTextureBaseSeeds(std::vector<Seed>& seeds)
{
    testkit::TempDir dir;
    ChunkWriter writer;
    writer.Open(dir.File("tbase.tdb"), true);
    writer.BeginChunk(TextureBase::kChunkName, TextureBase::kMajorVersion, 0);
    const std::pair<const char*, TextureBaseEntry> records[] = {
        {"rock", {23, 5, 7}}, {"grass", {7, 1, 2}}, {"untyped", {0, 3, 0}}};
    const int32_t count = 3;
    writer.Write(&count, 4);
    for (const auto& [name, entry] : records)
        TextureBase::WriteEntry(writer, InternedName(name), entry);
    writer.EndChunk();
    writer.Close();
    const std::string base = dir.Read("tbase.tdb");
    seeds.push_back({"TextureBaseFile", "tbase.tdb", base});
    seeds.push_back({"TextureBaseFile", "cut_tbase.tdb", base.substr(0, base.size() - 9)});
}

TEST(TextureFuzzSeeds, MatchWhatOurWritersMake)
{
    std::vector<Seed> seeds;
    AddFlatPackSeeds(seeds);
    AddDdsSeeds(seeds);
    AddTextureBaseSeeds(seeds);
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : seeds) {
        const std::string path = testkit::FixturesDir() + "/fuzz/" + seed.target + "/" + seed.name;
        if (write)
            WriteAll(path, seed.contents);
        EXPECT_EQ(testkit::ReadWholeFile(path), seed.contents) << path;
    }
}

} // namespace
