// Tests of the engine's texture-pack and texture flat-file members on a whole engine, with packs written by
// the flat file's own writer, and of the paletted-image load member.
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/FlatFile.h"
#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureType.h"

#include "FlatPackBuilders.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/DdsBuilder.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A one-level DXT1 texture file.
std::string Dxt1Tile()
{
    // An 8 x 8 DXT1 level is 2 x 2 blocks of 4 x 4 texels at 8 bytes a block, so one level needs
    // 32 bytes of block data after the header.
    std::vector<uint8_t> file = testkit::DdsHeader(platform::Format::Dxt1, 8, 8, 1);
    // A DXT1 block holds two 16-bit end colours and then sixteen 2-bit indices. The first colour
    // is 0xFFFF, white, and the zero indices all pick it, so the block is solid white.
    const uint8_t block[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    testkit::AppendLevel(file, platform::Format::Dxt1, 8, 8, block);
    return std::string(file.begin(), file.end());
}

// Gives each test a whole engine that starts without a device. A test that needs texture data
// attaches the recording device itself.
class Engine3dTextureMembersTest : public ::testing::Test {
protected:
    Engine3dTextureMembersTest() : engine(nullptr, &testkit::TestEngine::kSmallPools) {}

    // A pack of the entries written into the working directory; its name.
    std::string Pack(const std::string& name, const flatpacks::NamedBytes& entries)
    {
        // The writer returns the number of entries written, so a short or failed write shows here.
        // EXPECT is used because ASSERT cannot return from a function that has a value to return.
        EXPECT_EQ(flatpacks::WritePack(engine.host, name, entries, false), int32_t(entries.size())) << name;
        return name;
    }
    TextureFactory& Factory() { return *TextureFactory::Get(); }
    std::vector<std::string> ExtraPackNames()
    {
        // The names are copied into strings in the order the factory lists its packs, so a test
        // can compare both the content and the order in one check.
        std::vector<std::string> names;
        for (const FlatFile* pack : Factory().GetExtraPacks())
            names.push_back(pack->GetName().Text());
        return names;
    }

    // Members are built in this order and destroyed in reverse, so the sink exists before the
    // engine is made and until after it is gone.
    testkit::CapturingLogSink log;
    // Outlives the engine, whose textures may hold its resources.
    platform::RecordingDevice device;
    testkit::TestEngine engine;
};

TEST_F(Engine3dTextureMembersTest, TexturePacksTakeTheSlotOfTheirBitAndRefusedBitsChangeNothing)
{
    Engine3d& e = *engine;
    // 64 is 1 << 6, so the pack lands in slot 6. Its entry stone.dds is then found under the name
    // without the extension.
    EXPECT_TRUE(e.AddTexturePack(64, Pack("dds_first.fat", {{"stone.dds", "x"}}).c_str()));
    FlatFile* first = Factory().GetPack(6);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(e.IsTextureAvailable(InternedName("stone")));
    EXPECT_FALSE(e.IsTextureAvailable(InternedName("brick")));

    // 3 has two bits set and 0 has none, while 2 and 0x2000 are single bits that are refused as
    // well. The pack itself is well formed, so the refusal comes from the bit and not from the
    // file.
    for (int32_t refused : {2, 0x2000, 3, 0})
        EXPECT_FALSE(e.AddTexturePack(refused, Pack("dds_other.fat", {{"brick.dds", "x"}}).c_str()))
            << refused;
    // Walks all the slots, so a refused pack that had landed anywhere, or had displaced the one in
    // slot 6, would show.
    for (int32_t slot = 0; slot < TextureFactory::kSlotCount; ++slot)
        EXPECT_EQ(Factory().GetPack(slot), slot == 6 ? first : nullptr) << slot;

    // A second pack for the same bit takes over the slot: brick becomes available and stone is
    // lost. The pointer taken from the slot earlier is not used past this point.
    EXPECT_TRUE(e.AddTexturePack(64, Pack("dds_second.fat", {{"brick.dds", "x"}}).c_str()));
    ASSERT_NE(Factory().GetPack(6), nullptr);
    EXPECT_STREQ(Factory().GetPack(6)->GetName().Text(), "dds_second.fat");
    EXPECT_TRUE(e.IsTextureAvailable(InternedName("brick")));
    EXPECT_FALSE(e.IsTextureAvailable(InternedName("stone"))) << "the first pack was replaced";

    // These two bits are crossed: 0x8000 is bit 15 but fills slot 16, and 0x10000 is bit 16 but
    // fills slot 15. Code that derives the slot from the bit number alone would swap the two
    // packs.
    EXPECT_TRUE(e.AddTexturePack(0x8000, Pack("dds_map.fat", {{"m.dds", "x"}}).c_str()));
    EXPECT_TRUE(e.AddTexturePack(0x10000, Pack("dds_skies.fat", {{"s.dds", "x"}}).c_str()));
    EXPECT_STREQ(Factory().GetPack(16)->GetName().Text(), "dds_map.fat");
    EXPECT_STREQ(Factory().GetPack(15)->GetName().Text(), "dds_skies.fat");
    EXPECT_FALSE(e.AddTexturePack(1, "dds_missing.fat"));
}

// Pack names come from map names: nothing outside the working directory is opened.
TEST_F(Engine3dTextureMembersTest, PackNamesThatLeaveTheWorkingDirectoryAreRefused)
{
    Engine3d& e = *engine;
    // This pack does exist at its absolute path, so the refusal below must come from the form of
    // the name and not from a missing file.
    const std::string outside = engine.directory.Path() + "/" + Pack("dds_abs.fat", {{"a_dxt1.dds", "x"}});
    // The third name starts inside the directory but climbs out: it goes down one level and up
    // two. The others are an absolute path, a direct step to the parent, a network share and an
    // empty name.
    for (const std::string& name : {outside, std::string("../dds_abs.fat"), std::string("./maps/../../x.fat"),
                                    std::string("\\\\server\\x.fat"), std::string("")}) {
        // Cleared on each round so that the message found below belongs to this name and not to an
        // earlier one.
        log.Clear();
        EXPECT_FALSE(e.AddTexturePack(1, name.c_str())) << name;
        EXPECT_FALSE(e.LoadTextureFlatFile(name.c_str(), 0x8000, 0, 1)) << name;
        EXPECT_TRUE(log.Contains("refused the pack name")) << name;
    }
    EXPECT_FALSE(e.AddTexturePack(1, nullptr));
    EXPECT_EQ(Factory().GetPack(0), nullptr);
    EXPECT_TRUE(Factory().GetExtraPacks().empty());
}

TEST_F(Engine3dTextureMembersTest, AMapTextureFileReplacesTheLastMapsAndOtherFilesBindOnce)
{
    Engine3d& e = *engine;
    const std::string tile = Dxt1Tile();
    Pack("one_dxt1.fat", {{"grass_0.dds", tile}});
    Pack("two_dxt1.fat", {{"sand__0.dds", tile}});
    // False is the result for a file bound by this call; true means that it was bound before. Both
    // map files pass 0x8000, so the second takes the place of the first in the list.
    EXPECT_FALSE(e.LoadTextureFlatFile("one_dxt1.fat", 0x8000, 0, 0));
    EXPECT_FALSE(e.LoadTextureFlatFile("two_dxt1.fat", 0x8000, 0, 0));
    EXPECT_EQ(ExtraPackNames(), std::vector<std::string>{"two_dxt1.fat"});

    // Both packs carry the same entry, so the second one loaded names a texture that already
    // exists.
    Pack("props.fat", {{"crate__.dds", tile}});
    Pack("crates.fat", {{"crate__.dds", tile}});
    EXPECT_FALSE(e.LoadTextureFlatFile("props.fat", 16, 0, 1));
    EXPECT_TRUE(e.LoadTextureFlatFile("props.fat", 16, 0, 1)) << "bound before: nothing done";
    EXPECT_EQ(ExtraPackNames(), (std::vector<std::string>{"two_dxt1.fat", "props.fat"}));
    // The texture is registered under the entry's name without its last two characters and
    // extension, and it remembers the full entry name.
    Texture* crate = Factory().FindTexture(InternedName("crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->packEntryName.Text(), "crate__.dds");

    // A texture that holds data keeps it when a later file names it too. Data needs a device.
    e.SetDevice(&device);
    // With a device attached, this load gives the crate its data, which the next check needs as
    // its starting point.
    EXPECT_FALSE(e.LoadTextureFlatFile("crates.fat", 16, 0, 1));
    ASSERT_NE(crate->low, nullptr);
    // crate_2 also stands for the texture crate, so this pack offers a new source for a loaded
    // texture next to a new one, lamp.
    Pack("more.fat", {{"crate_2.dds", tile}, {"lamp__.dds", tile}});
    EXPECT_FALSE(e.LoadTextureFlatFile("more.fat", 4096, 0, 1));
    EXPECT_STREQ(crate->packEntryName.Text(), "crate__.dds");
    // The loaded crate keeps category 16 from its first file, while lamp takes 4096 from the new
    // one.
    EXPECT_EQ(crate->category, 16);
    ASSERT_NE(Factory().FindTexture(InternedName("lamp")), nullptr);
    EXPECT_EQ(Factory().FindTexture(InternedName("lamp"))->category, 4096);
}

TEST_F(Engine3dTextureMembersTest, TheFactorySettingsAndMapReleaseForward)
{
    Engine3d& e = *engine;
    e.SetTextureMemoryBudget(1234);
    EXPECT_EQ(Factory().GetTextureBudget(), 1234);
    e.SetTextureDetail(99);
    EXPECT_EQ(Factory().GetTextureLimit(), 99);
    e.SetTextureReleaseAllowed(false);
    EXPECT_FALSE(Factory().GetTrimCache());
    // The value 1 turns downsampling on and 0 turns it off; keep this direction in mind when
    // changing either side.
    e.SetHighTextureQuality(1);
    EXPECT_TRUE(Factory().GetDownsample());
    e.SetHighTextureQuality(0);
    EXPECT_FALSE(Factory().GetDownsample());
    EXPECT_EQ(e.GetAvailableTextureMemory(), 0u) << "no device";

    EXPECT_TRUE(e.PreloadTexture("terrain_map"));
    ASSERT_NE(e.LocateMaterial(InternedName("terrain_map")), nullptr);
    // Starts at -1 so that the zero checked below proves that the call wrote the count.
    int32_t count = -1;
    EXPECT_EQ(e.GetTexturePackUsage(2, count), 0);
    EXPECT_EQ(count, 0) << "nothing loaded";
    // No material named map_material was made in this test, yet the call succeeds because the
    // texture is there. It takes the texture's material with it, so the same call fails the second
    // time.
    EXPECT_TRUE(e.ReleaseMapTextures(InternedName("map_material"), InternedName("terrain_map")));
    EXPECT_EQ(Factory().FindTexture(InternedName("terrain_map")), nullptr);
    EXPECT_FALSE(e.ReleaseNamedMaterial(InternedName("terrain_map"))) << "released with the texture";
    EXPECT_FALSE(e.ReleaseMapTextures(InternedName("map_material"), InternedName("terrain_map")));
}

TEST_F(Engine3dTextureMembersTest, TextureTypesComeFromTheFilesHeader)
{
    engine.host.files["stone.dds"] = Dxt1Tile();
    engine.host.files["junk.dds"] = "not a texture";
    // The 8 x 8 tile is one size step above 4 x 4, hence the + 1. A file without a texture header
    // and a missing file both give 0.
    const struct {
        const char* name;
        int32_t type;
    } cases[] = {{"stone", TT_DXT1_4X4 + 1}, {"junk", 0}, {"missing", 0}};
    for (const auto& c : cases) {
        const InternedName name(c.name);
        // Set to true before each call so that the check proves the call clears it, also when no
        // type is found.
        bool flag = true;
        EXPECT_EQ(engine->GetTextureTypeId(&name, flag), c.type) << c.name;
        EXPECT_FALSE(flag);
    }
    bool flag = true;
    EXPECT_EQ(engine->GetTextureTypeId(nullptr, flag), 0);
}

TEST_F(Engine3dTextureMembersTest, TestLoadImageReportsWhetherTheImageLoads)
{
    Engine3d& e = *engine;
    // One byte for each of the 4 x 4 pixels, all using palette entry 3, and a palette of 256
    // colours at 3 bytes each, 768 in total.
    std::vector<uint8_t> pixels(16, 3);
    std::vector<uint8_t> palette(768, 0x40);
    ASSERT_TRUE(WriteGifImage("tiny.gif", 4, 4, pixels.data(), palette.data()));
    // The 3 x 4 image needs 12 of the 16 pixels. It is written without error, so its later refusal
    // comes from the loader's check of the width.
    ASSERT_TRUE(WriteGifImage("odd.gif", 3, 4, pixels.data(), palette.data()));
    // Keeps what the loads print out of the test's own output. The captured text is dropped, as
    // the check reads the log sink instead.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e.TestLoadImage("tiny.gif"));
    EXPECT_FALSE(e.TestLoadImage("odd.gif")) << "sides must be powers of two";
    EXPECT_FALSE(e.TestLoadImage("none.gif"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.Contains("Loaded Image: tiny.gif Wid: 4 Hit: 4"));
}

} // namespace
