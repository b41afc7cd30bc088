// The fixed internal packet layouts, big-endian after the leading 0 and type bytes.
#include "udp/InternalPackets.h"

#include "udp/BigEndian.h"

namespace {

// Translates the transport's control messages between structs and fixed byte layouts. Each writer
// puts down 0, the kind and then its fields at fixed offsets, and the matching reader takes them
// from the same offsets, so a layout change must be made in both. The readers pass through this
// header check before they touch a field.
bool HasHeader(const uint8_t* data, int length, PacketKind kind, int size)
{
    // The length is tested before the two bytes are read, so a short packet is rejected without
    // reading past it. A longer one is accepted and its extra bytes are ignored.
    return data && length >= size && data[0] == 0 && data[1] == kind;
}

} // namespace

int WriteConnectPacket(const ConnectPacket& packet, uint8_t* out)
{
    out[0] = 0;
    out[1] = KindConnect;
    // Three 32-bit fields follow the two header bytes at 2, 6 and 10, so the packet ends after 14
    // bytes.
    PutU32BE(out + 2, packet.protocolVersion);
    PutU32BE(out + 6, packet.connectCode);
    PutU32BE(out + 10, packet.maxRawPacketBytes);
    return kConnectPacketBytes;
}

bool ReadConnectPacket(const uint8_t* data, int length, ConnectPacket& out)
{
    if (!HasHeader(data, length, KindConnect, kConnectPacketBytes))
        return false;
    // Nothing is range-checked from here on; the values are handed over as received.
    out.protocolVersion = GetU32BE(data + 2);
    out.connectCode = GetU32BE(data + 6);
    out.maxRawPacketBytes = GetU32BE(data + 10);
    return true;
}

int WriteConfirmPacket(const ConfirmPacket& packet, uint8_t* out)
{
    out[0] = 0;
    out[1] = KindConfirm;
    PutU32BE(out + 2, packet.connectCode);
    PutU32BE(out + 6, packet.encodeCode);
    // The three single bytes at 10 to 12 push the last field to the odd offset 13, which the
    // bytewise writes allow.
    out[10] = packet.checksumBytes;
    out[11] = packet.encodeMethodA;
    out[12] = packet.encodeMethodB;
    PutU32BE(out + 13, packet.maxRawPacketBytes);
    return kConfirmPacketBytes;
}

bool ReadConfirmPacket(const uint8_t* data, int length, ConfirmPacket& out)
{
    if (!HasHeader(data, length, KindConfirm, kConfirmPacketBytes))
        return false;
    out.connectCode = GetU32BE(data + 2);
    out.encodeCode = GetU32BE(data + 6);
    out.checksumBytes = data[10];
    out.encodeMethodA = data[11];
    out.encodeMethodB = data[12];
    out.maxRawPacketBytes = GetU32BE(data + 13);
    return true;
}

int WriteTerminatePacket(uint32_t connectCode, uint8_t* out)
{
    out[0] = 0;
    out[1] = KindTerminate;
    PutU32BE(out + 2, connectCode);
    return kTerminatePacketBytes;
}

bool ReadTerminatePacket(const uint8_t* data, int length, uint32_t& connectCode)
{
    if (!HasHeader(data, length, KindTerminate, kTerminatePacketBytes))
        return false;
    // The code is only extracted here; comparing it with a connection's own code is left to the
    // caller.
    connectCode = GetU32BE(data + 2);
    return true;
}

int WriteClockSyncPacket(const ClockSyncPacket& packet, uint8_t* out)
{
    out[0] = 0;
    out[1] = KindClockSync;
    // The 16-bit clock ends at byte 4. Five 32-bit figures fill 4 to 23 and two 64-bit counts fill
    // 24 to 39, 40 bytes in all.
    PutU16BE(out + 2, packet.clock);
    PutU32BE(out + 4, packet.lastAcceptedRoundTrip);
    PutU32BE(out + 8, packet.meanRoundTrip);
    PutU32BE(out + 12, packet.shortestRoundTrip);
    PutU32BE(out + 16, packet.longestRoundTrip);
    PutU32BE(out + 20, packet.lastRoundTrip);
    PutU64BE(out + 24, packet.packetsSent);
    PutU64BE(out + 32, packet.packetsReceived);
    return kClockSyncPacketBytes;
}

bool ReadClockSyncPacket(const uint8_t* data, int length, ClockSyncPacket& out)
{
    if (!HasHeader(data, length, KindClockSync, kClockSyncPacketBytes))
        return false;
    out.clock = GetU16BE(data + 2);
    out.lastAcceptedRoundTrip = GetU32BE(data + 4);
    out.meanRoundTrip = GetU32BE(data + 8);
    out.shortestRoundTrip = GetU32BE(data + 12);
    out.longestRoundTrip = GetU32BE(data + 16);
    out.lastRoundTrip = GetU32BE(data + 20);
    out.packetsSent = GetU64BE(data + 24);
    out.packetsReceived = GetU64BE(data + 32);
    return true;
}

int WriteClockEchoPacket(const ClockEchoPacket& packet, uint8_t* out)
{
    out[0] = 0;
    out[1] = KindClockEcho;
    // One 32-bit tick after the clock leaves the four 64-bit counts at 8, 16, 24 and 32, so this
    // packet also fills 40 bytes.
    PutU16BE(out + 2, packet.clock);
    PutU32BE(out + 4, packet.echoerTick);
    PutU64BE(out + 8, packet.syncPacketsSent);
    PutU64BE(out + 16, packet.syncPacketsReceived);
    PutU64BE(out + 24, packet.echoerPacketsSent);
    PutU64BE(out + 32, packet.echoerPacketsReceived);
    return kClockEchoPacketBytes;
}

bool ReadClockEchoPacket(const uint8_t* data, int length, ClockEchoPacket& out)
{
    if (!HasHeader(data, length, KindClockEcho, kClockEchoPacketBytes))
        return false;
    out.clock = GetU16BE(data + 2);
    out.echoerTick = GetU32BE(data + 4);
    out.syncPacketsSent = GetU64BE(data + 8);
    out.syncPacketsReceived = GetU64BE(data + 16);
    out.echoerPacketsSent = GetU64BE(data + 24);
    out.echoerPacketsReceived = GetU64BE(data + 32);
    return true;
}

// Has no fields after the kind, so out needs room for just two bytes.
int WriteBarePacket(PacketKind kind, uint8_t* out)
{
    out[0] = 0;
    out[1] = kind;
    return 2;
}
