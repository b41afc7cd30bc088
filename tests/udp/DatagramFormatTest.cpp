// Datagram formats: CRC trailers, encode methods 3 and 4, group length prefixes, fixed internal packets.
#include "udp/BigEndian.h"
#include "udp/DatagramCrc.h"
#include "udp/GroupLength.h"
#include "udp/InternalPackets.h"
#include "udp/PacketEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The code is hashed ahead of the packet, so the same bytes sent under another code get another
// checksum.
TEST(DatagramCrc, CoversTheEncodeCodeLittleEndianThenThePacket)
{
    // "1234" as a little-endian code followed by "56789" is the standard check input "123456789".
    EXPECT_EQ(DatagramCrc(0x34333231, reinterpret_cast<const uint8_t*>("56789"), 5), 0xCBF43926u);
    // The trailer test below uses this same code and packet, so its expected bytes are cut from
    // this value.
    EXPECT_EQ(DatagramCrc(0x12345678, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xAAD05244u);
    // The packet begins with a zero byte, so its length has to be passed and can't be found as a
    // string's.
    EXPECT_EQ(DatagramCrc(0, reinterpret_cast<const uint8_t*>("\x00\x06"), 2), 0x58A10496u);
}

TEST(DatagramCrc, TrailerIsTheLowBytesMostSignificantFirstAndIsChecked)
{
    const uint32_t code = 0x12345678;
    // Indexed by trailer size. The checksum is 0xAAD05244, so a two-byte trailer keeps the low
    // half, 0x5244, and sends 0x52 before 0x44.
    const Bytes expectedTrailers[] = {{}, {0x44}, {0x52, 0x44}, {0xD0, 0x52, 0x44}, {0xAA, 0xD0, 0x52, 0x44}};
    for (int bytes = 0; bytes <= 4; ++bytes) {
        uint8_t packet[16];
        std::memcpy(packet, "123456789", 9);
        const int length = AppendCrcTrailer(packet, 9, code, bytes);
        ASSERT_EQ(length, 9 + bytes);
        EXPECT_EQ(Bytes(packet + 9, packet + length), expectedTrailers[bytes]) << bytes;
        EXPECT_EQ(CheckCrcTrailer(packet, length, code, bytes), 9);
        // With no trailer there is nothing to mismatch, and the last check below would pass a
        // length of -1.
        if (bytes == 0)
            continue;
        // A one-byte trailer can match a wrong code by chance, about once in 256, so changed
        // inputs here may need a new choice of code.
        EXPECT_EQ(CheckCrcTrailer(packet, length, code + 1, bytes), -1) << "another connection's code";
        packet[3] ^= 0x10;
        EXPECT_EQ(CheckCrcTrailer(packet, length, code, bytes), -1) << "flipped payload bit";
        // The payload is still corrupted here, so -2 also shows that the length is judged before
        // the checksum.
        EXPECT_EQ(CheckCrcTrailer(packet, bytes - 1, code, bytes), -2) << "shorter than the trailer";
    }
}

TEST(PacketEncoding, KeyComesFromTheDocumentedGenerator)
{
    const Bytes key = MakeEncodeKey(0x11223344, 496);
    ASSERT_EQ(key.size(), 496u);
    EXPECT_EQ(Bytes(key.begin(), key.begin() + 8), (Bytes{0x2C, 0x15, 0x4F, 0x84, 0xB9, 0x19, 0x94, 0xB0}));
    // The size is rounded up to whole four-byte words, 498 to 500, so the last two bytes of such a
    // packet have key bytes too.
    EXPECT_EQ(MakeEncodeKey(0x11223344, 498).size(), 500u) << "covers every byte of a largest packet";
}

TEST(PacketEncoding, KnownOutputs)
{
    // Two little-endian words, 1 and 2, and a one-byte tail, so that both the word step and the
    // tail step are pinned.
    const uint8_t plain[] = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA};
    uint8_t out[9];
    ASSERT_EQ(EncodeXorChainBytes(0x11223344, plain, 9, out), 9);
    // Each word is XORed with the encoded word before it, the first with the code: 1 gives
    // 0x11223345, then 2 gives 0x11223347. The tail takes the low byte of the last one: 0xAA ^
    // 0x47 = 0xED.
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{0x45, 0x33, 0x22, 0x11, 0x47, 0x33, 0x22, 0x11, 0xED}));

    const Bytes key = MakeEncodeKey(0x11223344, 16);
    ASSERT_EQ(EncodeXorKeyedBytes(key.data(), int(key.size()), 0x11223344, plain, 9, out), 9);
    // The same chain with a key word mixed into each step: 0x45 ^ 0x2C = 0x69 for the first byte,
    // then 0x02 ^ 0x69 ^ 0xB9 = 0xD2 for the fifth.
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{0x69, 0x26, 0x6D, 0x95, 0xD2, 0x3F, 0xF9, 0x25, 0x1C}));
    // Both plain and out hold only nine bytes, so the refusal has to come before any byte is read
    // or written.
    EXPECT_EQ(EncodeXorKeyedBytes(key.data(), int(key.size()), 1, plain, 17, out), -1) << "beyond the key";
}

TEST(PacketEncoding, BothMethodsRoundTripForEveryTailLength)
{
    const uint32_t code = 0xDEADBEEF;
    const Bytes key = MakeEncodeKey(code, 64);
    // Lengths 0 to 13 pair every tail of zero to three bytes with no whole word and with several.
    for (int length = 0; length <= 13; ++length) {
        Bytes plain(length);
        for (int i = 0; i < length; ++i)
            plain[i] = uint8_t(i * 37 + 1);
        // The spare byte keeps the buffers from being empty at length 0.
        Bytes encoded(length + 1), decoded(length + 1);
        ASSERT_EQ(EncodeXorKeyedBytes(key.data(), 64, code, plain.data(), length, encoded.data()), length);
        ASSERT_EQ(DecodeXorKeyedBytes(key.data(), 64, code, encoded.data(), length, decoded.data()), length);
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + length), plain) << "method 3, length " << length;
        // A shorter packet is all tail, where a byte XORed with zero would rightly come out
        // unchanged.
        if (length >= 4) {
            EXPECT_NE(Bytes(encoded.begin(), encoded.begin() + length), plain);
        }

        ASSERT_EQ(EncodeXorChainBytes(code, plain.data(), length, encoded.data()), length);
        ASSERT_EQ(DecodeXorChainBytes(code, encoded.data(), length, decoded.data()), length);
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + length), plain) << "method 4, length " << length;
    }
}

TEST(GroupLength, PrefixesReadBackAndTruncationIsDetected)
{
    // The cases sit on both sides of each change of form. One byte serves up to 253; 254 takes
    // 0xFF and two bytes, high byte first. 65535 would read as 0xFF 0xFF 0xFF, which marks the
    // long form, so it moves to that marker and four bytes.
    struct Case {
        uint32_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {253, {0xFD}},
        {254, {0xFF, 0x00, 0xFE}},
        {300, {0xFF, 0x01, 0x2C}},
        {65534, {0xFF, 0xFF, 0xFE}},
        {65535, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}},
        {70000, {0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x11, 0x70}},
    };
    for (const Case& c : cases) {
        uint8_t out[kMaxGroupLengthBytes];
        const int used = WriteGroupLength(c.length, out);
        EXPECT_EQ(Bytes(out, out + used), c.prefix) << c.length;
        uint32_t read = 0;
        EXPECT_EQ(ReadGroupLength(c.prefix.data(), int(c.prefix.size()), read), used);
        EXPECT_EQ(read, c.length);
        // Every proper prefix must give 0. Cutting 70000 to three bytes leaves 0xFF 0xFF 0xFF,
        // which must not be taken for a finished 65535.
        for (int cut = 0; cut < used; ++cut)
            EXPECT_EQ(ReadGroupLength(c.prefix.data(), cut, read), 0) << c.length << " cut to " << cut;
    }
}

TEST(InternalPackets, FixedLayoutsHaveTheirSizesAndReadBack)
{
    // One buffer serves the whole test, and each read depends on the write just before it, so the
    // order of the blocks matters.
    uint8_t out[64];

    ConnectPacket connect{2, 0xA1B2C3D4, 496};
    ASSERT_EQ(WriteConnectPacket(connect, out), 14);
    // A zero byte, the kind, then the fields with the high byte first: 496 ends the packet as 0x01
    // 0xF0.
    EXPECT_EQ(Bytes(out, out + 14), (Bytes{0, 1, 0, 0, 0, 2, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0x01, 0xF0}));
    ConnectPacket connectBack;
    ASSERT_TRUE(ReadConnectPacket(out, 14, connectBack));
    EXPECT_EQ(connectBack.connectCode, 0xA1B2C3D4u);
    EXPECT_EQ(connectBack.maxRawPacketBytes, 496u);
    EXPECT_FALSE(ReadConnectPacket(out, 13, connectBack));

    ConfirmPacket confirm{0x01020304, 0x05060708, 2, 3, 4, 400};
    ASSERT_EQ(WriteConfirmPacket(confirm, out), 17);
    EXPECT_EQ(Bytes(out, out + 17), (Bytes{0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 0, 0, 0x01, 0x90}));
    ConfirmPacket confirmBack;
    ASSERT_TRUE(ReadConfirmPacket(out, 17, confirmBack));
    EXPECT_EQ(confirmBack.encodeCode, 0x05060708u);
    EXPECT_EQ(confirmBack.encodeMethodB, 4);
    EXPECT_FALSE(ReadConfirmPacket(out, 16, confirmBack));
    // The buffer still holds the confirm packet, which is longer than a connect packet, so only
    // the kind byte can cause the refusal.
    EXPECT_FALSE(ReadConnectPacket(out, 17, connectBack)) << "wrong type";

    ASSERT_EQ(WriteTerminatePacket(0xCAFEBABE, out), 6);
    uint32_t code = 0;
    ASSERT_TRUE(ReadTerminatePacket(out, 6, code));
    EXPECT_EQ(code, 0xCAFEBABEu);
    EXPECT_FALSE(ReadTerminatePacket(out, 5, code));

    EXPECT_EQ(WriteBarePacket(KindKeepAlive, out), 2);
    EXPECT_EQ(Bytes(out, out + 2), (Bytes{0, 6}));

    ClockSyncPacket sync{0xBEEF, 1, 2, 3, 4, 5, 0x0102030405060708ull, 9};
    ASSERT_EQ(WriteClockSyncPacket(sync, out), 40);
    // Offset 24 follows the two leading bytes, a 16-bit clock and five 32-bit fields: 2 + 2 + 20.
    EXPECT_EQ(GetU64BE(out + 24), 0x0102030405060708ull);
    ClockSyncPacket syncBack;
    ASSERT_TRUE(ReadClockSyncPacket(out, 40, syncBack));
    EXPECT_EQ(syncBack.clock, 0xBEEF);
    EXPECT_EQ(syncBack.lastRoundTrip, 5u);
    EXPECT_EQ(syncBack.packetsReceived, 9u);
    EXPECT_FALSE(ReadClockSyncPacket(out, 39, syncBack));

    ClockEchoPacket echo{0x1234, 77, 10, 11, 12, 13};
    ASSERT_EQ(WriteClockEchoPacket(echo, out), 40);
    ClockEchoPacket echoBack;
    ASSERT_TRUE(ReadClockEchoPacket(out, 40, echoBack));
    EXPECT_EQ(echoBack.echoerTick, 77u);
    EXPECT_EQ(echoBack.echoerPacketsReceived, 13u);
    EXPECT_FALSE(ReadClockEchoPacket(out, 39, echoBack));
    // The length has to be checked before the data is touched.
    EXPECT_FALSE(ReadClockEchoPacket(nullptr, 0, echoBack));
}

TEST(InternalPackets, MinimumLengths)
{
    // Fixed packets need their full written size, such as 14 for connect. The plain 200 stands for
    // a kind without an entry of its own, which needs just the two leading bytes.
    const std::pair<uint8_t, int> cases[] = {{KindEscape, 2},     {KindConnect, 14},    {KindConfirm, 17},
                                             {KindMulti, 2},      {KindTerminate, 6},   {KindKeepAlive, 2},
                                             {KindClockSync, 40}, {KindClockEcho, 40},  {KindData1, 4},
                                             {KindPart4, 4},      {KindAck1, 4},        {KindAckUpTo4, 4},
                                             {KindGroup, 2},      {KindSequenced, 4},   {KindSequenced2, 4},
                                             {KindPortAlive, 2},  {KindUnreachable, 2}, {200, 2}};
    // The kind is cast for the message because a uint8_t would print as a character.
    for (auto [kind, length] : cases)
        EXPECT_EQ(MinimumPacketLength(kind), length) << int(kind);
}
