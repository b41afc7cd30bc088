// Tests of device textures by type, the reuse cache and its trims, DDS level fills and the texture loads, on
// the recording device.
#include "game_engine/render/TextureFileLoader.h"
#include "game_engine/render/TextureType.h"
#include "platform/gfx/TexelDecoder.h"
#include "utils/ChunkCursor.h"

#include "TextureTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace texturekit;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class TextureLoadingTest : public TextureTest {
protected:
    TextureLoadingTest() { device.ClearCalls(); }

    // A texture of a type with its mip chain, made on the device (not from the cache).
    platform::Texture* Make(int32_t type)
    {
        platform::Texture* texture = nullptr;
        device.CreateTexture(uint32_t(TextureTypeWidth(type)), uint32_t(TextureTypeHeight(type)),
                             uint32_t(TextureTypeLevels(type)), 0, TextureTypeFormat(type),
                             platform::Pool::Managed, &texture);
        return texture;
    }

    // Fills a new texture of the type from DDS bytes.
    platform::Texture* Fill(int32_t type, const std::string& file, bool skip = false)
    {
        platform::Texture* texture = Make(type);
        bytes.assign(file.begin(), file.end());
        ChunkCursor cursor;
        cursor.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        uint8_t header[128];
        cursor.ReadBytes(header, sizeof(header));
        result = FillTextureFromDds(texture, kPlainTextureFace, cursor, skip, TextureTypeLevels(type));
        return texture;
    }

    std::vector<uint8_t> bytes;
    platform::GfxResult result = platform::kGfxFail;
};

TEST_F(TextureLoadingTest, TexturesOfATypeAndTheirReuse)
{
    platform::Texture* mipped = CreateTextureOfType(TT_DXT5_4X4 + 7, true, false);
    ASSERT_NE(mipped, nullptr);
    platform::Texture* target = CreateTextureOfType(TT_ARGB8_4X4 + 4, true, true);
    ASSERT_NE(target, nullptr);
    EXPECT_THAT(device.CallsStartingWith("CreateTexture"),
                ElementsAre(StartsWith("CreateTexture(512, 512, 9, 0x0, DXT5, 1) -> "),
                            StartsWith("CreateTexture(64, 64, 6, 0x1, A8R8G8B8, 0) -> ")));
    EXPECT_EQ(CreateTextureOfType(0, true, false), nullptr);
    EXPECT_EQ(CreateTextureOfType(TT_COUNT, true, false), nullptr);

    // A released texture serves the next texture of its type with a mip chain that is no render target.
    ReleaseDeviceTexture(mipped, TT_DXT5_4X4 + 7, false);
    EXPECT_EQ(TextureReuseCache::Get().GetEntries().size(), 1u);
    EXPECT_EQ(TextureReuseCache::Get().GetTotalBytes(), TextureTypeSize(TT_DXT5_4X4 + 7));
    platform::Texture* single = CreateTextureOfType(TT_DXT5_4X4 + 7, false, false);
    EXPECT_NE(single, mipped);
    EXPECT_EQ(CreateTextureOfType(TT_DXT5_4X4 + 7, true, false), mipped);
    EXPECT_TRUE(TextureReuseCache::Get().GetEntries().empty());
    EXPECT_EQ(TextureReuseCache::Get().GetTotalBytes(), 0);

    // Destroyed when asked, when it is not what its type makes (a render target, one level only, another
    // size), and always on a device without DXT5.
    const size_t live = device.LiveResourceCount();
    ReleaseDeviceTexture(target, TT_ARGB8_4X4 + 4, false);
    ReleaseDeviceTexture(single, TT_DXT5_4X4 + 7, false);
    ReleaseDeviceTexture(Make(TT_DXT1_4X4 + 3), TT_DXT1_4X4 + 4, false);
    ReleaseDeviceTexture(mipped, TT_DXT5_4X4 + 7, true);
    EXPECT_TRUE(TextureReuseCache::Get().GetEntries().empty());
    EXPECT_EQ(device.LiveResourceCount(), live - 3);
    ReleaseDeviceTexture(nullptr, 1, false);

    Refuse(platform::Format::Dxt5);
    ReleaseDeviceTexture(Make(TT_DXT1_4X4 + 2), TT_DXT1_4X4 + 2, false);
    EXPECT_TRUE(TextureReuseCache::Get().GetEntries().empty()) << "nothing is cached without DXT5";

    core.SetDevice(nullptr);
    EXPECT_EQ(CreateTextureOfType(TT_DXT1_4X4, true, false), nullptr);
}

// The cache trims only above 10,000,000 bytes, one texture per trim, the oldest, once cached more than 20
// trims ago.
TEST_F(TextureLoadingTest, CacheTrims)
{
    TextureReuseCache& cache = TextureReuseCache::Get();
    for (int i = 0; i < 5; ++i)
        cache.Trim();
    // Types whose sizes add up to exactly 10,000,000 bytes, on small stand-in textures.
    const int32_t types[] = {27, 26, 26, 26, 26, 26, 4, 4, 4, 5, 6, 23, 8};
    for (int32_t type : types)
        cache.Put(Make(TT_DXT1_4X4), type);
    ASSERT_EQ(cache.GetTotalBytes(), 10'000'000);
    for (int i = 0; i < 30; ++i)
        cache.Trim();
    EXPECT_EQ(cache.GetEntries().size(), 13u) << "exactly 10,000,000 bytes frees nothing";

    // 2,796,392 bytes more: an ARGB8 1024x512 first and six DXT1 4x4 last.
    cache.Clear();
    for (int i = 0; i < 5; ++i)
        cache.Trim();
    cache.Put(Make(TT_DXT1_4X4), TT_ARGB8_4X4 + 8);
    for (int32_t type : types)
        cache.Put(Make(TT_DXT1_4X4), type);
    for (int i = 0; i < 6; ++i)
        cache.Put(Make(TT_DXT1_4X4), TT_DXT1_4X4);
    const size_t live = device.LiveResourceCount();
    while (cache.GetTrimCounter() < 25)
        cache.Trim();
    EXPECT_EQ(cache.GetEntries().size(), 20u) << "cached at 5, not freed by the trim to 25";
    cache.Trim();
    EXPECT_EQ(cache.GetEntries().size(), 19u) << "freed by the trim to 26";
    EXPECT_EQ(cache.GetTotalBytes(), 10'000'060) << "the first of the oldest went";
    EXPECT_EQ(device.LiveResourceCount(), live - 1);
    cache.Trim();
    EXPECT_EQ(cache.GetEntries().size(), 18u) << "one per trim";
    cache.Trim();
    EXPECT_EQ(cache.GetEntries().size(), 18u) << "7,203,728 bytes are not trimmed";
}

TEST_F(TextureLoadingTest, FillsLevelsStraightAndStopsWhereTheDataEnds)
{
    // A whole DXT1 64x64 chain: level i carries tag 10 + i, first byte to last.
    platform::Texture* whole = Fill(TT_DXT1_4X4 + 4, Dds(Format::Dxt1, 64, 64, 6, 10));
    EXPECT_EQ(result, platform::kGfxOk);
    for (uint32_t level = 0; level < 6; ++level) {
        EXPECT_EQ(LevelTag(whole, level), int(10 + level));
        EXPECT_EQ(LevelTag(whole, level, true), int(10 + level));
    }

    // Two levels of data: the others keep their content, and a DXT level short of one byte is not copied.
    platform::Texture* shortChain = Fill(TT_DXT1_4X4 + 4, Dds(Format::Dxt1, 64, 64, 2, 10));
    EXPECT_EQ(result, platform::kGfxOk);
    EXPECT_EQ(LevelTag(shortChain, 1, true), 11);
    EXPECT_EQ(LevelTag(shortChain, 2), 0);
    std::string cut = Dds(Format::Dxt1, 64, 64, 2, 10);
    cut.pop_back();
    platform::Texture* cutLevel = Fill(TT_DXT1_4X4 + 4, cut);
    EXPECT_EQ(LevelTag(cutLevel, 0), 10);
    EXPECT_EQ(LevelTag(cutLevel, 1), 0);

    // Uncompressed levels are copied row by row, as far as the data goes.
    std::string rows = Dds(Format::A8R8G8B8, 4, 4, 1, 30);
    rows.pop_back();
    platform::Texture* argb = Fill(TT_ARGB8_4X4, rows);
    EXPECT_EQ(LevelTag(argb, 0), 30);
    platform::LockedRect rect;
    argb->LockRect(0, rect, 0);
    const auto* bits = static_cast<const uint8_t*>(rect.bits);
    EXPECT_EQ(bits[2 * rect.pitch + 15], 30) << "the third row was whole";
    EXPECT_EQ(bits[3 * rect.pitch], 0) << "the fourth was not";
    argb->UnlockRect(0);

    // Skipping the top level: the file's 64x64 chain lands one size smaller.
    platform::Texture* smaller = Fill(TT_DXT1_4X4 + 3, Dds(Format::Dxt1, 64, 64, 7, 10), true);
    for (uint32_t level = 0; level < 5; ++level)
        EXPECT_EQ(LevelTag(smaller, level, true), int(11 + level));
    platform::Texture* skippedAll = Fill(TT_DXT1_4X4 + 3, Dds(Format::Dxt1, 64, 64, 1, 10), true);
    EXPECT_EQ(LevelTag(skippedAll, 0), 0);

    // A level format the fill does not copy ends it.
    platform::Texture* other = nullptr;
    device.CreateTexture(4, 4, 1, 0, Format::X8R8G8B8, platform::Pool::Managed, &other);
    ChunkCursor cursor;
    cursor.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_EQ(FillTextureFromDds(other, kPlainTextureFace, cursor, false, 1), platform::kGfxFail);
    for (platform::Texture* texture : {whole, shortChain, cutLevel, argb, smaller, skippedAll, other})
        texture->Release();
}

class TextureFileLoadTest : public TextureLoadingTest {
protected:
    platform::Texture* LoadFile(const std::string& name, int32_t& type)
    {
        int32_t width = 0;
        int32_t height = 0;
        return LoadTextureFile(InternedName(name.c_str()), type, width, height, Texture::kCategoryByName,
                               false);
    }

    platform::Texture* LoadPackData(const std::string& file, bool downsample, int32_t& type, int32_t& width)
    {
        bytes.assign(file.begin(), file.end());
        ChunkCursor cursor;
        cursor.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        int32_t height = 0;
        return LoadTextureFromPackData(InternedName("entry"), cursor, type, width, height, downsample);
    }
};

TEST_F(TextureFileLoadTest, FilesWithoutATypeDoNotLoad)
{
    host.files["square.dds"] = Dds(Format::Dxt1, 1024, 1024, 1, 1);
    host.files["tall.dds"] = Dds(Format::Dxt1, 512, 1024, 1, 1);
    host.files["high_colour.dds"] = Dds(Format::A1R5G5B5, 64, 64, 1, 1);
    host.files["four_bits.dds"] = Dds(Format::A4R4G4B4, 64, 64, 1, 1);
    for (const char* name : {"square.dds", "tall.dds", "high_colour.dds", "four_bits.dds", "missing.dds"}) {
        int32_t type = -1;
        EXPECT_EQ(LoadFile(name, type), nullptr) << name;
    }
    EXPECT_TRUE(device.CallsStartingWith("CreateTexture").empty());

    host.files["rock.dds"] = Dds(Format::Dxt1, 256, 256, 8, 40);
    int32_t type = 0;
    platform::Texture* rock = LoadFile("rock.dds", type);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(type, TT_DXT1_4X4 + 6);
    EXPECT_EQ(LevelTag(rock, 7), 47);
    rock->Release();
}

// A device without DXT1 or DXT5 gets the file decoded to the ARGB8 type of its size.
TEST_F(TextureFileLoadTest, DevicesWithoutDxtGetDecodedTextures)
{
    // Both colours pure red (5:6:5 0xF800), every index 0; DXT5 adds opaque alpha.
    std::vector<uint8_t> dxt1 = testkit::DdsHeader(Format::Dxt1, 8, 8, 1);
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    testkit::AppendLevel(dxt1, Format::Dxt1, 8, 8, red);
    std::vector<uint8_t> dxt5 = testkit::DdsHeader(Format::Dxt5, 8, 8, 1);
    const uint8_t opaqueRed[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    testkit::AppendLevel(dxt5, Format::Dxt5, 8, 8, opaqueRed);
    host.files["one.dds"] = std::string(dxt1.begin(), dxt1.end());
    host.files["five.dds"] = std::string(dxt5.begin(), dxt5.end());

    Refuse(Format::Dxt1);
    Refuse(Format::Dxt5);
    ASSERT_EQ(core.passFlags & (RenderCore::kNoDxt1 | RenderCore::kNoDxt5),
              RenderCore::kNoDxt1 | RenderCore::kNoDxt5);
    for (const auto& [name, expected] : {std::pair{"one.dds", TT_DXT1_4X4 + 1 + 18}, {"five.dds", 11 + 9}}) {
        int32_t type = 0;
        platform::Texture* texture = LoadFile(name, type);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(type, expected) << name;
        platform::SurfaceDesc desc;
        texture->GetLevelDesc(0, desc);
        EXPECT_EQ(desc.format, Format::A8R8G8B8);
        platform::LockedRect rect;
        texture->LockRect(0, rect, 0);
        EXPECT_EQ(static_cast<const uint32_t*>(rect.bits)[0], 0xFFFF0000u) << name;
        texture->UnlockRect(0);
        texture->Release();
    }
}

TEST_F(TextureFileLoadTest, DownsamplingLoadsFromTheSecondLevel)
{
    int32_t type = 0;
    int32_t width = 0;
    platform::Texture* smaller = LoadPackData(Dds(Format::Dxt5, 64, 64, 7, 20), true, type, width);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(type, TT_DXT5_4X4 + 3);
    EXPECT_EQ(width, 32);
    for (uint32_t level = 0; level < 5; ++level)
        EXPECT_EQ(LevelTag(smaller, level, true), int(21 + level));
    smaller->Release();

    // Sizes without a half-size type load whole.
    struct Case {
        Format format;
        uint32_t width, height;
        int32_t type;
    } cases[] = {{Format::Dxt1, 4, 4, 1}, {Format::Dxt1, 1024, 512, 9}, {Format::A8R8G8B8, 512, 256, 28}};
    for (const Case& c : cases) {
        platform::Texture* whole = LoadPackData(Dds(c.format, c.width, c.height, 1, 50), true, type, width);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(width, int32_t(c.width));
        EXPECT_EQ(LevelTag(whole, 0, true), 50);
        whole->Release();
    }
}

} // namespace
