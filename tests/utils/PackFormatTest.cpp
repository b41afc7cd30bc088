// Pack checksums, name sums, scrambling, compressed blocks and pack headers.
#include "testkit/FatalErrorRecorder.h"
#include "testkit/TempDir.h"
#include "utils/LittleEndian.h"
#include "utils/LzoBlock.h"
#include "utils/PackChecksum.h"
#include "utils/PackHeader.h"
#include "utils/PackScramble.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A fixed seed gives the same bytes in each run, so a mismatch can be repeated. Such bytes don't
// compress.
std::vector<uint8_t> RandomBytes(size_t length, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}

// A bit-at-a-time model of the checksum, independent of the table-driven one.
uint32_t ModelChecksum(uint32_t seed, const std::vector<uint8_t>& bytes)
{
    // The length is mixed into the start value, so inputs of different length start from different
    // registers. With no bytes at all the result is the seed with its top bit cleared.
    uint32_t reg = seed ^ static_cast<uint32_t>(bytes.size());
    for (uint8_t b : bytes) {
        reg ^= b;
        // Bits go out at the low end, and the reflected CRC-32 polynomial is mixed in whenever a 1
        // leaves.
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
    }
    return reg & 0x7FFFFFFFu;
}

// A refused block becomes the two marker bytes DE AD. An empty vector couldn't stand for that,
// because a block of empty data is valid and must unpack to no bytes.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& block, std::string* error = nullptr)
{
    uint32_t length = 0;
    auto bytes = LzoBlock::Decompress(block.data(), static_cast<uint32_t>(block.size()), length, error);
    if (!bytes)
        return {0xDE, 0xAD};
    return std::vector<uint8_t>(bytes.get(), bytes.get() + length);
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes)
{
    uint32_t blockLength = 0;
    auto block = LzoBlock::Compress(bytes.data(), static_cast<uint32_t>(bytes.size()), blockLength);
    return std::vector<uint8_t>(block.get(), block.get() + blockLength);
}

} // namespace

TEST(PackChecksum, IsTheCrc32RegisterUpdateWithoutInversionsMaskedTo31Bits)
{
    // Starting the register at all ones gives the standard CRC-32 before its final inversion.
    const char* digits = "123456789";
    // The function mixes in the length 9, so a seed of all ones XOR 9 cancels it and the register
    // starts at all ones. The published CRC-32 of these digits is 0xCBF43926; undoing its final
    // inversion gives 0x340BC6D9, which the 31-bit mask leaves as it is.
    EXPECT_EQ(PackChecksum(0xFFFFFFFFu ^ 9u, digits, 9), ~0xCBF43926u & 0x7FFFFFFFu);
    for (uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
        for (size_t length : {0u, 1u, 7u, 4096u, 100003u}) {
            const auto bytes = RandomBytes(length, seed + static_cast<uint32_t>(length));
            EXPECT_EQ(PackChecksum(seed, bytes.data(), bytes.size()), ModelChecksum(seed, bytes))
                << "seed " << seed << " length " << length;
        }
    }
}

TEST(PackNameSum, CountsCapitals32LessExceptInVersionZero)
{
    // Worked out: A counts 65 - 32 = 33 and Z 90 - 32 = 58, the rest 46 + 112 + 97 + 107 = 362, in
    // all 453.
    EXPECT_EQ(PackNameSum("AZ.pak", 2), uint32_t('A' - 32 + 'Z' - 32 + '.' + 'p' + 'a' + 'k'));
    EXPECT_EQ(PackNameSum("AZ", 1), uint32_t('A' - 32 + 'Z' - 32));
    // These two characters sit directly before A and directly after Z, so they catch a range that
    // is one too wide at either end.
    EXPECT_EQ(PackNameSum("@[", 2), uint32_t('@' + '['));
    EXPECT_EQ(PackNameSum("AB", 0), uint32_t('A' + 'B'));
    EXPECT_EQ(PackNameSum("ab", 0), uint32_t('a' + 'b'));
    EXPECT_EQ(PackNameSum("\xff\xfe", 2), 0xFFu + 0xFEu); // bytes count as unsigned
    EXPECT_EQ(PackNameSum("", 2), 0u);
}

// The same call both scrambles and restores, so there is no separate inverse to keep in step. The
// seed must be the same both times; even the neighbouring seed 78 gives other bytes.
TEST(PackScramble, TwiceWithTheSameSeedRestoresAndSeedsDiffer)
{
    const auto original = RandomBytes(1000, 3);
    auto bytes = original;
    PackScramble(bytes.data(), bytes.size(), 77);
    EXPECT_NE(bytes, original);
    auto other = original;
    PackScramble(other.data(), other.size(), 78);
    EXPECT_NE(other, bytes);
    PackScramble(bytes.data(), bytes.size(), 77);
    EXPECT_EQ(bytes, original);
}

TEST(LzoBlock, RoundTripsCompressibleIncompressibleAndEmptyData)
{
    const std::vector<uint8_t> text(100000, 'a');
    const auto noise = RandomBytes(70000, 9);
    // The four cases are data that shrinks, data that would grow, no data, and a single byte. The
    // head must be complete and its checksum right for all of them.
    for (const auto& original : {text, noise, std::vector<uint8_t>{}, std::vector<uint8_t>{42}}) {
        const auto block = Pack(original);
        ASSERT_GE(block.size(), LzoBlock::kHeadSize);
        EXPECT_EQ(std::memcmp(block.data() + 8, "LZO1", 4), 0);
        // The checksum at byte 4 uses seed 0 and covers what follows the head, so the length and
        // the tag are outside it.
        EXPECT_EQ(GetU32LE(block.data() + 4),
                  PackChecksum(0, block.data() + LzoBlock::kHeadSize, block.size() - LzoBlock::kHeadSize));
        EXPECT_EQ(Unpack(block), original);
    }
    EXPECT_LT(Pack(text).size(), 2000u);
}

TEST(LzoBlock, StoresDataThatWouldGrowWithBit31Set)
{
    const auto noise = RandomBytes(5000, 11);
    const auto block = Pack(noise);
    // Bit 31 of the length word marks data held as it is; the lower bits still give the true
    // length, here 5,000.
    EXPECT_EQ(GetU32LE(block.data()), 5000u | 0x80000000u);
    ASSERT_EQ(block.size(), 5000u + LzoBlock::kHeadSize);
    EXPECT_EQ(std::memcmp(block.data() + LzoBlock::kHeadSize, noise.data(), noise.size()), 0);
}

TEST(LzoBlock, CompressingTheSameBytesTwiceGivesTheSameBlock)
{
    auto first = RandomBytes(30000, 5);
    for (size_t i = 0; i < first.size(); i += 3)
        first[i] = 'x';
    const auto other = RandomBytes(30000, 6); // leaves different traces in the work memory
    const auto a = Pack(first);
    Pack(other);
    // Packing the other bytes in between leaves the work memory in a different state. If that
    // state had a say in the output, this block would differ from the first, and rebuilt packs
    // would no longer be identical.
    EXPECT_EQ(Pack(first), a);
}

// Builds the block by hand around a payload from lzo1x_1_compress, which pins the payload to plain
// LZO1X data: packs made by other programs with that library stay readable.
TEST(LzoBlock, ReadsAPayloadFromTheLibraryCalledDirectly)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i % 37) + " of a text file\n";
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    // LZO can make data larger, in the worst case by a sixteenth plus 67 bytes, so the buffer
    // allows for that and is cut to the real size after compression.
    std::vector<uint8_t> block(LzoBlock::kHeadSize + text.size() + text.size() / 16 + 67);
    lzo_uint packed = 0;
    ASSERT_EQ(lzo1x_1_compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               block.data() + LzoBlock::kHeadSize, &packed, work.data()),
              LZO_E_OK);
    block.resize(LzoBlock::kHeadSize + packed);
    // Bit 31 stays clear, which tells the reader that the payload is compressed.
    PutU32LE(block.data(), static_cast<uint32_t>(text.size()));
    PutU32LE(block.data() + 4, PackChecksum(0, block.data() + LzoBlock::kHeadSize, packed));
    std::memcpy(block.data() + 8, "LZO1", 4);
    const auto unpacked = Unpack(block);
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), text);
}

TEST(LzoBlock, RefusesDamagedBlocks)
{
    std::vector<uint8_t> source(20000);
    // In each stretch of 251 bytes, 100 are the same letter, so the block is really compressed and
    // the damage below meets the decompressor, not a plain copy.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i % 251 < 100 ? 'q' : i);
    const auto good = Pack(source);
    ASSERT_EQ(Unpack(good), source);
    const auto stored = Pack(RandomBytes(300, 1));

    // Rewrites the checksum after a change, so that the later checks are the ones reached.
    auto resum = [](std::vector<uint8_t> block) {
        PutU32LE(block.data() + 4,
                 PackChecksum(0, block.data() + LzoBlock::kHeadSize, block.size() - LzoBlock::kHeadSize));
        return block;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases;
    // Length, checksum and tag take 12 bytes, so 11 is one too few to look at any of them fully.
    cases.push_back({"shorter than its head", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
    auto tag = good;
    // Byte 9 is the second character of the tag, which starts at byte 8.
    tag[9] ^= 1;
    cases.push_back({"tag", tag});
    auto payload = good;
    payload[40] ^= 0x10;
    cases.push_back({"payload byte", payload});
    auto longer = good;
    // The checksum doesn't cover the length, so these blocks need no new one: one byte more or
    // less than the data must be noticed when unpacking.
    PutU32LE(longer.data(), static_cast<uint32_t>(source.size() + 1));
    cases.push_back({"length above the data", longer});
    auto shorter = good;
    PutU32LE(shorter.data(), static_cast<uint32_t>(source.size() - 1));
    cases.push_back({"length below the data", shorter});
    auto huge = good;
    // The largest length that leaves bit 31 clear. It has to be refused by the limit and not tried
    // as an allocation.
    PutU32LE(huge.data(), 0x7FFFFFFFu);
    cases.push_back({"length above the limit", huge});
    auto cut = good;
    cut.resize(cut.size() - 5);
    // With its checksum made right again, the shortened payload passes that check, and the
    // decompressor itself has to notice the missing end.
    cases.push_back({"truncated payload", resum(cut)});
    auto storedLong = stored;
    // The stored payload has 300 bytes, so copying the stated 301 would read past it.
    PutU32LE(storedLong.data(), 301u | 0x80000000u);
    cases.push_back({"stored length above the payload", storedLong});

    for (const auto& c : cases) {
        std::string error;
        // Starts at a value other than 0, so the check below proves that a refusal resets it.
        uint32_t length = 7;
        EXPECT_EQ(LzoBlock::Decompress(c.block.data(), static_cast<uint32_t>(c.block.size()), length, &error),
                  nullptr)
            << c.what;
        EXPECT_EQ(length, 0u) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(LzoBlock, TheUnpackedLimitIsConfigurable)
{
    const std::vector<uint8_t> data(5000, 'z');
    const auto block = Pack(data);
    // The limit is shared by the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure and so can't skip that step.
    const uint32_t saved = LzoBlockCompressor::MaxUnpackedSize();
    LzoBlockCompressor::SetMaxUnpackedSize(4999);
    // The limit is inclusive: 5,000 bytes are refused at 4,999 and accepted at 5,000.
    EXPECT_EQ(Unpack(block), (std::vector<uint8_t>{0xDE, 0xAD}));
    LzoBlockCompressor::SetMaxUnpackedSize(5000);
    EXPECT_EQ(Unpack(block), data);
    LzoBlockCompressor::SetMaxUnpackedSize(saved);
}

TEST(LzoBlockCompressor, RawDataRoundTripsThroughItsBuffer)
{
    LzoBlockCompressor small;
    uint32_t length = 0;
    const std::vector<uint8_t> data(50000, 'r');
    // A compressor made without a size has no buffer to write to, so it returns null.
    EXPECT_EQ(small.CompressRaw(data.data(), 50000, length), nullptr); // no buffer

    LzoBlockCompressor compressor(200000);
    const uint8_t* packed = compressor.CompressRaw(data.data(), 50000, length);
    ASSERT_NE(packed, nullptr);
    // Copied out before the next call, because the result lies in the compressor's own buffer,
    // which unpacking uses again.
    const std::vector<uint8_t> raw(packed, packed + length);
    const uint8_t* unpacked = compressor.DecompressRaw(raw.data(), static_cast<uint32_t>(raw.size()), length);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + length), data);

    // That is 134,464 bytes. They would compress very well, but the input size alone is too much
    // for a buffer of 200,000.
    const std::vector<uint8_t> tooLarge(200000 - 65536, 'r');
    EXPECT_EQ(compressor.CompressRaw(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), length),
              nullptr);
    const auto noise = RandomBytes(1000, 2);
    // Raw data has no head that could mark it as stored, so data that would grow gives null here
    // where a block would hold it unchanged.
    EXPECT_EQ(compressor.CompressRaw(noise.data(), 1000, length), nullptr); // would grow
}

class PackHeaderTest : public ::testing::Test {
protected:
    // Writes a header for the pack file name with the version, then returns the file's bytes.
    std::vector<uint8_t> Written(const char* name, uint32_t version)
    {
        PackHeader header;
        header.indexStoredSize = 1000;
        header.indexUnpackedSize = 2000;
        header.fileCount = 12;
        header.indexChecksum = 0x1234567;
        std::FILE* file = std::fopen(dir.File("h.pak").c_str(), "wb");
        // The name goes into the header's checksum and need not be the name of the file written
        // to, so one h.pak serves for all names.
        EXPECT_TRUE(header.Write(name, file, version));
        std::fclose(file);
        const std::string text = dir.Read("h.pak");
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Reads a header back from bytes, recording fatal errors.
    bool ReadBack(const char* name, const std::vector<uint8_t>& bytes, PackHeader& header)
    {
        // Reads straight from the bytes in memory. The cast is needed because fmemopen takes a
        // plain pointer; the stream is opened for reading and closed before the bytes can go away.
        std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        const bool read = header.Read(name, file);
        std::fclose(file);
        return read;
    }

    testkit::TempDir dir;
    testkit::FatalErrorRecorder fatal;
};

TEST_F(PackHeaderTest, EveryVersionRoundTripsAndOnlyVersionsZeroAndOneAreScrambled)
{
    for (uint32_t version : {0u, 1u, 2u}) {
        const auto bytes = Written("Data.pak", version);
        ASSERT_EQ(bytes.size(), version == 0 ? 20u : 28u);
        if (version != 0) {
            EXPECT_EQ(std::memcmp(bytes.data(), "PACK", 4), 0);
            EXPECT_EQ(GetU32LE(bytes.data() + 4), version);
        }
        // Skips the 4-byte tag and the version number, which are readable in both versions that
        // have them; the scrambling of version 1 starts behind them.
        const uint8_t* head = bytes.data() + (version == 0 ? 0 : 8);
        EXPECT_EQ(GetU32LE(head) == 1000u, version == 2) << version;
        PackHeader header;
        ASSERT_TRUE(ReadBack("Data.pak", bytes, header)) << version;
        EXPECT_EQ(header.version, version);
        EXPECT_EQ(header.tagged, version != 0);
        EXPECT_EQ(header.indexStoredSize, 1000u);
        EXPECT_EQ(header.indexUnpackedSize, 2000u);
        EXPECT_EQ(header.fileCount, 12u);
        EXPECT_EQ(header.indexChecksum, 0x1234567u);
    }
    EXPECT_TRUE(fatal.Texts().empty());
}

TEST_F(PackHeaderTest, ADamagedHeaderIsFatalInVersionsZeroAndOneOnly)
{
    for (uint32_t version : {0u, 1u, 2u}) {
        auto bytes = Written("data.pak", version);
        // The count is the third word, at bytes 8 to 11 of the head. Byte 9 is its second byte, so
        // flipping 0x40 there changes the count by 0x4000, from 12 to 16,396.
        bytes[(version == 0 ? 0 : 8) + 9] ^= 0x40; // the file count
        PackHeader header;
        const bool read = ReadBack("data.pak", bytes, header);
        // Version 2 doesn't verify the header checksum, so the read succeeds and the changed count
        // comes through.
        EXPECT_EQ(read, version == 2) << version;
        if (version == 2) {
            EXPECT_EQ(header.fileCount, 12u ^ 0x4000u);
        }
    }
    ASSERT_EQ(fatal.Texts().size(), 2u);
    EXPECT_NE(fatal.Texts()[0].find("FATAL ERROR: Checksum failed for pack file header data.pak\r\n"),
              std::string::npos);
}

TEST_F(PackHeaderTest, TheHeaderChecksumDependsOnThePackFileName)
{
    PackHeader header;
    EXPECT_TRUE(ReadBack("Data.pak", Written("Data.pak", 1), header));
    EXPECT_TRUE(fatal.Texts().empty());
    // Names that differ only in case count as different here, unlike entry names. The sums of D
    // and d are 36 and 100 in version 1, and 68 and 100 in version 0, so neither header matches.
    EXPECT_FALSE(ReadBack("data.pak", Written("Data.pak", 1), header));
    EXPECT_FALSE(ReadBack("data.pak", Written("Data.pak", 0), header));
    EXPECT_EQ(fatal.Texts().size(), 2u);
}

TEST_F(PackHeaderTest, AShortHeaderIsFatal)
{
    auto bytes = Written("data.pak", 2);
    // One byte short of the 28. Version 2 checks no header checksum, but it still needs the whole
    // header.
    bytes.resize(27);
    PackHeader header;
    EXPECT_FALSE(ReadBack("data.pak", bytes, header));
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_EQ(fatal.Texts()[0].rfind("FATAL ERROR: Failed to read header\r\n", 0), 0u);
}
