// Tests of the PCX reader: files written by another program, padded lines, runs across line ends, 1-bit
// planes, and refused files.
#include "game_engine/render/PcxImageReader.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

using namespace images;

namespace {

const ImageReaderFunction kPcx = [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                                    int32_t& height) {
    return ReadPcxImage(file, pixels, palette, width, height);
};

// ImageMagick's PCX coder wrote these (37 x 23, lines of 37 bytes or 5 bytes of bits); the .rgb files are its
// own decoding.
TEST(PcxImageReader, ReadsAnotherProgramsFilesAsThatProgramDecodesThem)
{
    const Bytes file = ReadFile(testkit::FixturesDir() + "/images/picture.pcx");
    const Bytes rgb = ReadFile(testkit::FixturesDir() + "/images/picture.pcx.rgb");
    const Decoded decoded = Decode(kPcx, file);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width * decoded.height * 3, int32_t(rgb.size()));
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(decoded.palette[decoded.pixels[i] * 3 + c], uint8_t(rgb[i * 3 + c]) >> 2)
                << "pixel " << i;

    // 1-bit pixels in one plane (37 wide, lines of 5 bytes): the reader gives indices but no palette. That
    // program writes set bits for black whatever its header palette says, so index 1 is black there.
    const Bytes bits = ReadFile(testkit::FixturesDir() + "/images/picture_1bit.pcx");
    const Bytes bitsRgb = ReadFile(testkit::FixturesDir() + "/images/picture_1bit.pcx.rgb");
    const Decoded mono = Decode(kPcx, bits, false);
    ASSERT_TRUE(mono.ok);
    EXPECT_TRUE(mono.guardIntact);
    ASSERT_EQ(mono.width, 37);
    ASSERT_EQ(mono.pixels.size() * 3, bitsRgb.size());
    for (size_t i = 0; i < mono.pixels.size(); ++i)
        ASSERT_EQ(mono.pixels[i], bitsRgb[i * 3] == 0 ? 1 : 0) << "pixel " << i;
    testkit::CapturingLogSink log;
    EXPECT_FALSE(Decode(kPcx, bits, true).ok);
    EXPECT_TRUE(log.Contains("no palette for this depth"));
}

TEST(PcxImageReader, ReadsPaddedLinesAndCutsRunsAtTheLineEnd)
{
    // 5 x 3 pixels in lines of 6 bytes; the pad byte (0x77) is never stored.
    Bytes file = PcxHeader(8, 1, 5, 3, 6);
    file += PcxRle(Bytes("\1\2\2\2\xC5\x77", 6));
    file += "\xC8\x09"; // a run of 8 that passes the line end: cut at 6
    file += PcxRle(Bytes("\xF0\3\4\5\6\x77", 6));
    file += '\x0C' + TestPalette();
    const Decoded decoded = Decode(kPcx, file);
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.guardIntact);
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{1, 2, 2, 2, 0xC5, 9, 9, 9, 9, 9, 0xF0, 3, 4, 5, 6}));
    const Bytes palette = TestPalette();
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(decoded.palette[i], uint8_t(palette[i]) >> 2);
}

TEST(PcxImageReader, ReadsOneBitPlanesIntoIndicesAndDropsBitsPastTheWidth)
{
    // 10 pixels wide, 4 planes of 2 bytes each; the last 6 bits of every line are set and must be dropped.
    Bytes file = PcxHeader(1, 4, 10, 2, 2);
    const uint8_t planes[2][4][2] = {
        {{0b10101010, 0b10111111}, {0b11001100, 0b11111111}, {0b11110000, 0b00111111}, {0, 0b01111111}},
        {{0xFF, 0xFF}, {0, 0x3F}, {0, 0x3F}, {0xFF, 0xFF}},
    };
    for (const auto& row : planes)
        for (const auto& plane : row)
            file += PcxRle(Bytes(reinterpret_cast<const char*>(plane), 2));
    const Decoded decoded = Decode(kPcx, file);
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.guardIntact);
    EXPECT_EQ(decoded.pixels,
              (std::vector<uint8_t>{7, 6, 5, 4, 3, 2, 1, 0, 3, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    // The 16 colours of the header, then zeros.
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(decoded.palette[i], (3 * i + 1) >> 2);
    EXPECT_EQ(decoded.palette[48], 0);
}

TEST(PcxImageReader, RefusesFilesItCannotReadWithALogLine)
{
    const Bytes rows = Bytes(200, '\1') + '\x0C' + TestPalette();
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    };
    Bytes backwards = PcxHeader(8, 1, 4, 4, 4);
    backwards[4] = 9; // xmin 9 past xmax 3
    const Case cases[] = {
        {"24-bit", PcxHeader(8, 3, 4, 4, 4) + rows, "only 8-bit"},
        {"4-bit", PcxHeader(4, 1, 4, 4, 2) + rows, "only 8-bit"},
        {"1-bit in 9 planes", PcxHeader(1, 9, 8, 4, 1) + rows, "only 8-bit"},
        {"no width", backwards + rows, "empty"},
        {"short lines", PcxHeader(8, 1, 9, 4, 8) + rows, "line length"},
        {"rows cut short", PcxHeader(8, 1, 300, 4, 300) + Bytes(100, '\1') + '\x0C' + Bytes(768, '\0'),
         "cut short"},
        {"no palette room", PcxHeader(8, 1, 4, 4, 4) + Bytes(16, '\1'), "palette is missing"},
    };
    for (const Case& c : cases) {
        testkit::CapturingLogSink log;
        const Decoded decoded = Decode(kPcx, c.file);
        EXPECT_FALSE(decoded.ok) << c.name;
        EXPECT_TRUE(decoded.guardIntact) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }

    testkit::CapturingLogSink log;
    Bytes version3 = PcxHeader(8, 1, 4, 4, 4) + rows;
    version3[1] = 3;
    EXPECT_FALSE(Decode(kPcx, version3).ok);
    EXPECT_FALSE(Decode(kPcx, Bytes(100, '\x0A')).ok);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
