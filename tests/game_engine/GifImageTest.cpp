// Tests of the GIF reader and writer: round trips through our writer, our reader and an independent decoder,
// the string-table restarts of the encoder, files written by another program, and malformed files.
#include "game_engine/render/GifImageReader.h"
#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/GifLzw.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace images;

namespace {

// Checks the GIF writer and reader against each other and against giflib, which decodes the same
// bytes from memory through a read callback. Parameterized pictures are written once, read back by
// both decoders, and their code streams are walked to find where the encoder cleared its string
// table. Hand-packed streams then take the reader through repeated codes, extension blocks and
// broken headers. Where pixels are wanted, the reader is called twice: first with a null pixel
// pointer to learn the size, then with a buffer made for that size.
struct MemoryRead {
    const Bytes* data;
    size_t position = 0;
};

// giflib calls this for each piece of input it needs. The position kept in MemoryRead carries over
// between calls, so one MemoryRead serves one decoding only.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<MemoryRead*>(gif->UserData);
    // Near the end of the data this gives fewer bytes than asked, and 0 once all are used; giflib
    // takes a short count as a read error, so a truncated file fails there instead of reading past
    // the string.
    const size_t take = std::min(size_t(length), source->data->size() - source->position);
    std::memcpy(buffer, source->data->data() + source->position, take);
    source->position += take;
    return int(take);
}

// The first image and global palette of a GIF file as decoded by giflib.
bool DecodeWithGiflib(const Bytes& file, std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette)
{
    MemoryRead source{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (gif == nullptr)
        return false;
    // DGifSlurp decodes the whole file. The count and the palette are tested as well because a
    // file may parse without holding an image or a global palette, and the lines below use both.
    const bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1 && gif->SColorMap != nullptr;
    if (ok) {
        const SavedImage& image = gif->SavedImages[0];
        // RasterBits holds one index byte per pixel. Pixels and palette are copied here because
        // DGifCloseFile frees the memory behind them.
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
        palette.clear();
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            palette.insert(palette.end(), {c.Red, c.Green, c.Blue});
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

// The value of the decoder's next free code at each clear code after the first, read from the code stream.
std::vector<int> NextCodeAtClears(const Bytes& file)
{
    // Signature, screen descriptor, 256 palette entries and image descriptor: 791 bytes. The
    // minimum code size byte follows, so the sub-blocks start at 792. This fits only files with a
    // full 256-entry global palette and no extensions, the layout our writer produces.
    const size_t header = 6 + 7 + 768 + 10;
    std::vector<uint8_t> codes;
    size_t position = header + 1;
    JoinGifSubBlocks(reinterpret_cast<const uint8_t*>(file.data()), file.size(), position, codes);
    std::vector<int> clears;
    // With 8-bit pixels 256 is the clear code and 257 the end code, so 258 is the first free one
    // and codes start 9 bits wide.
    int size = 9, next = 258;
    bool first = true;
    uint64_t bits = 0;
    int count = 0;
    size_t read = 0;
    for (;;) {
        while (count < size && read < codes.size()) {
            bits |= uint64_t(codes[read++]) << count;
            count += 8;
        }
        // The stream ran out before a whole code, so the clears found so far are the result, as
        // they are at an end code.
        if (count < size)
            return clears;
        const int code = int(bits & ((1u << size) - 1));
        bits >>= size;
        count -= size;
        if (code == 256) {
            // The clear that opens the stream finds first still true and is not recorded; a later
            // one is, provided a code came between.
            if (!first)
                clears.push_back(next);
            size = 9;
            next = 258;
            first = true;
            continue;
        }
        if (code == 257)
            return clears;
        // The first code after a clear defines nothing, and each later one defines one entry. So
        // 255 codes after a clear bring next to 258 + 254 = 512, and the 256th is read with 10
        // bits. At 12 bits the width stays, and next stops at 4096.
        if (!first && next < 4096 && ++next == (1 << size) && size < 12)
            ++size;
        first = false;
    }
}

struct RoundTripCase {
    const char* name;
    int width, height;
    std::function<uint8_t(int x, int y)> pixel;
    bool palette;
    // Which restart of the string table the picture must cause: 0 none, else the range of the next free
    // code at some clear.
    int clearNextLow, clearNextHigh;
};

std::vector<RoundTripCase> RoundTripCases()
{
    // Copying a std::function copies its lambda, so the generator sits behind a shared pointer and
    // all copies draw from one sequence. The fixed seed makes the picture the same in each run.
    auto noise = std::make_shared<std::mt19937>(7);
    // The first two pictures are too small for a restart: 13 x 7 is 91 pixels, hence at most 91
    // codes. For noise, 258 + 3,336 strings gives 3,594, inside the range of 3,580 to 3,600. The
    // last picture's width is twice its period of 101, so each row holds the same values.
    return {
        {"tiny", 1, 1, [](int, int) { return uint8_t(200); }, true, 0, 0},
        {"odd rows", 13, 7, [](int x, int y) { return uint8_t(x * 7 + y * 3); }, false, 0, 0},
        // One colour: strings grow to 97 bytes, and the table restarts once the newest code passes 4,093.
        {"one colour", 1024, 512, [](int, int) { return uint8_t(9); }, true, 4095, 4095},
        // Noise stores a string for nearly every code: the table restarts at 3,336 strings.
        {"noise", 256, 256, [noise](int, int) { return uint8_t((*noise)()); }, true, 3580, 3600},
        // A repeating row of 101 values grows long strings: the store passes 15,379 bytes first.
        {"long period", 202, 200, [](int x, int y) { return uint8_t(((x + y * 202) % 101) * 2); }, false, 300,
         3300},
    };
}

class GifRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The pixel function runs once per pixel and its results are kept, because the noise case would
// give other values on a second call.
TEST_P(GifRoundTrip, OurReaderAndGiflibReadBackWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    testkit::TempDir dir;
    const std::string path = dir.File("round.gif");
    std::vector<uint8_t> pixels(size_t(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            pixels[size_t(y) * c.width + x] = c.pixel(x, y);
    const Bytes palette = TestPalette();
    const auto* writtenPalette = c.palette ? reinterpret_cast<const uint8_t*>(palette.data()) : nullptr;
    ASSERT_TRUE(WriteGifImage(path.c_str(), c.width, c.height, pixels.data(), writtenPalette));

    int32_t width = 0, height = 0;
    uint8_t readPalette[768];
    // This call asks only for size and palette. The size is asserted before the next call writes
    // into a buffer made for the expected size.
    ASSERT_TRUE(ReadGifImage(path.c_str(), nullptr, readPalette, width, height));
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    std::vector<uint8_t> read(pixels.size());
    ASSERT_TRUE(ReadGifImage(path.c_str(), read.data(), nullptr, width, height));
    EXPECT_EQ(read, pixels);
    // The reader gives 6-bit components, hence the shift by 2. A null palette makes the writer
    // store a grey ramp, where byte i is i / 3: byte 602 is 200 and reads back as 50.
    for (int i = 0; i < 768; ++i) {
        const uint8_t expected = c.palette ? uint8_t(palette[i]) : uint8_t(i / 3);
        ASSERT_EQ(readPalette[i], expected >> 2) << "palette byte " << i;
    }

    const Bytes file = ReadFile(path);
    std::vector<uint8_t> giflibPixels, giflibPalette;
    ASSERT_TRUE(DecodeWithGiflib(file, giflibPixels, giflibPalette));
    EXPECT_EQ(giflibPixels, pixels);
    ASSERT_EQ(giflibPalette.size(), 768u);
    // giflib returns the stored 8-bit values. Byte 602 is the blue of entry 200, which is 255 -
    // 200 = 55 in the test palette and 200 in the grey ramp.
    EXPECT_EQ(giflibPalette[3 * 200 + 2], c.palette ? uint8_t(palette[3 * 200 + 2]) : 200);

    // Only the first restart is compared with the range; later ones may come at other points.
    const std::vector<int> clears = NextCodeAtClears(file);
    if (c.clearNextHigh == 0) {
        EXPECT_TRUE(clears.empty());
    } else {
        ASSERT_FALSE(clears.empty());
        EXPECT_GE(clears.front(), c.clearNextLow);
        EXPECT_LE(clears.front(), c.clearNextHigh);
    }
}

// googletest allows only letters, digits and underscores in these names, so "odd rows" becomes
// "odd_rows".
INSTANTIATE_TEST_SUITE_P(Images, GifRoundTrip, ::testing::ValuesIn(RoundTripCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
});

TEST(GifImageWriter, WritesTheFixedHeaderAndSubBlocksOfAtMost252Bytes)
{
    testkit::TempDir dir;
    const std::string path = dir.File("header.gif");
    // Noise hardly compresses, so 4,096 pixels give enough code data for the two or more
    // sub-blocks asserted below.
    std::mt19937 noise(3);
    std::vector<uint8_t> pixels(64 * 64);
    for (uint8_t& p : pixels)
        p = uint8_t(noise());
    ASSERT_TRUE(WriteGifImage(path.c_str(), 64, 64, pixels.data(), nullptr));
    const Bytes file = ReadFile(path);
    ASSERT_GT(file.size(), 6u + 7 + 768 + 10 + 1);
    EXPECT_EQ(file.substr(0, 6), "GIF87a");
    // Width and height are 64, low byte first. 0xF7 announces a global palette of 2 << 7 = 256
    // entries. The explicit lengths keep the zero bytes, at which a plain literal would end.
    EXPECT_EQ(file.substr(6, 7), Bytes("\x40\0\x40\0\xF7\0\0", 7));
    EXPECT_EQ(file.substr(13 + 768, 11), Bytes(",\0\0\0\0\x40\0\x40\0\0\x08", 11));
    size_t position = 13 + 768 + 11;
    std::vector<size_t> blocks;
    // Each step skips a length byte and its data, which leaves position on the empty block. The
    // comparison after the loop then demands that only this block and the trailer remain.
    while (uint8_t(file[position]) != 0) {
        blocks.push_back(uint8_t(file[position]));
        position += blocks.back() + 1;
    }
    EXPECT_EQ(file.substr(position), Bytes("\0;", 2));
    ASSERT_GE(blocks.size(), 2u);
    // The last block holds whatever is left over and may be shorter, so it is not checked.
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        EXPECT_TRUE(blocks[i] == 251 || blocks[i] == 252) << blocks[i];
    EXPECT_EQ(WriteGifImage(dir.File("missing/x.gif").c_str(), 64, 64, pixels.data(), nullptr), false);
}

// ImageMagick's GIF coder wrote these; the .rgb files are its own decoding.
TEST(GifImageReader, ReadsAnotherProgramsFileAsThatProgramDecodesIt)
{
    const std::string path = testkit::FixturesDir() + "/images/picture.gif";
    const Bytes rgb = ReadFile(path + ".rgb");
    int32_t width = 0, height = 0;
    uint8_t palette[768];
    ASSERT_TRUE(ReadGifImage(path.c_str(), nullptr, palette, width, height));
    ASSERT_EQ(size_t(width) * height * 3, rgb.size());
    std::vector<uint8_t> pixels(size_t(width) * height);
    ASSERT_TRUE(ReadGifImage(path.c_str(), pixels.data(), palette, width, height));
    // Colours are compared, not indices, because the .rgb file holds three bytes per pixel and no
    // palette.
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(palette[pixels[i] * 3 + c], uint8_t(rgb[i * 3 + c]) >> 2) << "pixel " << i;

    testkit::CapturingLogSink log;
    const std::string interlaced = testkit::FixturesDir() + "/images/interlaced.gif";
    EXPECT_FALSE(ReadGifImage(interlaced.c_str(), nullptr, palette, width, height));
    EXPECT_TRUE(log.Contains("interlaced"));
}

// A 4 x 2 image of minimum code size 2 (clear 4, end 5, first free code 6): codes of 3 bits.
const Bytes kHead = GifHead(4, 2, 1, 2);

// Gives the pixel count, or 0 with pixels untouched when the size call fails. For a 4 x 2 image
// the buffer has 24 bytes, of which the last 16 must stay 0xEE. ok ends as the result of the last
// call made.
int32_t ReadBytes(const Bytes& file, std::vector<uint8_t>& pixels, bool& ok)
{
    int32_t width = 0, height = 0;
    const ImageBytes bytes{reinterpret_cast<const uint8_t*>(file.data()), file.size(), "test.gif"};
    ok = ReadGifImage(bytes, nullptr, nullptr, width, height);
    if (!ok)
        return 0;
    pixels.assign(size_t(width) * height + 16, 0xEE); // a guard band behind the image
    ok = ReadGifImage(bytes, pixels.data(), nullptr, width, height);
    return width * height;
}

TEST(GifImageReader, DecodesRepeatsAndDropsIndicesPastTheImage)
{
    // 1; 6, the code being defined ("1 1"); 6 again, after which codes take 4 bits; 3; 8 = "1 1 3", whose
    // last index lies past the image.
    const Bytes file = kHead + GifCodeBlocks({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {3, 4}, {8, 4}, {5, 4}}) + ";";
    std::vector<uint8_t> pixels;
    bool ok = false;
    const int32_t count = ReadBytes(file, pixels, ok);
    ASSERT_TRUE(ok);
    // The codes stand for 1 + 2 + 2 + 1 + 3 = 9 indices and the image has 8 pixels, so the closing
    // 3 is dropped.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + count),
              (std::vector<uint8_t>{1, 1, 1, 1, 1, 3, 1, 1}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + count, pixels.end()), std::vector<uint8_t>(16, 0xEE));
}

TEST(GifImageReader, SkipsExtensionBlocksBeforeTheImage)
{
    Bytes head = kHead;
    // Header and screen descriptor take 13 bytes and the four palette entries 12, so the image
    // descriptor starts at 25.
    const size_t descriptor = 13 + 4 * 3;
    // A comment extension with two sub-blocks, then a graphic control extension. "\x03" and "abc"
    // are separate literals because a hex escape would take a, b and c as further digits.
    head.insert(descriptor,
                Bytes("!\xFE\x05") + "hello" + "\x03" + "abc" + Bytes("\0!\xF9\x04\0\0\0\0\0", 9));
    // The second 2 defines code 6 as "2 2". The first 6 defines code 7, which brings the next code
    // to 8 and the width to 4 bits. The indices add up to 1 + 1 + 2 + 2 + 2 = 8.
    const Bytes file = head + GifCodeBlocks({{4, 3}, {2, 3}, {2, 3}, {6, 3}, {6, 4}, {6, 4}, {5, 4}}) + ";";
    std::vector<uint8_t> pixels;
    bool ok = false;
    ReadBytes(file, pixels, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), std::vector<uint8_t>(8, 2));
}

TEST(GifImageReader, RefusesMalformedFilesWithALogLine)
{
    const Bytes good = GifCodeBlocks({{4, 3}, {0, 3}, {5, 3}});
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    };
    // In kHead the image descriptor starts at 25 and the minimum code size is byte 35, the last.
    // Cutting at 20 leaves 7 of the 12 palette bytes. After the codes 4 and 1 the next free code
    // is 6, so 7 is out of reach; right after a clear even 6 is undefined.
    const Case cases[] = {
        {"code size 1", GifHead(4, 2, 1, 1) + good + ";", "minimum code size"},
        {"code size 10", GifHead(4, 2, 1, 10) + good + ";", "minimum code size"},
        {"code above the next", kHead + GifCodeBlocks({{4, 3}, {1, 3}, {7, 3}, {5, 3}}), "bad LZW code"},
        {"table code after clear", kHead + GifCodeBlocks({{4, 3}, {6, 3}, {5, 3}}), "bad LZW code"},
        {"cut short", kHead + GifCodeBlocks({{4, 3}, {1, 3}, {1, 3}}), "cut short"},
        {"no image data", kHead.substr(0, kHead.size() - 1), "missing"},
        {"local palette", GifHead(4, 2, 1, 2, 0x80) + good, "local palette"},
        {"interlaced", GifHead(4, 2, 1, 2, 0x40) + good, "interlaced"},
        {"no global palette", Bytes("GIF89a\4\0\2\0\x71\0\0", 13) + kHead.substr(25), "no global palette"},
        {"palette cut short", kHead.substr(0, 20), "palette is cut short"},
        {"trailer before image", kHead.substr(0, 25) + ";", "no image descriptor"},
        {"extension cut short", kHead.substr(0, 25) + "!\xFE\x09" + "abc", "extension block"},
        {"empty image", GifHead(0, 2, 1, 2) + good, "empty"},
    };
    for (const Case& c : cases) {
        // A sink for each case keeps an earlier case's message from satisfying this one.
        testkit::CapturingLogSink log;
        std::vector<uint8_t> pixels;
        bool ok = true;
        ReadBytes(c.file, pixels, ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }

    testkit::CapturingLogSink log;
    int32_t width = 0, height = 0;
    // Only the signature differs from the good head.
    const Bytes other = "GIT89a" + kHead.substr(6);
    EXPECT_FALSE(ReadGifImage(ImageBytes{reinterpret_cast<const uint8_t*>(other.data()), other.size(), "x"},
                              nullptr, nullptr, width, height));
    EXPECT_FALSE(ReadGifImage("/nonexistent/file.gif", nullptr, nullptr, width, height));
    EXPECT_TRUE(log.Lines().empty()) << "a file of another format or a missing one is not logged";
}

} // namespace
