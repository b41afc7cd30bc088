// Tests of the TGA reader: files written by another program, colour maps of 16 and 32 bits, run-length
// packets across row ends, row order, the footer, and refused files.
#include "game_engine/render/TgaImageReader.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

using namespace images;

namespace {

const ImageReaderFunction kTga = [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                                    int32_t& height) {
    return ReadTgaImage(file, pixels, palette, width, height);
};

const Bytes kFooter = Bytes(8, '\0') + Bytes("TRUEVISION-XFILE.", 18);

// ImageMagick's TGA coder wrote these colour-mapped files (plain and run-length coded) without the TGA 2.0
// footer, which the test appends; the .rgb files are its own decoding, oriented by the origin the files
// record (bottom-left).
TEST(TgaImageReader, ReadsAnotherProgramsFilesOnlyWithTheFooter)
{
    for (const char* name : {"picture_plain.tga", "picture_rle.tga"}) {
        const Bytes written = ReadFile(testkit::FixturesDir() + "/images/" + name);
        const Bytes rgb = ReadFile(testkit::FixturesDir() + "/images/" + name + ".rgb");
        testkit::CapturingLogSink log;
        EXPECT_FALSE(Decode(kTga, written).ok) << name;
        EXPECT_TRUE(log.Lines().empty()) << "without the footer the file is not a TGA";

        const Decoded decoded = Decode(kTga, written + kFooter);
        ASSERT_TRUE(decoded.ok) << name;
        EXPECT_TRUE(decoded.guardIntact);
        ASSERT_EQ(decoded.pixels.size() * 3, rgb.size()) << name;
        for (size_t i = 0; i < decoded.pixels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(decoded.palette[decoded.pixels[i] * 3 + c], uint8_t(rgb[i * 3 + c]) >> 2)
                    << name << " pixel " << i;
    }
}

TEST(TgaImageReader, DecodesSixteenBitMapsAndCutsPacketsAtTheRowEnd)
{
    // Entries 0x7FFF white, 0x7C00 red, 0x0421 (1, 1, 1): 5-bit components doubled.
    Bytes map;
    PutLe16(map, 0x7FFF);
    PutLe16(map, 0x7C00);
    PutLe16(map, 0x0421);
    // Bottom row first: 6 repeats of 1 cut at 4; then the top row: literals 2 0, 2 repeats of 1.
    const Bytes packets = Bytes("\x85\x01", 2) + Bytes("\x01\x02\x00\x81\x01", 5);
    const Decoded decoded = Decode(kTga, TgaFile(9, 4, 2, 3, 16, map, packets));
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.guardIntact);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{2, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<uint8_t>(decoded.palette.begin(), decoded.palette.begin() + 10),
              (std::vector<uint8_t>{62, 62, 62, 62, 0, 0, 2, 2, 2, 0}));
}

TEST(TgaImageReader, ReadsTheFirst256EntriesOfALongerMapAndTopDownRows)
{
    Bytes map;
    for (int i = 0; i < 300; ++i)
        map += Bytes{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 3), '\x7F'};
    const Bytes pixels("\0\1\2\xFF\xFE\xFD", 6);
    const Decoded decoded = Decode(kTga, TgaFile(1, 3, 2, 300, 32, map, pixels, true, true));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{0, 1, 2, 255, 254, 253}));
    // Stored blue, green, red: entry 255 is red (255 * 3) & 0xFF, green 0, blue 255.
    EXPECT_EQ(decoded.palette[255 * 3], uint8_t((255 * 3) & 0xFF) >> 2);
    EXPECT_EQ(decoded.palette[255 * 3 + 1], 0);
    EXPECT_EQ(decoded.palette[255 * 3 + 2], 255 >> 2);
}

TEST(TgaImageReader, RefusesFilesItCannotReadWithALogLine)
{
    Bytes map;
    for (int i = 0; i < 4; ++i)
        map += "\x10\x20\x30";
    struct Case {
        const char* name;
        Bytes file;
        bool palette;
        const char* logged;
    };
    const Case cases[] = {
        {"true colour", TgaFile(2, 2, 2, 4, 24, map, Bytes(12, '\1')), false, "only 8-bit colour-mapped"},
        {"no colour map", TgaFile(1, 2, 2, 0, 0, "", Bytes(4, '\1')), true, "no colour map"},
        {"8-bit entries", TgaFile(1, 2, 2, 4, 8, Bytes(4, '\1'), Bytes(4, '\1')), true, "15, 16, 24 or 32"},
        {"map cut short", TgaFile(1, 2, 2, 40, 24, map, ""), true, "colour map is cut short"},
        {"plain pixels cut short", TgaFile(1, 2, 2, 4, 24, map, Bytes(3, '\1')), true, "cut short"},
        {"packets cut short", TgaFile(9, 2, 2, 4, 24, map, "\x81\1\x01\1"), true, "cut short"},
        {"empty", TgaFile(1, 0, 2, 4, 24, map, ""), true, "empty"},
    };
    for (const Case& c : cases) {
        testkit::CapturingLogSink log;
        const Decoded decoded = Decode(kTga, c.file, c.palette);
        EXPECT_FALSE(decoded.ok) << c.name;
        EXPECT_TRUE(decoded.guardIntact) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }

    // The identifier runs into the footer.
    testkit::CapturingLogSink log;
    Bytes longId = TgaFile(1, 2, 2, 4, 24, map, Bytes(4, '\1'));
    longId[0] = '\xF0';
    EXPECT_FALSE(Decode(kTga, longId).ok);
    EXPECT_TRUE(log.Contains("identifier"));
}

} // namespace
