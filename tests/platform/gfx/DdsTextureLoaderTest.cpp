// DDS files are checked before use and become textures and cube textures, decoded where the device lacks
// the format.
#include "platform/gfx/DdsTextureLoader.h"
#include "platform/gfx/DdsFile.h"
#include "platform/gfx/GfxErrors.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/DdsBuilder.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;
using testkit::AppendMipChain;
using testkit::DdsHeader;
using testkit::PatchDds32;

namespace {

// A DXT5 block: colours red and blue, all texels index 1 (blue); alphas 255 and 0, all texels index 1 (0).
const uint8_t kBlueTransparentDxt5[16] = {255,  0,    0x49, 0x92, 0x24, 0x49, 0x92, 0x24,
                                          0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};

// Builds a file whose blocks are all the one above, so any texel of any level decodes to the same
// value. Levels may be fewer than the full chain.
std::vector<uint8_t> Dxt5File(uint32_t width, uint32_t height, uint32_t levels)
{
    std::vector<uint8_t> file = DdsHeader(Format::Dxt5, width, height, levels);
    AppendMipChain(file, Format::Dxt5, width, height, levels, kBlueTransparentDxt5);
    return file;
}

// A cube map whose face f is filled with the pixel 0xFF0000F0 + f.
std::vector<uint8_t> CubeFile(uint32_t edge, uint32_t levels)
{
    std::vector<uint8_t> file = DdsHeader(Format::A8R8G8B8, edge, edge, levels, true);
    // Faces are stored one after the other, each with its whole mip chain before the next face
    // begins.
    for (uint8_t face = 0; face < 6; ++face) {
        // The bytes lie in memory as blue, green, red, alpha, which a little-endian read turns
        // into 0xFF0000F0 + face.
        const uint8_t pixel[4] = {uint8_t(0xF0 + face), 0, 0, 0xFF};
        AppendMipChain(file, Format::A8R8G8B8, edge, edge, levels, pixel);
    }
    return file;
}

// Reads the top left texel of a level as one 32-bit value, so the texture has to be in a four-byte
// format. A failed lock gives 0, which differs from the colour the caller expects.
uint32_t FirstTexel(Texture* texture, uint32_t level)
{
    LockedRect rect;
    if (texture->LockRect(level, rect, kLockReadOnly))
        return 0;
    uint32_t texel;
    std::memcpy(&texel, rect.bits, 4);
    texture->UnlockRect(level);
    return texel;
}

} // namespace

TEST(DdsFile, DamagedOrUnsupportedFilesAreRefused)
{
    const std::vector<uint8_t> good = Dxt5File(16, 8, 3);
    DdsImage image;
    ASSERT_EQ(ParseDds(good.data(), good.size(), image), kGfxOk);
    EXPECT_EQ(image.levels, 3u);
    EXPECT_EQ(image.Level(0, 2).width, 4u);
    EXPECT_EQ(image.Level(0, 2).height, 2u);
    // The tag and header take 128 bytes. Level 0 is 16 by 8 texels, or 8 blocks of 16 bytes, and
    // level 1 is 8 by 4, or 2 blocks, so level 2 starts at 288.
    EXPECT_EQ(image.Level(0, 2).offset, 128u + 8 * 16 + 2 * 16);

    struct Case {
        const char* what;
        // Counted from the start of the file, with the four-byte tag included, so the
        // description's size field is at 4. In the volume and cube cases, 0x200 marks a cube map
        // with no face bits, while 0xFE00 adds all six faces to an image of 16 by 8.
        size_t offset;
        uint32_t value;
        size_t keep; // bytes of the file kept (0: all)
    } cases[] = {
        {"no tag", 0, 0x20534443, 0},
        {"description size", 4, 128, 0},
        {"zero width", 16, 0, 0},
        {"huge height", 12, 0x40000000, 0},
        {"DXT2", 84, FourCc('D', 'X', 'T', '2'), 0},
        {"no format flags", 80, 0, 0},
        {"volume", 112, 0x200000, 0},
        {"cube without faces", 112, 0x200, 0},
        {"cube not square", 112, 0xFE00, 0},
        {"last level cut", 4, 124, good.size() - 1},
        {"header cut", 4, 124, 127},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one patch from hiding the effect of the next. The two
        // cut cases write 124, the size the header must have anyway, so only the missing bytes can
        // cause their refusal.
        std::vector<uint8_t> bad = good;
        PatchDds32(bad, c.offset, c.value);
        if (c.keep)
            bad.resize(c.keep);
        std::string error;
        EXPECT_EQ(ParseDds(bad.data(), bad.size(), image, &error), kGfxInvalidData) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(DdsFile, MipCountBeyondTheChainIsCutAndAbsentCountMeansOneLevel)
{
    std::vector<uint8_t> file = Dxt5File(8, 8, 4);
    // Offset 28 holds the mip count. An 8 by 8 image has four levels, 8, 4, 2 and 1, and a larger
    // count is cut to that instead of being refused.
    PatchDds32(file, 28, 1000);
    DdsImage image;
    ASSERT_EQ(ParseDds(file.data(), file.size(), image), kGfxOk);
    EXPECT_EQ(image.levels, 4u);
    // With a count of 0 only the first level is used, though the data of the other three still
    // follows in the file.
    PatchDds32(file, 28, 0);
    ASSERT_EQ(ParseDds(file.data(), file.size(), image), kGfxOk);
    EXPECT_EQ(image.levels, 1u);
}

TEST(DdsTextureLoader, KeepsTheFilesFormatAndLevelsWhenTheDeviceHasIt)
{
    RecordingDevice device;
    const std::vector<uint8_t> file = Dxt5File(16, 16, 5);
    Texture* texture = nullptr;
    ASSERT_EQ(CreateTextureFromDds(device, file.data(), file.size(), DdsLoadOptions{}, &texture), kGfxOk);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, Format::Dxt5);
    EXPECT_EQ(desc.pool, Pool::Managed);
    LockedRect rect;
    // Level 4 is a single texel but still takes a whole 16-byte block, so the full block can be
    // compared.
    ASSERT_EQ(texture->LockRect(4, rect, kLockReadOnly), kGfxOk);
    EXPECT_EQ(std::memcmp(rect.bits, kBlueTransparentDxt5, 16), 0);
    texture->UnlockRect(4);
    texture->Release();

    // The default options took all five levels above; this limit leaves out the smaller ones,
    // although the file has them.
    DdsLoadOptions oneLevel;
    oneLevel.maxLevels = 1;
    ASSERT_EQ(CreateTextureFromDds(device, file.data(), file.size(), oneLevel, &texture), kGfxOk);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST(DdsTextureLoader, DecodesEveryLevelWhenTheDeviceRefusesTheFormat)
{
    RecordingDevice device;
    device.RefuseFormat(Format::Dxt5);
    // The levels run 16x8, 8x4, 4x2, 2x1 and 1x1. The last three are smaller than a block in some
    // direction, so decoding has to write only the texels that exist.
    const std::vector<uint8_t> file = Dxt5File(16, 8, 5);
    Texture* texture = nullptr;
    ASSERT_EQ(CreateTextureFromDds(device, file.data(), file.size(), DdsLoadOptions{}, &texture), kGfxOk);
    SurfaceDesc desc;
    texture->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, Format::A8R8G8B8);
    ASSERT_EQ(texture->GetLevelCount(), 5u);
    // Blue with alpha 0 is expected, so both the colour and the alpha half of the block must be
    // decoded at each level.
    for (uint32_t level = 0; level < 5; ++level)
        EXPECT_EQ(FirstTexel(texture, level), 0x000000FFu) << level;
    texture->Release();

    // Without the fallback format either, creation fails with the device's answer.
    device.RefuseFormat(Format::A8R8G8B8);
    std::string error;
    EXPECT_EQ(CreateTextureFromDds(device, file.data(), file.size(), DdsLoadOptions{}, &texture, &error),
              kGfxNotAvailable);
    // The variable still held the texture released above, so null shows that a failed load clears
    // the caller's pointer.
    EXPECT_EQ(texture, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(device.LiveResourceCount(), 2u); // only the back buffer and depth buffer
}

TEST(DdsTextureLoader, CubeMapsGiveSixFacesWithTheirMips)
{
    RecordingDevice device;
    const std::vector<uint8_t> file = CubeFile(8, 4);
    CubeTexture* cube = nullptr;
    ASSERT_EQ(CreateCubeTextureFromDds(device, file.data(), file.size(), DdsLoadOptions{}, &cube), kGfxOk);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level = 0; level < 4; ++level) {
            // Each surface fetched carries a reference of its own, which is given back at the end
            // of the round, before the cube itself is released.
            Surface* surface = nullptr;
            ASSERT_EQ(cube->GetCubeMapSurface(static_cast<CubeFace>(face), level, &surface), kGfxOk);
            EXPECT_EQ(surface->GetDesc().width, 8u >> level);
            LockedRect rect;
            ASSERT_EQ(surface->LockRect(rect, kLockReadOnly), kGfxOk);
            uint32_t last;
            const uint32_t side = 8u >> level;
            // The bottom right texel is read through the pitch. It is right only if the level was
            // filled to its last row and column and belongs to this face.
            std::memcpy(&last, static_cast<uint8_t*>(rect.bits) + (side - 1) * rect.pitch + (side - 1) * 4,
                        4);
            EXPECT_EQ(last, 0xFF0000F0u + face) << face << "/" << level;
            surface->UnlockRect();
            surface->Release();
        }
    cube->Release();

    // A cube is not a plain texture, nor the other way round.
    Texture* texture = nullptr;
    EXPECT_EQ(CreateTextureFromDds(device, file.data(), file.size(), DdsLoadOptions{}, &texture),
              kGfxInvalidData);
    const std::vector<uint8_t> plain = Dxt5File(8, 8, 1);
    EXPECT_EQ(CreateCubeTextureFromDds(device, plain.data(), plain.size(), DdsLoadOptions{}, &cube),
              kGfxInvalidData);
}

TEST(DdsTextureLoader, LoadsFromAFile)
{
    RecordingDevice device;
    Texture* texture = nullptr;
    ASSERT_EQ(CreateTextureFromDdsFile(device, testkit::FixturesDir() + "/gfx/dxt1_16x16.dds",
                                       DdsLoadOptions{}, &texture),
              kGfxOk);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    texture->Release();
    std::string error;
    // A file that cannot be opened gives a different result from one with bad contents, and the
    // message has to name the file.
    EXPECT_EQ(CreateTextureFromDdsFile(device, testkit::FixturesDir() + "/gfx/missing.dds", DdsLoadOptions{},
                                       &texture, &error),
              kGfxFail);
    EXPECT_NE(error.find("missing.dds"), std::string::npos);
}

TEST(GfxErrors, TextsFitTheCallersBuffer)
{
    EXPECT_EQ(GfxErrorString(kGfxDeviceLost), "the device is lost and cannot be reset yet");
    // A code without a text of its own is shown in hexadecimal, so it can still be looked up.
    EXPECT_EQ(GfxErrorString(static_cast<GfxResult>(0x80001234u)), "unknown error 0x80001234");
    // Room for seven characters and the terminator: the text is cut to fit and always ends in a
    // null, even in the middle of a phrase.
    char small[8];
    GetGfxErrorString(kGfxOutOfMemory, small, sizeof small);
    EXPECT_STREQ(small, "out of ");
    char big[1024];
    GetGfxErrorString(kGfxInvalidData, big, sizeof big);
    EXPECT_STREQ(big, "the data is invalid or damaged");
}
