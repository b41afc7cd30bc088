// Tests of paletted images: loading image files with their mip levels, ".zif" files, debug GIFs, and the mip
// chain sizes.
#include "game_engine/render/PalettedImage.h"
#include "game_engine/render/GifImageReader.h"
#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/MipChain.h"
#include "utils/ChunkReader.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <unistd.h>

using namespace images;

namespace {

// Runs each test inside a fresh temporary directory, where relative paths and debug GIFs land.
class PalettedImageTest : public ::testing::Test {
protected:
    // Remembers the working directory before leaving it. With a null buffer getcwd allocates the
    // string itself, so it is copied and then freed.
    PalettedImageTest()
    {
        char* previous = getcwd(nullptr, 0);
        m_previous = previous;
        std::free(previous);
        EXPECT_EQ(chdir(m_dir.Path().c_str()), 0);
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary directory by the time m_dir goes.
    ~PalettedImageTest() override { EXPECT_EQ(chdir(m_previous.c_str()), 0); }

    // A palette of 8-bit components that survive the readers' 6 bits, with entry 20 a copy of entry 10.
    static Bytes Palette()
    {
        Bytes palette = TestPalette();
        // Clears the two lowest bits, so 0x87 becomes 0x84 and a round trip through 6 bits loses
        // nothing.
        for (char& c : palette)
            c = static_cast<char>(c & 0xFC);
        // Entry i starts at byte 3 * i, so this copies bytes 30 to 32 over bytes 60 to 62. The
        // equal pair exercises the tie rule of the nearest-colour search.
        palette.replace(60, 3, palette.substr(30, 3));
        return palette;
    }

    // Writes a GIF of a busy picture (blocks, gradients, noise) with Palette().
    static std::vector<uint8_t> WritePicture(const char* path, int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height);
        // A fixed seed gives the same picture on every run. The unsigned arithmetic below wraps by
        // definition.
        uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245 + 12345;
                // Blocks are 16 wide and 8 high, and every third one along a row is solid: x = 0
                // gives 0 and is solid, x = 16 gives 1 and is not, x = 48 gives 3 and is solid
                // again.
                const bool block = (x / 16 + y / 8) % 3 == 0;
                // Solid blocks take entry 20, every seventh diagonal takes noise cut to 8 bits,
                // and the rest is a ramp from left to right: at width 512, x = 511 gives 254.
                pixels[size_t(y) * width + x] = static_cast<uint8_t>(block              ? 20
                                                                     : (x + y) % 7 == 0 ? (noise >> 16)
                                                                                        : x * 255 / width);
            }
        const Bytes palette = Palette();
        EXPECT_TRUE(WriteGifImage(path, width, height, pixels.data(),
                                  reinterpret_cast<const uint8_t*>(palette.data())));
        // The caller compares the loaded image with these indices.
        return pixels;
    }

    testkit::TempDir m_dir;
    std::string m_previous;
};

// A straightforward reference of one mip level: block means of level 0, then the nearest entry (lowest
// index on ties) by a full scan.
std::vector<uint8_t> ReferenceLevel(const std::vector<uint8_t>& level0, int width, int height,
                                    const uint8_t* palette, int k)
{
    // Each pixel of level k stands for a block of 2^k by 2^k pixels of level 0. For 512 x 256 at
    // level 8 that is 2 x 1 pixels from blocks of 256 x 256, whose sums of at most 65536 * 255
    // still fit an int.
    const int w = width >> k, h = height >> k, bw = 1 << k, bh = 1 << k;
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colours are summed from level 0 and not from the level above, so rounding doesn't
            // build up from level to level.
            int sum[3] = {0, 0, 0};
            for (int by = 0; by < bh; ++by)
                for (int bx = 0; bx < bw; ++bx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += palette[level0[size_t(y * bh + by) * width + x * bw + bx] * 3 + c];
            // -1 means no candidate yet, which lets entry 0 in whatever its distance.
            long best = -1;
            int bestIndex = 0;
            for (int i = 0; i < 256; ++i) {
                long d = 0;
                for (int c = 0; c < 3; ++c) {
                    // The integer division drops the fraction of the mean. The image code must
                    // round the same way, since the levels are compared exactly.
                    const long diff = palette[i * 3 + c] - sum[c] / (bw * bh);
                    d += diff * diff;
                }
                // The strict comparison keeps the first of equally near entries. A block filled
                // with entry 20 has exactly the colour of entry 10 too, and 10 wins.
                if (best < 0 || d < best) {
                    best = d;
                    bestIndex = i;
                }
            }
            out.push_back(static_cast<uint8_t>(bestIndex));
        }
    return out;
}

TEST_F(PalettedImageTest, LoadsA512By256ImageWithNineLevelsDownTo2By1)
{
    const std::vector<uint8_t> pixels = WritePicture("wide.gif", 512, 256);
    PalettedImage image;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(image.LoadImage("wide.gif"));
    const std::string printed = testing::internal::GetCapturedStdout();

    // Mips is the index of the last level, so 8 means nine levels. The size is their sum, 131072 +
    // 32768 + 8192 and so on down to 2.
    std::string expected = "Loaded Image: wide Wid: 512 Hit: 256 Mips: 8 Size: 174762\n";
    for (int k = 1; k <= 8; ++k)
        expected += "Generating MipMap: " + std::to_string(k) + " of 8\n";
    EXPECT_EQ(printed, expected);
    EXPECT_STREQ(image.GetName(), "wide");
    EXPECT_EQ(image.GetVersion(), 1);
    EXPECT_EQ(image.GetLastMip(), 8);
    EXPECT_EQ(image.GetTotalSize(), 174762);
    // The levels lie one after another in a single buffer, so the 2 x 1 level takes its last two
    // bytes.
    EXPECT_EQ(image.GetLevel(8) - image.GetPixels(), 174762 - 2);
    EXPECT_EQ(image.GetLevel(9), nullptr);
    // The whole palette of 256 entries of 3 bytes must match, which works because Palette() has
    // only values that the reader keeps.
    EXPECT_EQ(std::memcmp(image.GetPalette(), Palette().data(), 768), 0);
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + pixels.size()), pixels);
    for (int k = 1; k <= 8; ++k) {
        const std::vector<uint8_t> reference = ReferenceLevel(pixels, 512, 256, image.GetPalette(), k);
        ASSERT_EQ(std::vector<uint8_t>(image.GetLevel(k), image.GetLevel(k) + reference.size()), reference)
            << "level " << k;
    }
    // Blocks of the copied entry 20 come out as entry 10, the lower of two equal colours.
    EXPECT_EQ(image.GetLevel(3)[0], 10);
    uint8_t r = 0, g = 0, b = 0;
    image.GetPixelColor(0, 0, r, g, b);
    // Level 0 keeps the index from the file; only the generated levels choose entries anew.
    EXPECT_EQ(image.GetPixel(0, 0), 20);
    EXPECT_EQ(r, uint8_t(Palette()[60]));
}

TEST_F(PalettedImageTest, RefusesOtherSidesAndPathsOutside5To63Characters)
{
    // 300 is within the size limit but isn't a power of two.
    WritePicture("square.gif", 300, 300);
    WritePicture("a.gi", 4, 4);
    // 59 letters and the 4 of the extension make 63 characters, the longest path accepted; the
    // next name is one longer. Both pictures are 4 x 4, so only the length decides.
    const std::string name63 = std::string(59, 'n') + ".gif";
    const std::string name64 = std::string(60, 'n') + ".gif";
    WritePicture(name63.c_str(), 4, 4);
    WritePicture(name64.c_str(), 4, 4);
    // The path has 5 characters, the shortest accepted length, so the refusal comes from the side
    // of 2048.
    WritePicture("b.gif", 2048, 1);
    const std::pair<std::string, bool> cases[] = {
        {"square.gif", false}, {"a.gi", false},  {name63, true},
        {name64, false},       {"b.gif", false}, {"none.gif", false},
    };
    for (const auto& [path, loads] : cases) {
        PalettedImage image;
        testing::internal::CaptureStdout();
        EXPECT_EQ(image.LoadImage(path.c_str()), loads) << path;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(image.GetPixels() != nullptr, loads) << path;
        if (!loads) {
            // A refused load leaves the state of an empty image: no name, no size and a palette of
            // 0xFF bytes.
            EXPECT_STREQ(image.GetName(), "");
            EXPECT_EQ(image.GetWidth(), 0);
            EXPECT_EQ(image.GetPalette()[767], 0xFF);
        }
    }
}

TEST_F(PalettedImageTest, WithoutPixelsGivesIndex0AndTheResetPalette)
{
    PalettedImage image;
    uint8_t r = 0, g = 0, b = 0;
    // Without pixels no coordinate is in range, yet the call must still answer: index 0, looked up
    // in the reset palette, gives white.
    image.GetPixelColor(3, 3, r, g, b);
    EXPECT_EQ(image.GetPixel(3, 3), 0);
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(b, 0xFF);
    EXPECT_FALSE(image.SaveZif());
    image.SaveDebugGifs();
    // The file was never written, and reading it gives no bytes.
    EXPECT_FALSE(ReadFile("debug0.gif").size());
}

TEST_F(PalettedImageTest, SavesEachLevelAsADebugGif)
{
    WritePicture("small.gif", 8, 4);
    PalettedImage image;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(image.LoadImage("small.gif"));
    // Drops the lines printed while loading, so the second capture holds only those of the save.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    image.SaveDebugGifs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saving debug0.gif Wid: 8 Hit: 4\nSaving debug1.gif "
                                                      "Wid: 4 Hit: 2\nSaving debug2.gif Wid: 2 Hit: 1\n");
    // 8 x 4 halves to 4 x 2 and 2 x 1, where the shorter side reaches 1 and the chain ends. That
    // leaves no level 3 to save.
    EXPECT_TRUE(ReadFile("debug3.gif").empty());
    for (int k = 0; k < 3; ++k) {
        const std::string name = "debug" + std::to_string(k) + ".gif";
        int32_t width = 0, height = 0;
        // The reader isn't told the buffer size, so the room must be right beforehand: 32, 8 and 2
        // bytes.
        std::vector<uint8_t> pixels(size_t(8 >> k) * (4 >> k));
        ASSERT_TRUE(ReadGifImage(name.c_str(), pixels.data(), nullptr, width, height)) << name;
        EXPECT_EQ(width, 8 >> k);
        EXPECT_EQ(pixels, std::vector<uint8_t>(image.GetLevel(k), image.GetLevel(k) + pixels.size())) << name;
    }
}

// Whole files by name, as the engine host hands them to chunk readers.
class MemoryChunkFiles final : public ChunkFileSource {
public:
    // Becomes the source for chunk readers as soon as it is built and puts the previous one back
    // when destroyed, so such objects must be destroyed in reverse order of creation.
    MemoryChunkFiles() : m_previous(ChunkReader::SetFileSource(this)) {}
    ~MemoryChunkFiles() override { ChunkReader::SetFileSource(m_previous); }

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        const auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        length = uint32_t(found->second.size());
        // One zero byte follows the data and isn't counted in length, so even an empty file gets a
        // real buffer, distinct from the null of an unknown name.
        auto data = std::make_unique<uint8_t[]>(length + 1);
        std::memcpy(data.get(), found->second.data(), length);
        return data;
    }

    std::map<InternedName, Bytes> files;

private:
    ChunkFileSource* m_previous;
};

TEST_F(PalettedImageTest, LoadsAZifFileAndRefusesEachMalformedVariant)
{
    WritePicture("tex.gif", 16, 8);
    // A loaded GIF supplies a valid palette and mip chain to build the chunk files from.
    PalettedImage source;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(source.LoadImage("tex.gif"));
    testing::internal::GetCapturedStdout();
    const Bytes palette(reinterpret_cast<const char*>(source.GetPalette()), 768);
    const Bytes pixels(reinterpret_cast<const char*>(source.GetPixels()), size_t(source.GetTotalSize()));
    // 128 + 32 + 8 + 2 = 170 bytes, the total size written into the headers below.
    ASSERT_EQ(pixels.size(), 16u * 8 + 8 * 4 + 4 * 2 + 2 * 1);

    MemoryChunkFiles files;
    // The key includes the extension that LoadZif adds to its argument. Bytes after the pixels
    // must not make the load fail.
    files.files[InternedName("maps/tex.zif")] =
        ZifFile(1, "tex", 3, 170, 16, 8, palette, pixels) + "trailing";
    PalettedImage image;
    ASSERT_TRUE(image.LoadZif("maps/tex"));
    EXPECT_STREQ(image.GetName(), "tex");
    EXPECT_EQ(image.GetLastMip(), 3);
    EXPECT_EQ(image.GetTotalSize(), 170);
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetHeight(), 8);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetPalette()), 768), palette);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetPixels()), 170), pixels);
    // The last pixel of level 0, index 7 * 16 + 15 = 127, shows that rows are addressed by the
    // loaded width.
    EXPECT_EQ(image.GetPixel(15, 7), source.GetPixel(15, 7));

    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    };
    // Has no trailing bytes, so that cutting off one byte really shortens the pixels.
    const Bytes good = ZifFile(1, "tex", 3, 170, 16, 8, palette, pixels);
    // Each variant spoils one thing and names the message it must cause, so a refusal for another
    // reason fails the test. For example, a 64-byte name leaves no room for its terminator, and 16
    // x 8 ends at level 3, not 4.
    const Case cases[] = {
        {"version 2", ZifFile(2, "tex", 3, 170, 16, 8, palette, pixels), "not version 1"},
        {"name of 64 bytes", ZifFile(1, std::string(64, 'n'), 3, 170, 16, 8, palette, pixels),
         "not terminated"},
        {"width 12", ZifFile(1, "tex", 3, 170, 12, 8, palette, pixels), "powers of two"},
        {"width 2048", ZifFile(1, "tex", 3, 170, 2048, 8, palette, pixels), "powers of two"},
        {"height 0", ZifFile(1, "tex", 3, 170, 16, 0, palette, pixels), "powers of two"},
        {"total size too large", ZifFile(1, "tex", 3, 0x7FFFFFFF, 16, 8, palette, pixels), "total size"},
        {"total size negative", ZifFile(1, "tex", 3, -1, 16, 8, palette, pixels), "total size"},
        {"last mip", ZifFile(1, "tex", 4, 170, 16, 8, palette, pixels), "last mip"},
        {"header cut short", good.substr(0, 100), "header is cut short"},
        {"pixels cut short", good.substr(0, good.size() - 1), "pixels are cut short"},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so a message from an earlier variant can't satisfy the check.
        testkit::CapturingLogSink log;
        files.files[InternedName("bad.zif")] = c.file;
        PalettedImage bad;
        EXPECT_FALSE(bad.LoadZif("bad")) << c.name;
        EXPECT_EQ(bad.GetPixels(), nullptr) << c.name;
        EXPECT_EQ(bad.GetWidth(), 0) << c.name;
        EXPECT_STREQ(bad.GetName(), "") << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
    testkit::CapturingLogSink log;
    EXPECT_FALSE(image.LoadZif("missing"));
    // The image still held the good file before this call: a failed load drops the old pixels too.
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_TRUE(log.Contains("missing.zif: can't be read"));
}

TEST(MipChain, SizesOfLevelsChainsAndSides)
{
    struct Case {
        int32_t width, height, levels;
        int64_t bytes;
    };
    // Levels are counted below level 0 and end when the shorter side reaches 1: 3 x 5 gives one
    // more level of 1 x 2, so 15 + 2 bytes, while 4 x 1 gives none. A side of zero or less gives
    // -1 levels and 0 bytes.
    for (const Case& c :
         {Case{512, 256, 8, 174762}, Case{1, 1, 0, 1}, Case{4, 1, 0, 4}, Case{3, 5, 1, 15 + 2},
          Case{1024, 1024, 10, 1398101}, Case{0, 8, -1, 0}, Case{-4, 8, -1, 0}}) {
        EXPECT_EQ(MipLevelCount(c.width, c.height), c.levels) << c.width << " x " << c.height;
        EXPECT_EQ(MipChainBytes(c.width, c.height), c.bytes) << c.width << " x " << c.height;
    }
    for (int32_t side : {1, 2, 64, 1024})
        EXPECT_TRUE(IsImageSide(side)) << side;
    // 2048 and 1 << 30 are powers of two but above the limit of 1024. Zero needs its own check,
    // because it passes the common test n & (n - 1) == 0.
    for (int32_t side : {0, -2, 3, 300, 2048, 1 << 30})
        EXPECT_FALSE(IsImageSide(side)) << side;
}

} // namespace
