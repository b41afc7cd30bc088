// Field encodings of message streams: widths, signs, quantisation limits, angles, vectors, strings at their
// caps, alignment, underflow, and the message clock.
#include "messages/MessageBitStream.h"
#include "GoldenTable.h"
#include "messages/MessageClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using testkit::Hex;
using testkit::ToHex;

namespace {

// A stream that ends inside a byte shows that byte whole, with the unused low bits as zeros: the
// 11 bits of 1 and 0x345 print as "A2 E0". The text cannot tell 11 bits from 16, so the tests
// check GetBitLength beside it.
std::string StreamHex(const MessageBitStream& stream)
{
    return ToHex(stream.GetData(), stream.GetByteLength());
}

// A stream holding exactly the given bytes, as a received message does.
void Load(MessageBitStream& stream, const std::vector<uint8_t>& bytes)
{
    // The length is handed over in bytes, so a loaded stream also holds the padding bits of its
    // last byte. To check where a message really ends, the tests compare GetReadPosition with the
    // writer's GetBitLength.
    stream.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.SetReadPosition(0);
}

// One entry serves both directions: the value is written at this width and expected back from a
// read of the same width. A value wider than its bits is allowed and comes back as its low bits.
struct Field {
    uint32_t value;
    unsigned bits;
};

} // namespace

// A value is split into bytes, lowest first, and each byte goes out highest bit first; an
// incomplete last byte sends just its low bits. 0x1ABC in 13 bits goes as BC, then 11010. Behind
// the 3-bit value 101 that makes 101 10111100 11010, which is B7 9A.
TEST(MessageBitStream, IntegersTravelLittleEndianMostSignificantBitFirst)
{
    struct Case {
        std::vector<Field> fields;
        const char* bytes;
        unsigned bits;
    };
    const Case cases[] = {
        {{{5, 3}, {0x1ABC, 13}}, "B7 9A", 16},
        {{{1, 1}, {0x345, 10}}, "A2 E0", 11},
        {{{0x1234, 16}}, "34 12", 16},
        {{{0x12345, 20}}, "45 23 10", 20},
        {{{0xDEADBEEF, 32}}, "EF BE AD DE", 32},
        {{{1, 1}, {0xDEADBEEF, 32}}, "F7 DF 56 EF 00", 33},
        // Values too wide for their field are cut to it and do not spill into the next field.
        {{{0xFF, 3}, {0, 5}}, "E0", 8},
        {{{0xFFFF, 10}, {0, 6}}, "FF C0", 16},
        {{{0xFFFFFFFF, 20}, {0, 4}}, "FF FF F0", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        MessageBitStream out;
        for (const Field& f : c.fields) {
            // The three writers share out the widths but must agree on the bit order, because
            // ReadUnsigned alone reads all their fields back. The casts drop what lies above 8 or
            // 16 bits; a narrower cut, such as 0xFF to 3 bits, is left to the writer.
            if (f.bits <= 8)
                out.WriteByteBits(static_cast<uint8_t>(f.value), f.bits);
            else if (f.bits <= 16)
                out.WriteShortBits(static_cast<uint16_t>(f.value), f.bits);
            else
                out.WriteBitsMasked(f.value, f.bits);
        }
        EXPECT_EQ(StreamHex(out), ToHex(Hex(c.bytes)));
        EXPECT_EQ(out.GetBitLength(), c.bits);

        MessageBitStream in;
        Load(in, Hex(c.bytes));
        for (const Field& f : c.fields) {
            // Shifting a 32-bit value by 32 is undefined in C++, so the full width has its own
            // mask. Ten bits give 0x3FF, which is what 0xFFFF must read back as.
            const uint32_t mask = f.bits >= 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1u;
            EXPECT_EQ(in.ReadUnsigned(f.bits), f.value & mask);
        }
    }
}

// Negative numbers travel in two's complement, low byte first: -2 in 16 bits is 0xFFFE and goes as
// FE FF. The signed readers get the sign back from the top bit of the width they read.
TEST(MessageBitStream, SignedFlagsAndFloats)
{
    MessageBitStream out;
    out.WriteSigned(-1, 8);
    out.WriteSigned(-2, 16);
    out.WriteSigned(-5, 32);
    out.WriteFlagValue(2); // only a stored 1 is written as 1
    out.WriteFlagValue(1);
    out.WriteFlag(true);
    // The three integers take 56 bits and the flags end at bit 59. Five zero bits turn 011 into 60
    // and put the float at bit 64. The reader must call AlignRead at the same place, or it would
    // take the float from bit 59 on.
    out.AlignWrite();
    out.WriteFloat(1.5f);
    EXPECT_EQ(StreamHex(out), "FF FE FF FB FF FF FF 60 00 00 C0 3F");

    MessageBitStream in;
    Load(in, Hex(StreamHex(out)));
    EXPECT_EQ(in.ReadS8(), -1);
    EXPECT_EQ(in.ReadS16(), -2);
    EXPECT_EQ(in.ReadS32(), -5);
    EXPECT_FALSE(in.ReadFlag());
    EXPECT_TRUE(in.ReadFlag());
    EXPECT_TRUE(in.ReadFlag());
    in.AlignRead();
    EXPECT_EQ(in.ReadFloat("f"), 1.5f);

    // The top bit of the given width decides the sign. 0x7 in 3 bits has it set and becomes 7 - 8
    // = -1, 0x3 has it clear and stays 3, and 0x800 in 12 bits becomes 2048 - 4096. At 32 bits
    // there is nothing left to extend.
    EXPECT_EQ(MessageBitStream::SignExtend(0x7, 3), -1);
    EXPECT_EQ(MessageBitStream::SignExtend(0x3, 3), 3);
    EXPECT_EQ(MessageBitStream::SignExtend(0x800, 12), -2048);
    EXPECT_EQ(MessageBitStream::SignExtend(0xFFFFFFFF, 32), -1);
}

// The writer lets NaN and infinity through. The reader replaces them with 0 and notes the field's
// name and the value that arrived, so the rest of the message can still be read and the caller can
// ask afterwards what was refused.
TEST(MessageBitStream, FloatsThatAreNoFiniteNumberReadAsZeroAndAreNamed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    MessageBitStream out;
    out.WriteFlag(true); // the floats off the byte boundary
    for (float value : {2.5f, nan, -infinity})
        out.WriteFloat(value);
    out.WriteFloatVector({1.0f, infinity, 3.0f});
    out.WriteFloat(nan);
    out.WriteFloat(nan);

    MessageBitStream in;
    Load(in, Hex(StreamHex(out)));
    in.ReadFlag();
    EXPECT_EQ(in.ReadFloat("plain"), 2.5f);
    EXPECT_EQ(in.ReadFloat("time"), 0.0f);
    EXPECT_EQ(in.ReadFloat("speed"), 0.0f);
    EXPECT_EQ(in.ReadFloatVector("velocity"), (MessageVector{1.0f, 0.0f, 3.0f}));
    // The second argument is the index of a repeated field and goes before the dot if the name has
    // one: "clouds.locationX" with 1 is noted as "clouds[1].locationX". Vector reads add the
    // component instead, as in "velocity.y".
    in.ReadFloat("experience", 2);
    in.ReadFloat("clouds.locationX", 1);
    std::vector<std::string> names;
    // The values are compared as text because NaN is not equal to itself, so comparing the floats
    // directly would fail even for the right value.
    for (const MessageBitStream::RefusedFloat& refused : in.GetRefusedFloats())
        names.push_back(refused.field + "=" + std::to_string(refused.value));
    EXPECT_EQ(names, (std::vector<std::string>{"time=nan", "speed=-inf", "velocity.y=inf",
                                               "experience[2]=nan", "clouds[1].locationX=nan"}));

    in.SetReadPosition(0); // a new read forgets them
    EXPECT_TRUE(in.GetRefusedFloats().empty());
}

// An empire takes two bits. -1 is sent as its low two bits, 11, and the reader turns that 3 back
// into -1, so the four values exactly fill the field.
TEST(MessageBitStream, EmpireThreeIsNone)
{
    MessageBitStream out;
    for (int empire : {0, 1, 2, -1})
        out.WriteEmpire(empire);
    EXPECT_EQ(StreamHex(out), "1B"); // 00 01 10 11
    MessageBitStream in;
    Load(in, {0x1B});
    for (int empire : {0, 1, 2, -1})
        EXPECT_EQ(in.ReadEmpire(), empire);
}

// The code is (value - min) / (max - min) times 2^bits, rounded and held within 0 and 2^bits - 1.
// Over 0 to 8192 in 20 bits a step is 1/128, so 4096 gives 524288. 8192 would give 1048576, one
// more than fits, and is sent as 1048575.
TEST(MessageBitStream, QuantizedFloatsClampAndRoundAtTheirLimits)
{
    struct Case {
        double value, min, max;
        unsigned bits;
        uint32_t code;
        double readBack;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 8192, 20, 0, 0},
        {8192, 0, 8192, 20, 1048575, 8191.9921875}, // max reads one step below
        {-5, 0, 8192, 20, 0, 0},
        {9000, 0, 8192, 20, 1048575, 8191.9921875},
        {4096, 0, 8192, 20, 524288, 4096},
        {0, -256, 256, 14, 8192, 0},
        {-256, -256, 256, 14, 0, -256},
        {nan, 0, 100, 8, 0, 0},
        {7, 3, 3, 8, 0, 3},      // an empty range always sends 0
        {0.5, 1, 0, 5, 16, 0.5}, // ranges may run downwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // NaN and an empty range need cases of their own: NaN cannot be converted to an integer in
        // a defined way, and 7 in the range 3 to 3 would divide by zero. Both give code 0, which
        // reads back as min.
        EXPECT_EQ(MessageBitStream::QuantizeFloat(c.value, c.min, c.max, c.bits), c.code);
        MessageBitStream out;
        out.WriteQuantizedFloat(c.value, c.min, c.max, c.bits);
        EXPECT_EQ(out.GetBitLength(), c.bits);
        MessageBitStream in;
        Load(in, Hex(StreamHex(out)));
        EXPECT_DOUBLE_EQ(in.ReadQuantizedFloat(c.min, c.max, c.bits), c.readBack);
    }

    // Steps: both ends exact, values outside clamped.
    const struct {
        double value;
        uint32_t code;
        double readBack;
    } steps[] = {{0, 0, 0}, {100, 64, 100}, {50, 32, 50}, {150, 64, 100}, {-1, 0, 0}, {0.8, 1, 1.5625}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.value);
        MessageBitStream out;
        // The 7 bits could hold 127, but the range is divided into 64 steps, so codes run from 0
        // to 64 and both ends have one. 0.8 is 0.512 steps, rounds to 1 and reads back as 100 / 64
        // = 1.5625.
        out.WriteQuantizedStep(s.value, 0, 100, 7, 64);
        EXPECT_EQ(out.GetBitLength(), 7u);
        MessageBitStream in;
        Load(in, Hex(StreamHex(out)));
        EXPECT_EQ(in.ReadUnsigned(7), s.code);
        // The same bits are read twice, first as the raw code and then as the decoded value, so
        // the position has to go back in between.
        in.SetReadPosition(0);
        EXPECT_DOUBLE_EQ(in.ReadQuantizedStep(0, 100, 7, 64), s.readBack);
    }
}

// A full turn is 16384 units. Sending shifts low bits out and reading shifts zeros back in, so an
// angle comes back equal or smaller, not rounded up: 16383 in 10 bits is 1023 and returns as 1023
// * 16 = 16368. Negative angles wrap, so -16 is sent as 1023 too.
TEST(MessageBitStream, AnglesKeepTheirTopBits)
{
    struct Case {
        int32_t angle;
        unsigned bits;
        uint32_t sent;
        int32_t readBack;
    };
    // The 8-bit form shifts by 7, not by the 6 that the 10-bit and 14-bit forms would suggest. Its
    // top bit therefore stays clear for angles up to 16383, which are sent as 127 and read back as
    // 127 * 128 = 16256.
    const Case cases[] = {
        {16383, 8, 127, 16256},    {128, 8, 1, 128},      {0, 8, 0, 0},
        {16383, 10, 1023, 16368},  {8192, 10, 512, 8192}, {-16, 10, 1023, 16368},
        {16383, 14, 16383, 16383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        MessageBitStream out;
        out.WriteAngle(c.angle, c.bits);
        EXPECT_EQ(out.GetBitLength(), c.bits);
        MessageBitStream in;
        Load(in, Hex(StreamHex(out)));
        EXPECT_EQ(in.ReadUnsigned(c.bits), c.sent);
        in.SetReadPosition(0);
        EXPECT_EQ(in.ReadAngle(c.bits), c.readBack);
    }
}

// A position has a fixed size: 20 bits each for x and y over 0 to 8192, and 16 for z over 0 to
// 1024. A velocity starts with a presence flag and adds three 14-bit components over -256 to 256
// when it is long enough.
TEST(MessageBitStream, PositionsAndVelocities)
{
    MessageBitStream out;
    out.WritePosition({8192.0f, 100.25f, 1024.0f});
    EXPECT_EQ(out.GetBitLength(), 56u);
    out.WriteVelocity({0.003f, 0.004f, 0.0f}); // length 0.005: absent
    EXPECT_EQ(out.GetBitLength(), 57u);
    out.WriteVelocity({0.0f, 0.0f, 0.011f});  // just above the threshold: present
    out.WriteVelocity({1.0f, -2.0f, 300.0f}); // clamped to the range
    // An absent velocity costs its flag alone, one bit; a present one costs 1 + 3 * 14 = 43.
    EXPECT_EQ(out.GetBitLength(), 57u + 43u + 43u);

    MessageBitStream in;
    Load(in, Hex(StreamHex(out)));
    const MessageVector position = in.ReadPosition();
    EXPECT_DOUBLE_EQ(position.x, 8191.9921875);
    EXPECT_DOUBLE_EQ(position.y, 100.25);
    EXPECT_DOUBLE_EQ(position.z, 1024.0 - 1024.0 / 65536);
    // An absent velocity reads as the zero vector, so the receiver cannot tell it from one that
    // was sent but rounded to zero.
    EXPECT_EQ(in.ReadVelocity(), MessageVector{});
    EXPECT_EQ(in.ReadVelocity(), (MessageVector{0.0f, 0.0f, 0.0f})); // 0.011 is below one 1/32 step
    const MessageVector velocity = in.ReadVelocity();
    EXPECT_FLOAT_EQ(velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(velocity.y, -2.0f);
    EXPECT_FLOAT_EQ(velocity.z, 256.0f - 512.0f / 16384);
    // Equal positions show that the reader took as many bits as the writer sent. A field read too
    // short or too long would put all that follows it out of step.
    EXPECT_EQ(in.GetReadPosition(), out.GetBitLength());
}

// Counts up to 127 take one byte with the top bit set, larger ones two bytes, high byte first,
// with the top bit clear: 127 is FF, 128 is 00 80. That leaves 15 bits, so 32767 is the limit.
// Wide strings count 16-bit units, not bytes.
TEST(MessageBitStream, StringPrefixesAndAlignment)
{
    struct Case {
        size_t units;
        bool wide;
        const char* prefix;
    };
    const Case cases[] = {
        {0, false, "80"},   {127, true, "FF"},       {128, true, "00 80"},    {200, true, "00 C8"},
        {127, false, "FF"}, {32767, false, "7F FF"}, {40000, false, "7F FF"}, // cut to the largest count a
                                                                              // prefix can carry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        MessageBitStream out;
        if (c.wide)
            out.WriteWideString(std::u16string(c.units, u'\x0102'));
        else
            out.WriteString(std::string(c.units, 'a'));
        const std::vector<uint8_t> prefix = Hex(c.prefix);
        // This is the number of units that really travel. The length and the text read back are
        // both measured against it, so 40000 characters must come back as the first 32767.
        const size_t count = std::min<size_t>(c.units, 32767);
        EXPECT_EQ(ToHex(out.GetData(), prefix.size()), c.prefix);
        EXPECT_EQ(out.GetByteLength(), prefix.size() + count * (c.wide ? 2 : 1));
        if (c.wide && count > 0) {
            EXPECT_EQ(ToHex(out.GetData() + prefix.size(), 2), "02 01"); // units travel low byte first
        }

        MessageBitStream in;
        Load(in, std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetByteLength()));
        if (c.wide) {
            std::u16string text;
            in.ReadWideString(text);
            EXPECT_EQ(text, std::u16string(count, u'\x0102'));
        } else {
            std::string text;
            in.ReadString(text);
            EXPECT_EQ(text, std::string(count, 'a'));
        }
        EXPECT_EQ(in.GetReadPosition(), out.GetBitLength());
    }

    // After an unaligned field the prefix is unaligned and the characters start on the next byte.
    MessageBitStream out;
    out.WriteFlag(true);
    out.WriteString("hi");
    out.WriteU8(7);
    // Flag 1 and prefix 82 give the bits 1 10000010, which is C1 and one more zero bit. Seven
    // padding bits complete the 00, and "hi" starts on the third byte. The reader has to skip the
    // same seven bits.
    EXPECT_EQ(StreamHex(out), "C1 00 68 69 07");
    MessageBitStream in;
    Load(in, Hex("C1 00 68 69 07"));
    std::string text;
    EXPECT_TRUE(in.ReadFlag());
    in.ReadString(text);
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(in.ReadU8(), 7);
}

TEST(MessageBitStream, OverlongPrefixReadsEmptyAndKeepsTheStreamInStep)
{
    // Prefix 5 with only 2 bytes after it: nothing is consumed beyond the prefix.
    const std::vector<uint8_t> bytes = Hex("85 41 42");
    {
        MessageBitStream in;
        Load(in, bytes);
        std::string text = "old";
        in.ReadString(text);
        EXPECT_EQ(text, "");
        EXPECT_EQ(in.GetReadPosition(), 8u);
        // The next read gets the first byte behind the prefix, which shows that no character was
        // consumed.
        EXPECT_EQ(in.ReadU8(), 0x41);
    }
    {
        MessageBitStream in;
        Load(in, bytes);
        std::string field = "old";
        in.ReadStringLimited(field, 32);
        EXPECT_EQ(field, "old"); // a fixed field keeps its previous contents
        EXPECT_EQ(in.GetReadPosition(), 8u);
    }
    {
        MessageBitStream in;
        Load(in, bytes);
        std::vector<uint8_t> blob = {1, 2};
        in.ReadBlob(blob);
        EXPECT_TRUE(blob.empty());
    }
    {
        MessageBitStream in;
        Load(in, bytes);
        std::u16string wide = u"old";
        // The target is cleared as in ReadString. In the fixed-field case above, the old text
        // stays.
        in.ReadWideString(wide);
        EXPECT_EQ(wide, u"");
    }
}

// The cap limits what is stored, not what is consumed. Of the 40 characters 32 are kept, with no
// place lost to a terminator, and the other 8 are skipped.
TEST(MessageBitStream, LimitedReaderKeepsItsCapAndConsumesTheWholeCount)
{
    MessageBitStream out;
    out.WriteString(std::string(40, 'w'));
    // The explicit length keeps the zero byte and the "cd" behind it in the string; built from the
    // literal alone it would end at "ab".
    out.WriteString(std::string("ab\0cd", 5));
    out.WriteU16(0xBEEF);
    MessageBitStream in;
    Load(in, std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetByteLength()));
    std::string name, withZero;
    in.ReadStringLimited(name, 32);
    in.ReadStringLimited(withZero, 32);
    EXPECT_EQ(name, std::string(32, 'w'));
    EXPECT_EQ(withZero, "ab"); // stops at a zero byte
    // The marker comes out right only if both strings were consumed to the end of their counts,
    // including the parts that were not kept.
    EXPECT_EQ(in.ReadU16(), 0xBEEF);
}

TEST(MessageBitStream, BlobsAndRawBytes)
{
    const uint8_t block[] = {0, 1, 2, 0xFF};
    MessageBitStream out;
    out.WriteFlag(true);
    out.WriteBytes(block, 2); // raw bytes are neither prefixed nor aligned
    out.WriteBlob(block, sizeof block);
    // The flag pushes the raw bytes 00 01 one bit along, giving 80 00 and a leftover 1. Prefix 84
    // follows it directly and makes C2 and a last zero bit, which is padded to 00. The blob's own
    // bytes then start on a boundary.
    EXPECT_EQ(StreamHex(out), "80 00 C2 00 00 01 02 FF");
    MessageBitStream in;
    Load(in, Hex(StreamHex(out)));
    uint8_t raw[2];
    std::vector<uint8_t> blob;
    EXPECT_TRUE(in.ReadFlag());
    in.ReadBytes(raw, 2);
    in.ReadBlob(blob);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(blob, std::vector<uint8_t>(block, block + 4));
}

// The failed read must not move the position, so a caller that catches the exception still knows
// where the stream ran out.
TEST(MessageBitStream, ReadingPastTheBytesHeldThrowsAndLeavesThePosition)
{
    MessageBitStream in;
    Load(in, {0xAB});
    EXPECT_EQ(in.ReadU8(), 0xAB);
    EXPECT_THROW(in.ReadUnsigned(1), BitStream::EBufferUnderflow);
    EXPECT_EQ(in.GetReadPosition(), 8u);

    // A two-byte prefix cut after its first byte, and wide units that run out part-way.
    MessageBitStream cutPrefix;
    // The clear top bit announces a second prefix byte, and there is none.
    Load(cutPrefix, {0x00});
    std::string text;
    EXPECT_THROW(cutPrefix.ReadString(text), BitStream::EBufferUnderflow);
    MessageBitStream cutUnits;
    // The count is held against the bytes left, not against twice the count. Two units pass with
    // three bytes left, and the second unit then runs out after its low byte. In the overlong case
    // 5 exceeds 2, so that read gives an empty string instead of throwing.
    Load(cutUnits, Hex("82 41 00 42"));
    std::u16string wide;
    EXPECT_THROW(cutUnits.ReadWideString(wide), BitStream::EBufferUnderflow);
}

TEST(MessageBitStream, ResetKeepsTheBufferAndClearsOldBits)
{
    MessageBitStream stream;
    stream.WriteU32(0xFFFFFFFF);
    stream.Reset();
    EXPECT_EQ(stream.GetBitLength(), 0u);
    EXPECT_EQ(stream.GetByteLength(), 0u);
    stream.WriteByteBits(1, 1);
    // One bit is written over bytes that held ones. If the old bits had stayed, the byte would
    // read FF instead of 80.
    EXPECT_EQ(StreamHex(stream), "80");
    EXPECT_EQ(stream.GetSize(), MessageBitStream::kInitialBytes);
}

// Stamps are the elapsed milliseconds times 0.03, rounded, modulo 1023 and not 1024, so 1023
// itself does not occur. 34066 ms is 1021.98 ticks and gives 1022; 34100 ms is 1023 ticks and
// gives 0.
TEST(MessageClock, TicksThirtyPerSecondAndWrapsAt1023)
{
    // Elapsed time is an unsigned difference, which stays right across the wrap: 1000 ms after
    // 0xFFFFFF00 the timer shows a small number, but the subtraction still yields 1000.
    const uint32_t starts[] = {5000, 0xFFFFFF00u}; // the second start crosses the timer's wrap
    for (uint32_t t : starts) {
        SCOPED_TRACE(t);
        MessageClock clock(10, 30);
        clock.Start(t);
        EXPECT_EQ(clock.GetTimeStamp(t), 0u);
        EXPECT_EQ(clock.GetTimeStamp(t + 1000), 30u);
        EXPECT_EQ(clock.GetTimeStamp(t + 34100), 0u);
        EXPECT_EQ(clock.GetTimeStamp(t + 34066), 1022u);
        EXPECT_EQ(clock.GetTimeStamp(t + 17), 1u); // 0.51 ticks rounds up
    }
}

TEST(MessageClock, TicksPerMillisecondIsTheRateTimesAThousandthRoundedOnce)
{
    // One millisecond short of a full timer wrap: 2^32 - 1 ms at float(0.03) is 128849016 ticks, 120 after
    // the wrap at 1023. Rounding 30 and 0.001 to floats separately gives 0.030000001 and a stamp of 128.
    MessageClock clock(10, 30);
    clock.Start(5000);
    // 4999 - 5000 wraps to 4294967295 ms. So long a time magnifies a tiny error in the rate into
    // whole ticks, while the short times of the test above give the same stamps with either
    // rounding.
    EXPECT_EQ(clock.GetTimeStamp(4999), 120u);
}
