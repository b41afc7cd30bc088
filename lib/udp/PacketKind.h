// The internal packet types of the transport and the shortest well-formed packet of each.
#pragma once

#include <cstdint>

// A datagram whose first byte is 0 is an internal packet; its second byte is one of these.
enum PacketKind : uint8_t {
    KindEscape = 0,
    KindConnect = 1,
    KindConfirm = 2,
    KindMulti = 3,
    KindTerminate = 5,
    KindKeepAlive = 6,
    KindClockSync = 7,
    KindClockEcho = 8,
    KindData1 = 9,
    KindData4 = 12,
    KindPart1 = 13,
    KindPart4 = 16,
    KindAck1 = 17,
    KindAck4 = 20,
    KindAckUpTo1 = 21,
    KindAckUpTo4 = 24,
    KindGroup = 25,
    KindSequenced = 26,
    KindSequenced2 = 27,
    KindPortAlive = 28,
    KindUnreachable = 29,
};

// The protocol version a connect request carries.
constexpr uint32_t kProtocolVersion = 2;

// Sizes of the fixed-layout packets, the two leading bytes included.
constexpr int kConnectPacketBytes = 14;
constexpr int kConfirmPacketBytes = 17;
constexpr int kTerminatePacketBytes = 6;
constexpr int kClockSyncPacketBytes = 40;
constexpr int kClockEchoPacketBytes = 40;
// Keep-alive, port-alive and unreachable: the two leading bytes alone.
constexpr int kBarePacketBytes = 2;
// The two leading bytes and a u16 sequence number (data, fragments, acknowledgements, sequenced data).
constexpr int kSequencedHeaderBytes = 4;

// The least length, leading bytes included, of a well-formed internal packet of this type; shorter ones are
// dropped and counted as rejected. Types without a layout of their own need their two leading bytes.
inline int MinimumPacketLength(uint8_t kind)
{
    switch (kind) {
    case KindConnect:
        return kConnectPacketBytes;
    case KindConfirm:
        return kConfirmPacketBytes;
    case KindTerminate:
        return kTerminatePacketBytes;
    case KindClockSync:
        return kClockSyncPacketBytes;
    case KindClockEcho:
        return kClockEchoPacketBytes;
    default:
        if ((kind >= KindData1 && kind <= KindAckUpTo4) || kind == KindSequenced || kind == KindSequenced2)
            return kSequencedHeaderBytes;
        return 2;
    }
}
