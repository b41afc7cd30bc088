// Builders and bounds-checked parsers of the transport's fixed-layout internal packets.
#pragma once

#include "udp/PacketKind.h"

#include <cstdint>

// 0, 1: a client asks to connect.
struct ConnectPacket {
    uint32_t protocolVersion = kProtocolVersion;
    uint32_t connectCode = 0;
    uint32_t maxRawPacketBytes = 0;
};

// 0, 2: the server accepts and tells the client how to frame its datagrams.
struct ConfirmPacket {
    uint32_t connectCode = 0;
    uint32_t encodeCode = 0;
    uint8_t checksumBytes = 0;
    uint8_t encodeMethodA = 0;
    uint8_t encodeMethodB = 0;
    uint32_t maxRawPacketBytes = 0;
};

// 0, 7: the sender's clock and its round-trip figures.
struct ClockSyncPacket {
    uint16_t clock = 0; // low 16 bits of the sender's millisecond tick
    uint32_t lastAcceptedRoundTrip = 0;
    uint32_t meanRoundTrip = 0;
    uint32_t shortestRoundTrip = 0;
    uint32_t longestRoundTrip = 0;
    uint32_t lastRoundTrip = 0;
    uint64_t packetsSent = 0; // counting this one
    uint64_t packetsReceived = 0;
};

// 0, 8: the answer to a clock sync.
struct ClockEchoPacket {
    uint16_t clock = 0; // echoed from the sync
    uint32_t echoerTick = 0;
    uint64_t syncPacketsSent = 0; // the two counts echoed from the sync
    uint64_t syncPacketsReceived = 0;
    uint64_t echoerPacketsSent = 0;
    uint64_t echoerPacketsReceived = 0;
};

// Each writer fills exactly its packet's size and returns it. Each reader checks the two leading bytes and
// that the packet is at least its size long, and returns false (leaving out unspecified) otherwise.
int WriteConnectPacket(const ConnectPacket& packet, uint8_t* out);
bool ReadConnectPacket(const uint8_t* data, int length, ConnectPacket& out);
int WriteConfirmPacket(const ConfirmPacket& packet, uint8_t* out);
bool ReadConfirmPacket(const uint8_t* data, int length, ConfirmPacket& out);
int WriteTerminatePacket(uint32_t connectCode, uint8_t* out);
bool ReadTerminatePacket(const uint8_t* data, int length, uint32_t& connectCode);
int WriteClockSyncPacket(const ClockSyncPacket& packet, uint8_t* out);
bool ReadClockSyncPacket(const uint8_t* data, int length, ClockSyncPacket& out);
int WriteClockEchoPacket(const ClockEchoPacket& packet, uint8_t* out);
bool ReadClockEchoPacket(const uint8_t* data, int length, ClockEchoPacket& out);
// The two-byte packets: keep-alive, port-alive, unreachable.
int WriteBarePacket(PacketKind kind, uint8_t* out);
