// Tests of the IFF PBM reader: ByteRun1 bodies (with the -128 control byte, runs across row ends, odd
// widths), plain bodies, the palette, skipped chunks, and refused files.
#include "game_engine/render/PbmImageReader.h"

#include "ImageBuilders.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

using namespace images;

namespace {

// Builds small IFF files in memory, decodes them with ReadPbmImage and checks what comes out. Each
// test joins chunks with IffChunk, wraps them with PbmForm and passes the bytes to Decode, with
// kPbm as the reader under test. Readable pictures are compared by pixel, palette and size.
// Refused files must leave guardIntact true and log a reason, except for two inputs at the end
// that must fail without a log line.
const ImageReaderFunction kPbm = [](const ImageBytes& file, uint8_t* pixels, uint8_t* palette, int32_t& width,
                                    int32_t& height) {
    return ReadPbmImage(file, pixels, palette, width, height);
};

// A control byte n from 0 to 127 copies n + 1 bytes, and a negative one repeats the next byte 1 -
// n times. So 0xF9 (-7) asks for eight 9s, the row takes six, and the other two must not spill
// into the third row. There 0x01 copies 7 and 8, and 0xFD (-3) adds four 6s.
TEST(PbmImageReader, DecodesByteRun1RowsOfAnOddWidth)
{
    // 5 x 3 pixels; rows are decoded 6 bytes wide and the sixth byte is never stored.
    const Bytes body = Bytes("\x80", 1) + Bytes("\x05\1\2\3\4\5\x55", 7) // -128 does nothing; 6 literals
                       + Bytes("\xF9\x09", 2)                            // 8 repeats, cut at the row's end
                       + Bytes("\x01\7\x08\xFD\6", 5);                   // 2 literals, 4 repeats
    // IFF chunks start at even offsets, so the 3-byte ANNO text also checks that the reader steps
    // over a pad byte to find CMAP.
    const Bytes file = PbmForm(IffChunk("BMHD", Bmhd(5, 3, 1)) + IffChunk("ANNO", "odd") +
                               IffChunk("CMAP", TestPalette()) + IffChunk("BODY", body));
    const Decoded decoded = Decode(kPbm, file);
    ASSERT_TRUE(decoded.ok);
    EXPECT_TRUE(decoded.guardIntact);
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 9, 9, 9, 9, 9, 7, 8, 6, 6, 6}));
    const Bytes palette = TestPalette();
    // Palette bytes are reduced from 8 to 6 bits, so 255 becomes 63. The cast matters where char
    // is signed: 0x80 would otherwise shift as -128.
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(decoded.palette[i], uint8_t(palette[i]) >> 2);
}

TEST(PbmImageReader, ReadsPlainAndPackedBodiesOfTheSamePicture)
{
    // Columns 0 to 19 hold x * y and columns 20 to 32 repeat y, so a packed row can mix literals
    // with a run of at least 13 bytes.
    const int width = 33, height = 9;
    Bytes plain, packed;
    std::vector<uint8_t> expected;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x)
            row += static_cast<char>(x < 20 ? (x * y) & 0xFF : y);
        // Taken before the pad byte is added, so a 0x42 that reaches the pixels fails the
        // comparison.
        expected.insert(expected.end(), row.begin(), row.end());
        row += '\x42'; // the pad byte of an odd width
        plain += row;
        packed += ByteRun1(row);
    }
    // A short palette: the rest stays zero. A filler chunk keeps the FORM above its minimum length.
    const Bytes start = IffChunk("CMAP", "\x04\x08\x0C") + IffChunk("FILL", Bytes(800, 'f'));
    for (const auto& [compression, body] : {std::pair{0, plain}, std::pair{1, packed}}) {
        const Decoded decoded = Decode(kPbm, PbmForm(IffChunk("BMHD", Bmhd(width, height, compression)) +
                                                     start + IffChunk("BODY", body)));
        ASSERT_TRUE(decoded.ok) << compression;
        EXPECT_TRUE(decoded.guardIntact);
        EXPECT_EQ(decoded.pixels, expected) << compression;
        // The only colour given is 4, 8, 12, which becomes 1, 2, 3 after the shift. Index 3
        // belongs to the second colour, which CMAP does not supply.
        EXPECT_EQ(decoded.palette[0], 1);
        EXPECT_EQ(decoded.palette[2], 3);
        EXPECT_EQ(decoded.palette[3], 0);
    }
}

TEST(PbmImageReader, RefusesFilesItCannotReadWithALogLine)
{
    const Bytes header = IffChunk("BMHD", Bmhd(4, 2, 0));
    const Bytes cmap = IffChunk("CMAP", TestPalette());
    const Bytes body = IffChunk("BODY", Bytes(8, '\1'));
    Bytes longForm = PbmForm(header + cmap + body);
    // Bytes 4 to 7 hold the big-endian FORM length, so this claims one byte more than the file
    // has.
    longForm[7] = static_cast<char>(longForm[7] + 1);
    Bytes longChunk = PbmForm(header + cmap + body);
    // The file ends with the 8 body bytes, so the ninth byte from the end is the lowest byte of
    // BODY's length.
    longChunk[longChunk.size() - 9] = 9; // BODY claims 9 bytes where the FORM has 8
    struct Case {
        const char* name;
        Bytes file;
        const char* logged;
    };
    // The logged text ties each refusal to its own cause. A 4 x 2 plain picture needs 8 bytes and
    // gets 7; in the packed case 0x03 asks for 4 literals and 2 follow.
    const Case cases[] = {
        {"short FORM", PbmForm(header + IffChunk("CMAP", Bytes(700, '\0')) + body), "too short"},
        {"FORM past the file", longForm, "longer than the file"},
        {"chunk past the FORM", longChunk, "longer than the FORM"},
        {"BMHD of 19 bytes", PbmForm(IffChunk("BMHD", Bmhd(4, 2, 0).substr(0, 19)) + cmap + body),
         "20 bytes"},
        {"4 planes", PbmForm(IffChunk("BMHD", Bmhd(4, 2, 0, 4)) + cmap + body), "8 planes"},
        {"empty", PbmForm(IffChunk("BMHD", Bmhd(0, 2, 0)) + cmap + body), "empty"},
        {"BODY first", PbmForm(body + header + cmap), "before BMHD"},
        {"second BMHD", PbmForm(header + cmap + body + IffChunk("BMHD", Bmhd(40, 20, 0))), "second BMHD"},
        {"no BMHD", PbmForm(cmap + IffChunk("FILL", Bytes(40, '\1'))), "no BMHD"},
        {"no BODY", PbmForm(header + cmap), "no BODY"},
        {"plain body cut short", PbmForm(header + cmap + IffChunk("BODY", Bytes(7, '\1'))), "cut short"},
        {"packed body cut short",
         PbmForm(IffChunk("BMHD", Bmhd(4, 2, 1)) + cmap + IffChunk("BODY", "\x03\1\2")), "cut short"},
    };
    for (const Case& c : cases) {
        // A new sink for each case, so a line logged by an earlier case cannot satisfy this one.
        testkit::CapturingLogSink log;
        const Decoded decoded = Decode(kPbm, c.file);
        EXPECT_FALSE(decoded.ok) << c.name;
        EXPECT_TRUE(decoded.guardIntact) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }

    testkit::CapturingLogSink log;
    Bytes ilbm = PbmForm(header + cmap + body);
    // Bytes 8 to 11 hold the FORM's type. Another type, or a file that ends after its first four
    // bytes, is refused without logging.
    ilbm.replace(8, 4, "ILBM");
    EXPECT_FALSE(Decode(kPbm, ilbm).ok);
    EXPECT_FALSE(Decode(kPbm, "FORM").ok);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
