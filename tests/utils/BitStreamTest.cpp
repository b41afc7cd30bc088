// Bit order, growth and bounds of the bit buffer, and a round trip against a plain list of bits.
#include "utils/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Exposes the write position, so that a stream can be packed again over old contents.
class RewindableStream : public BitStream {
public:
    using BitStream::BitStream;
    void RewindWrite(uint32_t bit) { m_bitLength = bit; }
};

std::vector<uint8_t> Bytes(const BitStream& stream, uint32_t count)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + count);
}

} // namespace

TEST(BitStream, SmallValueTravelsInTopBitsOfFirstByte)
{
    BitStream stream(64);
    uint8_t five = 5;
    stream.WriteBits(&five, 3);
    EXPECT_EQ(stream.GetData()[0], 0xA0);
    EXPECT_EQ(stream.GetBitLength(), 3u);

    uint8_t back = 0xFF;
    stream.ReadBits(&back, 3);
    EXPECT_EQ(back, 5);
    EXPECT_EQ(stream.GetReadPosition(), 3u);
}

TEST(BitStream, WideValueTravelsLittleEndianWithPartialByteLast)
{
    BitStream stream(64);
    uint16_t value = 0x0ABC; // little-endian memory form: BC 0A
    stream.WriteBits(&value, 12);
    EXPECT_EQ(Bytes(stream, 2), (std::vector<uint8_t>{0xBC, 0xA0}));

    uint16_t back = 0xFFFF;
    stream.ReadBits(&back, 12);
    EXPECT_EQ(back, 0x0ABC);
}

TEST(BitStream, UnalignedReadJoinsTwoStreamBytes)
{
    const uint8_t data[] = {0x3C, 0xA5};
    BitStream stream(1);
    stream.SetData(data, 2);
    uint8_t skipped = 0, joined = 0;
    stream.ReadBits(&skipped, 4);
    stream.ReadBits(&joined, 8);
    EXPECT_EQ(skipped, 0x3);
    EXPECT_EQ(joined, 0xCA);
}

TEST(BitStream, GrowsByDoublingWhenAWriteReachesTheLastByte)
{
    BitStream stream(64);
    std::vector<uint8_t> zeros(300, 0);
    stream.WriteBits(zeros.data(), 504);
    EXPECT_EQ(stream.GetSize(), 64u);
    stream.WriteBits(zeros.data(), 1); // the 505th bit lies in the last byte
    EXPECT_EQ(stream.GetSize(), 128u);

    BitStream big(64);
    big.WriteBits(zeros.data(), 300 * 8);
    EXPECT_EQ(big.GetSize(), 512u);
}

TEST(BitStream, UnderflowThrowsBeforeReadingAnything)
{
    uint8_t data[10];
    for (int i = 0; i < 10; ++i)
        data[i] = static_cast<uint8_t>(0x11 * i);
    BitStream stream(64);
    stream.SetData(data, 10);
    EXPECT_EQ(stream.GetBitLength(), 80u);

    uint8_t all[10] = {};
    stream.ReadBits(all, 80);
    EXPECT_EQ(std::memcmp(all, data, 10), 0);

    uint8_t bit = 0x77;
    EXPECT_THROW(stream.ReadBits(&bit, 1), BitStream::EBufferUnderflow);
    EXPECT_EQ(stream.GetReadPosition(), 80u);
    EXPECT_EQ(bit, 0x77);

    // A read that starts inside the buffer but runs past it is refused whole.
    BitStream part(1);
    part.SetData(data, 2);
    uint16_t value = 0x7777;
    EXPECT_THROW(part.ReadBits(&value, 17), BitStream::EBufferUnderflow);
    EXPECT_EQ(part.GetReadPosition(), 0u);
    EXPECT_EQ(value, 0x7777);
}

TEST(BitStream, ReadLimitIsTheByteSizeNotTheBitLength)
{
    BitStream stream(4);
    uint8_t one = 1;
    stream.WriteBits(&one, 1);
    uint8_t rest[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    stream.ReadBits(rest, 32); // 31 unwritten bits come back as the zeros the buffer holds
    EXPECT_EQ(rest[0], 0x80);
    EXPECT_EQ(rest[1] | rest[2] | rest[3], 0);
    EXPECT_THROW(stream.ReadBits(rest, 1), BitStream::EBufferUnderflow);
}

TEST(BitStream, ZeroBitTransfersAndEmptyStreams)
{
    BitStream stream(0);
    EXPECT_EQ(stream.GetSize(), 1u);
    uint8_t byte = 0x5A;
    stream.WriteBits(&byte, 0);
    EXPECT_EQ(stream.GetSize(), 1u);
    EXPECT_EQ(stream.GetBitLength(), 0u);
    stream.WriteBits(&byte, 8);
    stream.WriteBits(&byte, 8);
    EXPECT_EQ(Bytes(stream, 2), (std::vector<uint8_t>{0x5A, 0x5A}));

    // A read of nothing succeeds even at the very end of the buffer.
    BitStream emptied(64);
    emptied.SetData(nullptr, 0);
    EXPECT_EQ(emptied.GetSize(), 0u);
    EXPECT_NO_THROW(emptied.ReadBits(&byte, 0));
    EXPECT_THROW(emptied.ReadBits(&byte, 1), BitStream::EBufferUnderflow);
    // ...and an emptied buffer can still grow.
    emptied.WriteBits(&byte, 3);
    EXPECT_EQ(emptied.GetData()[0], 0x40);
}

TEST(BitStream, StrayHighBitsAndOldContentsNeverLeakIntoTheStream)
{
    RewindableStream stream(4);
    const uint8_t ones[] = {0xFF, 0xFF, 0xFF, 0xFF};
    stream.WriteBits(ones, 32);
    stream.RewindWrite(0);

    uint8_t two = 0x02;   // 2 bits: 10
    uint8_t dirty = 0xFD; // only its low 3 bits (101) are written
    stream.WriteBits(&two, 2);
    stream.WriteBits(&dirty, 3);
    EXPECT_EQ(stream.GetData()[0], 0xA8); // 10 101 000
    EXPECT_EQ(stream.GetData()[1], 0xFF); // not yet entered

    stream.WriteBits(&dirty, 7);          // spills 4 bits into the next byte, which is cleared first
    EXPECT_EQ(stream.GetData()[0], 0xAF); // 10 101 111
    EXPECT_EQ(stream.GetData()[1], 0xD0); // 1101 0000
}

// Writes fields of random widths from random bytes, interleaved with reads, and checks every stream bit and
// every read value against a plain list of bits built by the stated bit order.
TEST(BitStream, RoundTripMatchesReferenceBitList)
{
    std::mt19937 random(20261213);
    for (int round = 0; round < 50; ++round) {
        BitStream stream(round % 3 == 0 ? 1 : 64);
        std::vector<bool> reference;
        std::vector<std::vector<uint8_t>> expected; // fields written and not yet read, high bits masked
        std::vector<uint32_t> widths;
        size_t nextToRead = 0;

        for (int field = 0; field < 60; ++field) {
            uint32_t width = random() % 3 == 0 ? 8 * (random() % 5) : random() % 70;
            std::vector<uint8_t> source((width + 7) / 8 + 1);
            for (auto& b : source)
                b = static_cast<uint8_t>(random());
            stream.WriteBits(source.data(), width);

            std::vector<uint8_t> masked(source.size(), 0);
            for (uint32_t i = 0; i < width / 8; ++i) {
                masked[i] = source[i];
                for (int bit = 7; bit >= 0; --bit)
                    reference.push_back((source[i] >> bit) & 1);
            }
            if (width % 8 != 0) {
                masked[width / 8] = source[width / 8] & ((1 << (width % 8)) - 1);
                for (int bit = int(width % 8) - 1; bit >= 0; --bit)
                    reference.push_back((source[width / 8] >> bit) & 1);
            }
            expected.push_back(masked);
            widths.push_back(width);
            ASSERT_EQ(stream.GetBitLength(), reference.size());

            // Read some of the pending fields back, so reads and writes interleave.
            while (nextToRead < widths.size() && random() % 2 == 0) {
                std::vector<uint8_t> back(expected[nextToRead].size(), 0xEE);
                back.back() = 0; // the byte past the field is not written
                stream.ReadBits(back.data(), widths[nextToRead]);
                ASSERT_EQ(back, expected[nextToRead]) << "round " << round << " field " << nextToRead;
                ++nextToRead;
            }
        }
        for (size_t bit = 0; bit < reference.size(); ++bit)
            ASSERT_EQ(((stream.GetData()[bit / 8] >> (7 - bit % 8)) & 1) != 0, reference[bit])
                << "round " << round << " bit " << bit;
        // Bits after the written ones in the last byte are 0.
        for (size_t bit = reference.size(); bit % 8 != 0; ++bit)
            ASSERT_EQ((stream.GetData()[bit / 8] >> (7 - bit % 8)) & 1, 0);
    }
}
