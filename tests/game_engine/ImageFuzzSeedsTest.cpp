// The seed corpora of the image fuzz targets beside the fixtures of another program: files made by our GIF
// writer and the tests' builders. The test checks the checked-in seeds against what they make now;
// VL_WRITE_FUZZ_SEEDS=1 in the environment writes them instead.
#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/MipChain.h"

#include "ImageBuilders.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace images;

namespace {

// Produces small sample files for the image fuzz targets and compares them with the copies in the
// fixtures tree. Each seed names its target, which is also its directory, and carries its full
// contents. The list is built afresh on each run from fixed patterns, so a change in the GIF
// writer or a builder shows up as a mismatch. In writing mode the files are replaced first and
// then go through the same comparison.
struct Seed {
    std::string target, name;
    Bytes contents;
};

// pixel is a plain function pointer, so only lambdas without captures fit. It is called row by
// row. Without palette the writer gets null and chooses the colours itself.
Bytes WrittenGif(int width, int height, uint8_t (*pixel)(int x, int y), bool palette)
{
    testkit::TempDir dir;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(pixel(x, y));
    const Bytes colours = TestPalette();
    const std::string path = dir.File("seed.gif");
    WriteGifImage(path.c_str(), width, height, pixels.data(),
                  palette ? reinterpret_cast<const uint8_t*>(colours.data()) : nullptr);
    return ReadFile(path);
}

// Contents must not depend on chance, time or paths, or the comparison would fail from run to run.
std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    seeds.push_back({"GifImage", "written_pattern.gif",
                     WrittenGif(
                         33, 17, [](int x, int y) { return uint8_t((x * x + y * 7) % 251); }, true)});
    seeds.push_back({"GifImage", "written_flat.gif",
                     WrittenGif(
                         64, 64, [](int, int) { return uint8_t(5); }, false)});
    Bytes extension = GifHead(4, 2, 1, 2);
    // Offset 25, behind the 13 header bytes and four palette entries, is where the image
    // descriptor begins; the comment extension goes in front of it.
    extension.insert(13 + 12, Bytes("!\xFE\x03") + "abc" + Bytes(1, '\0'));
    seeds.push_back(
        {"GifImage", "extension.gif",
         extension + GifCodeBlocks({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {3, 4}, {8, 4}, {5, 4}}) + ";"});

    // Lines have 6 bytes for 5 pixels, so each 0x77 is padding. The middle line is written by
    // hand: C8 09 is a run of 8, two more than a line holds, which PcxRle would not make.
    Bytes padded = PcxHeader(8, 1, 5, 3, 6) + PcxRle(Bytes("\1\2\2\2\xC5\x77", 6)) + "\xC8\x09" +
                   PcxRle(Bytes("\xF0\3\4\5\6\x77", 6)) + '\x0C' + TestPalette();
    seeds.push_back({"PcxImage", "padded_8bit.pcx", padded});
    // Two rows of four planes make 8 plane lines. Each has 16 bits for 10 pixels, and the last 6
    // are unused.
    Bytes planes = PcxHeader(1, 4, 10, 2, 2);
    for (int i = 0; i < 8; ++i)
        planes += PcxRle(Bytes{static_cast<char>(0x35 * i), '\xFF'});
    seeds.push_back({"PcxImage", "planes_1bit.pcx", planes});

    // 0x80 does nothing. Six literals fill the first padded row, F9 09 repeats 9 eight times
    // though a row has 6 bytes, and two literals with four repeats make the last row.
    const Bytes body = Bytes("\x80\x05\1\2\3\4\5\x55\xF9\x09\x01\7\x08\xFD\6", 15);
    seeds.push_back({"PbmImage", "byterun1_odd.lbm",
                     PbmForm(IffChunk("BMHD", Bmhd(5, 3, 1)) + IffChunk("ANNO", "odd") +
                             IffChunk("CMAP", TestPalette()) + IffChunk("BODY", body))});
    seeds.push_back({"PbmImage", "plain_odd.lbm",
                     PbmForm(IffChunk("BMHD", Bmhd(3, 2, 0)) + IffChunk("CMAP", TestPalette()) +
                             IffChunk("BODY", Bytes("\1\2\3\0\4\5\6\0", 8)))});

    // Entries of 5 bits per component: white, full red, and 1 in each component.
    Bytes map16;
    for (int value : {0x7FFF, 0x7C00, 0x0421})
        PutLe16(map16, value);
    // The first packet repeats index 1 six times, across the end of the 4-pixel row. The literal
    // pair 2, 0 completes the 8 pixels, and the last packet lies beyond them.
    seeds.push_back({"TgaImage", "rle_16bit_map.tga",
                     TgaFile(9, 4, 2, 3, 16, map16, Bytes("\x85\x01\x01\x02\x00\x81\x01", 7))});
    Bytes map32;
    for (int i = 0; i < 8; ++i)
        map32 += Bytes{static_cast<char>(i * 30), static_cast<char>(255 - i), '\x40', '\x7F'};
    // Index 7 uses the last of the 8 map entries.
    seeds.push_back({"TgaImage", "plain_32bit_map_top_down.tga",
                     TgaFile(1, 3, 2, 8, 32, map32, Bytes("\0\1\2\7\6\5", 6), true, true)});

    Bytes pixels;
    // MipChainBytes gives both the number of bytes and the size field, so the two agree.
    for (int64_t i = 0; i < MipChainBytes(16, 8); ++i)
        pixels += static_cast<char>(i * 13);
    seeds.push_back({"ZifImage", "mips_16x8.zif",
                     ZifFile(1, "maps/tex", 3, int32_t(MipChainBytes(16, 8)), 16, 8, TestPalette(), pixels)});
    return seeds;
}

TEST(ImageFuzzSeeds, MatchWhatOurWritersMake)
{
    // Any value of the variable turns writing on, even an empty one.
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        const std::string path = testkit::FixturesDir() + "/fuzz/" + seed.target + "/" + seed.name;
        if (write)
            WriteFile(path, seed.contents);
        // A missing seed reads as empty and so fails here.
        EXPECT_EQ(ReadFile(path), seed.contents) << path;
    }
}

} // namespace
