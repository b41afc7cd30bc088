// Tests of reading images of any format (ReadImage and ImageFile) and of whole-file writes.
#include "game_engine/render/ImageFile.h"
#include "game_engine/render/GifImageWriter.h"
#include "game_engine/render/ReadImage.h"
#include "game_engine/render/WholeFileWriter.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace images;

namespace {

// The same 6 x 2 picture in each format, with TestPalette().
const std::vector<uint8_t> kPicture = {0, 1, 2, 3, 4, 5, 250, 250, 250, 250, 7, 255};

// The writer takes a path, so the picture goes through a file in dir, where another call would
// overwrite it.
Bytes PictureGif(const testkit::TempDir& dir)
{
    const Bytes palette = TestPalette();
    const std::string path = dir.File("picture.gif");
    WriteGifImage(path.c_str(), 6, 2, kPicture.data(), reinterpret_cast<const uint8_t*>(palette.data()));
    return ReadFile(path);
}

// Rows are coded one at a time. The second one, 250 four times, 7 and 255, becomes C4 FA 07 C1 FF.
// The byte 0x0C marks the 256-colour palette that closes a PCX file.
Bytes PicturePcx()
{
    Bytes file = PcxHeader(8, 1, 6, 2, 6);
    file += PcxRle(Bytes(kPicture.begin(), kPicture.begin() + 6));
    file += PcxRle(Bytes(kPicture.begin() + 6, kPicture.end()));
    return file + '\x0C' + TestPalette();
}

// Both rows are 6 bytes, an even length, so they need no row padding. Each row is packed
// separately because ByteRun1 codes do not cross rows.
Bytes PicturePbm()
{
    return PbmForm(IffChunk("BMHD", Bmhd(6, 2, 1)) + IffChunk("CMAP", TestPalette()) +
                   IffChunk("BODY", ByteRun1(Bytes(kPicture.begin(), kPicture.begin() + 6)) +
                                        ByteRun1(Bytes(kPicture.begin() + 6, kPicture.end()))));
}

// TGA stores map entries as blue, green, red, so entry 3 goes in as 252, 111, 3. TgaFile's default
// is bottom-up order, which is why the second row comes first.
Bytes PictureTga()
{
    const Bytes palette = TestPalette();
    Bytes map;
    for (int i = 0; i < 256; ++i)
        map += Bytes{palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3]};
    return TgaFile(1, 6, 2, 256, 24, map,
                   Bytes(kPicture.begin() + 6, kPicture.end()) +
                       Bytes(kPicture.begin(), kPicture.begin() + 6));
}

// Each file is read by ReadImage in two calls and then by ImageFile in one, and both must give
// kPicture.
TEST(ReadImage, ReadsEachFormatAndImageFileGivesEightBitPalettes)
{
    testkit::TempDir dir;
    const Bytes palette = TestPalette();
    const std::pair<const char*, Bytes> files[] = {{"a.gif", PictureGif(dir)},
                                                   {"a.pcx", PicturePcx()},
                                                   {"a.lbm", PicturePbm()},
                                                   {"a.tga", PictureTga()}};
    for (const auto& [name, contents] : files) {
        const std::string path = dir.Write(name, contents);
        int32_t width = 0, height = 0;
        uint8_t sixBit[768];
        ASSERT_TRUE(ReadImage(path.c_str(), nullptr, sixBit, width, height)) << name;
        // Checked before the pixel call, since the buffer has room for kPicture's 12 bytes only.
        ASSERT_EQ(width * height, int32_t(kPicture.size())) << name;
        std::vector<uint8_t> pixels(kPicture.size());
        ASSERT_TRUE(ReadImage(path.c_str(), pixels.data(), sixBit, width, height)) << name;
        EXPECT_EQ(pixels, kPicture) << name;

        ImageFile image;
        const uint8_t* loaded = image.Load(path.c_str(), width, height);
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_EQ(loaded, image.GetPixels());
        EXPECT_EQ(std::vector<uint8_t>(loaded, loaded + kPicture.size()), kPicture) << name;
        // ImageFile's 8-bit components come from 6-bit ones moved up by 2, so the two low bits are
        // lost: 255 is read as 63 and given as 252.
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(image.GetPalette()[i], uint8_t(palette[i]) & 0xFC) << name << " byte " << i;
    }
}

// One file can satisfy more than one format. The first part shows which reader wins, the second
// that a reader failing on the pixels does not hand over to another one that sees a different
// size.
TEST(ReadImage, TriesTheFormatsInOrderAndReadsPixelsOnlyWithTheReaderThatGaveTheSize)
{
    testkit::TempDir dir;
    const Bytes footer = Bytes(8, '\0') + Bytes("TRUEVISION-XFILE.", 18);
    int32_t width = 0, height = 0;

    // A GIF that also ends in the TGA footer is read as a GIF.
    const std::string both = dir.Write("both.img", PictureGif(dir) + footer);
    std::vector<uint8_t> pixels(kPicture.size());
    ASSERT_TRUE(ReadImage(both.c_str(), pixels.data(), nullptr, width, height));
    EXPECT_EQ(pixels, kPicture);

    // A PCX whose rows are cut short, and whose header also reads as a colour-mapped TGA of 40 x 30 pixels:
    // the TGA reader, which would fill 1,200 bytes, is not asked for the pixels of a 100 x 10 image.
    Bytes header = PcxHeader(8, 1, 100, 10, 100);
    // TGA keeps width, height and pixel depth at offsets 12, 14 and 16. In PCX these bytes are
    // resolution and header colours, so the PCX size of 100 x 10 is unaffected.
    header[12] = 40;
    header[14] = 30;
    header[16] = 8;
    // 0xC0 is a PCX count of zero, so these bytes yield no pixels. The footer makes the file look
    // like a TGA 2.0 file too.
    const std::string bad = dir.Write("bad.img", header + Bytes(1300, '\xC0') + footer);
    testkit::CapturingLogSink log;
    // The size call succeeds because the header is whole; only the pixel call meets the short
    // data.
    ASSERT_TRUE(ReadImage(bad.c_str(), nullptr, nullptr, width, height));
    EXPECT_EQ(width * height, 1000);
    // 1,000 bytes for the PCX image and 400 behind them. The TGA reader's 1,200 bytes would reach
    // 200 into that guard.
    std::vector<uint8_t> guarded(1000 + 400, 0xEE);
    EXPECT_FALSE(ReadImage(bad.c_str(), guarded.data(), nullptr, width, height));
    EXPECT_TRUE(std::all_of(guarded.begin() + 1000, guarded.end(), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(log.Contains("cut short"));
    EXPECT_FALSE(
        ReadImage(dir.Write("text.txt", "not an image at all").c_str(), nullptr, nullptr, width, height));
    EXPECT_FALSE(ReadImage(dir.File("missing.gif").c_str(), nullptr, nullptr, width, height));
    // The path of a directory must be refused like a missing file.
    EXPECT_FALSE(ReadImage(dir.Path().c_str(), nullptr, nullptr, width, height));
}

// The first size lies exactly on the limit and loads; the others exceed it in width or in height.
TEST(ImageFile, RefusesSidesAbove4096BeforeAllocating)
{
    testkit::TempDir dir;
    testkit::CapturingLogSink log;
    const Bytes cmap = IffChunk("CMAP", TestPalette());
    for (const auto& [width, height, loads] :
         {std::tuple{4096, 1, true}, {4097, 1, false}, {1, 65535, false}}) {
        // A PBM row has an even length, so the row of 4,097 pixels gets a pad byte and takes
        // 4,098.
        const Bytes body = IffChunk("BODY", Bytes(size_t(width) * height + (width & 1), '\3'));
        const std::string path =
            dir.Write("side.lbm", PbmForm(IffChunk("BMHD", Bmhd(width, height, 0)) + cmap + body));
        ImageFile image;
        // Starting at -1 shows that a refused Load sets the width to 0 instead of leaving it
        // alone.
        int32_t w = -1, h = -1;
        EXPECT_EQ(image.Load(path.c_str(), w, h) != nullptr, loads) << width << " x " << height;
        EXPECT_EQ(w, loads ? width : 0);
    }
    EXPECT_TRUE(log.Contains("larger than 4096 a side"));
    // A header alone that claims the largest size.
    const std::string claim = dir.Write("claim.lbm", PbmForm(IffChunk("BMHD", Bmhd(65535, 65535, 1)) + cmap));
    ImageFile image;
    int32_t w = 0, h = 0;
    EXPECT_EQ(image.Load(claim.c_str(), w, h), nullptr);
}

TEST(WholeFileWriter, WritesTheDataInPieces)
{
    testkit::TempDir dir;
    Bytes data;
    // The values repeat every 256 bytes, so a piece that is lost, or shifted by some other
    // distance, shows up in the comparison.
    for (int i = 0; i < 40000; ++i)
        data += static_cast<char>(i * 7);
    const std::string path = dir.File("whole.bin");
    WriteWholeFile(path.c_str(), data.data(), data.size());
    EXPECT_EQ(ReadFile(path), data);
    // A length of 0 must still replace the file and leave it empty.
    WriteWholeFile(path.c_str(), data.data(), 0);
    EXPECT_EQ(ReadFile(path), "");
}

// Runs the write in a child process with standard output in a file, and gives what it printed.
std::string FatalOutput(const char* path, size_t length, const testkit::TempDir& dir)
{
    const std::string output = dir.File("stdout.txt");
    // length may not exceed these 40,000 bytes.
    static const Bytes data(40000, 'x');
    // EXPECT_EXIT runs the block in a child process and can match only standard error. The message
    // goes to standard output, so the pattern is empty and the text comes back through the file.
    // The redirection does not touch the parent. Exit codes 2 and 0 keep a failed redirection and
    // a write that returned apart from the expected 1.
    EXPECT_EXIT(
        {
            if (std::freopen(output.c_str(), "w", stdout) == nullptr)
                std::exit(2);
            WriteWholeFile(path, data.data(), length);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    return ReadFile(output);
}

// A missing directory fails on creation. /dev/full opens normally but refuses data: 40,000 bytes
// fail during writing, while 100 bytes are accepted at first and fail only when the file is
// finished. googletest runs suites whose names end in DeathTest before the others.
TEST(WholeFileWriterDeathTest, FailuresPrintTheirErrorAndExitWithCode1)
{
    testkit::TempDir dir;
    EXPECT_EQ(FatalOutput(dir.File("missing/whole.bin").c_str(), 10, dir), "ERROR: Creating file.\n");
    EXPECT_EQ(FatalOutput("/dev/full", 40000, dir), "ERROR: Writing file\n");
    EXPECT_EQ(FatalOutput("/dev/full", 100, dir), "ERROR: Finalizing file\n");
}

} // namespace
