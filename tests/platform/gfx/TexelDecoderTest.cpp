// DXT blocks and packed pixels decode to the expected A8R8G8B8 texels, and match an independent encoder's
// own decoding of the files it wrote.
#include "platform/gfx/TexelDecoder.h"
#include "platform/gfx/DdsFile.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace platform;

namespace {

// A colour block: two 5:6:5 colours and one row of indices repeated on all four rows.
void ColorBlock(uint8_t* out, uint16_t c0, uint16_t c1, uint8_t rowIndices)
{
    out[0] = uint8_t(c0), out[1] = uint8_t(c0 >> 8), out[2] = uint8_t(c1), out[3] = uint8_t(c1 >> 8);
    for (int i = 4; i < 8; ++i)
        out[i] = rowIndices;
}

constexpr uint8_t kIndices0123 = 0 | 1 << 2 | 2 << 4 | 3 << 6;
constexpr uint16_t kRed565 = 0xF800, kBlue565 = 0x001F;

std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(testkit::FixturesDir() + "/gfx/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(TexelDecoder, Dxt1FourColourAndTransparentModes)
{
    uint8_t block[8];
    uint32_t t[16];
    ColorBlock(block, kRed565, kBlue565, kIndices0123);
    DecodeDxt1Block(block, t);
    EXPECT_EQ(t[0], 0xFFFF0000u);
    EXPECT_EQ(t[1], 0xFF0000FFu);
    EXPECT_EQ(t[2], 0xFFAA0055u); // two thirds of the first colour
    EXPECT_EQ(t[3], 0xFF5500AAu);
    EXPECT_EQ(t[15], t[3]);

    // With the first colour not above the second: the midpoint, and index 3 transparent black.
    ColorBlock(block, kBlue565, kRed565, kIndices0123);
    DecodeDxt1Block(block, t);
    EXPECT_EQ(t[0], 0xFF0000FFu);
    EXPECT_EQ(t[2], 0xFF7F007Fu);
    EXPECT_EQ(t[3], 0x00000000u);
    // Equal colours take the same (three-colour) mode.
    ColorBlock(block, kRed565, kRed565, 3 << 6);
    DecodeDxt1Block(block, t);
    EXPECT_EQ(t[3], 0x00000000u);
}

TEST(TexelDecoder, Dxt3ExplicitAlphaKeepsFourColourMode)
{
    uint8_t block[16];
    for (int i = 0; i < 8; ++i)
        block[i] = uint8_t((2 * i) | (2 * i + 1) << 4); // texel i has alpha nibble i
    ColorBlock(block + 8, kBlue565, kRed565, kIndices0123);
    uint32_t t[16];
    DecodeDxt3Block(block, t);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t[i] >> 24, uint32_t(i * 17)) << i;
    EXPECT_EQ(t[3] & 0xFFFFFF, 0xAA0055u); // no transparent index: index 3 interpolates
}

TEST(TexelDecoder, Dxt5AlphaInterpolation)
{
    struct Case {
        uint8_t a0, a1;
        uint32_t expected[8];
    } cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    for (const Case& c : cases) {
        uint8_t block[16] = {c.a0, c.a1};
        // Texels 0..7 take alpha indices 0..7; texels 8..15 index 0 again.
        uint64_t bits = 0;
        for (uint64_t i = 0; i < 8; ++i)
            bits |= i << (3 * i);
        for (int i = 0; i < 6; ++i)
            block[2 + i] = uint8_t(bits >> (8 * i));
        ColorBlock(block + 8, kRed565, kRed565, 0);
        uint32_t t[16];
        DecodeDxt5Block(block, t);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(t[i] >> 24, c.expected[i]) << int(c.a0) << "/" << int(c.a1) << " index " << i;
        EXPECT_EQ(t[8] >> 24, c.expected[0]);
        EXPECT_EQ(t[0] & 0xFFFFFF, 0xFF0000u);
    }
}

TEST(TexelDecoder, PackedPixelFormats)
{
    struct Case {
        Format format;
        std::vector<uint8_t> pixel;
        uint32_t expected;
    } cases[] = {
        {Format::A8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
        {Format::X8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0xFF223344},
        {Format::R8G8B8, {0x44, 0x33, 0x22}, 0xFF223344},
        {Format::R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
        {Format::R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
        {Format::A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
        {Format::A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
        {Format::X1R5G5B5, {0x1F, 0x00}, 0xFF0000FF},
        {Format::A4R4G4B4, {0x00, 0x8F}, 0x88FF0000},
    };
    for (const Case& c : cases) {
        uint32_t out = 0;
        ASSERT_TRUE(
            DecodeToArgb(c.format, c.pixel.data(), c.pixel.size(), 1, 1, reinterpret_cast<uint8_t*>(&out), 4))
            << FormatName(c.format);
        EXPECT_EQ(out, c.expected) << FormatName(c.format);
    }
}

TEST(TexelDecoder, LevelsSmallerThanABlockAreCutAndShortDataIsRefused)
{
    uint8_t block[8];
    ColorBlock(block, kRed565, kBlue565, kIndices0123);
    // A 2x2 level is one block; only its top-left 2x2 texels are written.
    uint32_t out[3 * 3];
    std::fill(std::begin(out), std::end(out), 0xDEADBEEF);
    ASSERT_TRUE(DecodeToArgb(Format::Dxt1, block, 8, 2, 2, reinterpret_cast<uint8_t*>(out), 12));
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[1], 0xFF0000FFu);
    EXPECT_EQ(out[2], 0xDEADBEEFu);
    EXPECT_EQ(out[3], 0xFFFF0000u);
    EXPECT_EQ(out[8], 0xDEADBEEFu);

    EXPECT_FALSE(DecodeToArgb(Format::Dxt1, block, 7, 2, 2, reinterpret_cast<uint8_t*>(out), 12));
    EXPECT_FALSE(
        DecodeToArgb(Format::Dxt1, block, 8, 5, 4, reinterpret_cast<uint8_t*>(out), 20)); // needs 2 blocks
    EXPECT_FALSE(DecodeToArgb(Format::Dxt2, block, 8, 4, 4, reinterpret_cast<uint8_t*>(out), 16));
    EXPECT_FALSE(DecodeToArgb(Format::A8R8G8B8, block, 8, 3, 1, reinterpret_cast<uint8_t*>(out), 12));
    EXPECT_EQ(out[8], 0xDEADBEEFu);
}

// Files written by ImageMagick's DDS coder, and that tool's own decoding of their top levels (RGBA bytes).
// That decoder rounds interpolated colours and alphas as ours does, so the texels match exactly.
TEST(TexelDecoder, MatchesAnIndependentEncodersDecoding)
{
    struct Case {
        const char* name;
        Format format;
        uint32_t levels;
    } cases[] = {
        {"dxt1_16x16", Format::Dxt1, 5},
        {"dxt5_16x16", Format::Dxt5, 5},
        {"argb_16x16", Format::A8R8G8B8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = ReadFixture(std::string(c.name) + ".dds");
        const std::vector<uint8_t> reference = ReadFixture(std::string(c.name) + ".rgba");
        ASSERT_EQ(reference.size(), 16u * 16 * 4);
        DdsImage image;
        ASSERT_EQ(ParseDds(file.data(), file.size(), image), kGfxOk);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.levels, c.levels);
        const DdsLevel& top = image.Level(0, 0);
        std::vector<uint8_t> argb(16 * 16 * 4);
        ASSERT_TRUE(DecodeToArgb(image.format, file.data() + top.offset, top.bytes, 16, 16, argb.data(), 64));
        int mismatches = 0;
        for (size_t i = 0; i < 16 * 16; ++i) {
            const uint8_t* ours = &argb[i * 4];        // B, G, R, A
            const uint8_t* theirs = &reference[i * 4]; // R, G, B, A
            if (ours[2] != theirs[0] || ours[1] != theirs[1] || ours[0] != theirs[2] || ours[3] != theirs[3])
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
    }
}
