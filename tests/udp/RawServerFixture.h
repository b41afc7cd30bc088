// A client manager whose connection's server is a raw socket in the test, so that every datagram can be seen
// and made byte by byte.
#pragma once

#include "LoopbackPeers.h"
#include "udp/DatagramCrc.h"
#include "udp/InternalPackets.h"

#include <gtest/gtest.h>

namespace udptest {

constexpr uint32_t kEncodeCode = 0x01020304;

inline Bytes WithTrailer(Bytes packet, int checksumBytes = 2)
{
    packet.resize(packet.size() + size_t(checksumBytes));
    AppendCrcTrailer(packet.data(), int(packet.size()) - checksumBytes, kEncodeCode, checksumBytes);
    return packet;
}

inline Bytes Sequenced(uint8_t kind, uint16_t sequence, Bytes data)
{
    Bytes packet = {0, kind, uint8_t(sequence >> 8), uint8_t(sequence)};
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// Opens the connection under test; helpers answer it and feed it datagrams.
class RawServer : public ::testing::Test {
protected:
    void SetUp() override { params = LoopbackParams(); }

    // Opens the connection (a secure one when asked) and reads its first connect request.
    void Open(int timeoutMs = 10000, bool secure = false)
    {
        peer.Drain();
        client = new UdpManager(params);
        connection = secure ? client->OpenSecureConnection("127.0.0.1", peer.Port(), timeoutMs)
                            : client->OpenConnection("127.0.0.1", peer.Port(), timeoutMs);
        ASSERT_NE(connection, nullptr);
        connection->SetHandler(&events);
        std::optional<Bytes> request = peer.Receive();
        ASSERT_TRUE(request);
        ASSERT_TRUE(ReadConnectPacket(request->data(), int(request->size()), connectRequest));
    }
    // Answers with a confirm carrying the given framing.
    void Confirm(ConfirmPacket confirm)
    {
        Bytes packet(kConfirmPacketBytes);
        WriteConfirmPacket(confirm, packet.data());
        Deliver(packet);
    }
    ConfirmPacket GoodConfirm(int checksumBytes = 2, uint32_t largest = 512) const
    {
        ConfirmPacket confirm;
        confirm.connectCode = connectRequest.connectCode;
        confirm.encodeCode = kEncodeCode;
        confirm.checksumBytes = uint8_t(checksumBytes);
        confirm.maxRawPacketBytes = largest;
        return confirm;
    }
    void OpenAndConfirm(int checksumBytes = 2, uint32_t largest = 512)
    {
        Open();
        Confirm(GoodConfirm(checksumBytes, largest));
        ASSERT_EQ(connection->Status(), LinkOpen);
    }
    // Sends a datagram to the client and pumps until it has been read.
    void Deliver(const Bytes& datagram)
    {
        client->Pump(1, false); // finds the socket empty now, so no backlog is seen after a jump of the clock
        peer.SendTo(client->BoundPort(), datagram);
        ASSERT_TRUE(Readable(client->SocketHandle(), 2000));
        client->Pump(50, true);
    }
    void Service() { client->Pump(0, true); }
    void TearDown() override
    {
        if (connection && !released)
            connection->Release();
        if (client)
            client->Release();
    }

    FakeTick tick{1000};
    UdpManager::Params params;
    RawSocketPeer peer;
    RecordingEvents events;
    UdpManager* client = nullptr;
    UdpConnection* connection = nullptr;
    ConnectPacket connectRequest;
    bool released = false;
};

} // namespace udptest
