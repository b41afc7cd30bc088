// Feeds arbitrary datagrams to a transport manager as if they came from a few senders on 127.0.0.1, with real
// connections open to them, so that the bytes reach the connections' packet handling and reliable channels.
#include "platform/net/IPv4Address.h"
#include "udp/InternalPackets.h"
#include "udp/PeerEvents.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

uint32_t g_tick = 1000;
uint32_t FuzzTick()
{
    return g_tick;
}

// Echoes what it receives on the reliable channel, so that sending paths run too.
class EchoEvents final : public PeerEvents {
public:
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        connection->Send(SendReliable1, data, std::min(length, 64));
    }
};

// Keeps the connections it is given, as a server owner would, and lets go of closed ones.
class KeepingListener final : public TransportListener {
public:
    void OnPeerConnected(UdpConnection* connection) override
    {
        m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                           [](UdpConnection* c) {
                                               if (c->Status() != LinkClosed)
                                                   return false;
                                               c->Release();
                                               return true;
                                           }),
                            m_connections.end());
        connection->AddRef();
        connection->SetHandler(&m_events);
        m_connections.push_back(connection);
    }

private:
    EchoEvents m_events;
    std::vector<UdpConnection*> m_connections;
};

UdpManager& Manager()
{
    static KeepingListener listener;
    static UdpManager* manager = [] {
        SetTransportTickSource(&FuzzTick);
        UdpManager::Params params;
        params.bindAddress = "127.0.0.1";
        params.listener = &listener;
        params.connectionLimit = 4;
        params.historySlots = 4;
        params.keepAliveMs = 1000;
        params.clockSyncMs = 2000;
        params.poolMaxPackets = 64;
        params.answerUnknownSenders = false;
        return new UdpManager(params);
    }();
    return *manager;
}

// Makes sure the sender has an open connection: a valid connect request from it creates one.
void Connect(UdpManager& manager, uint16_t port)
{
    if (manager.FindConnection(platform::LoopbackIPv4(), port))
        return;
    ConnectPacket request;
    request.connectCode = 0x1234u + port;
    request.maxRawPacketBytes = 512;
    uint8_t packet[kConnectPacketBytes];
    WriteConnectPacket(request, packet);
    manager.ProcessIncoming(packet, kConnectPacketBytes, platform::LoopbackIPv4(), port);
}

} // namespace

// The first byte picks the sender (one of four ports), whether connections get serviced and how far the clock
// moves first; the rest is the datagram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UdpManager& manager = Manager();
    if (size == 0) {
        manager.ProcessIncoming(data, 0, platform::LoopbackIPv4(), 1);
        return 0;
    }
    const uint16_t port = static_cast<uint16_t>(1 + (data[0] & 3));
    g_tick += uint32_t(data[0] >> 3) * 250;
    Connect(manager, port);
    manager.ProcessIncoming(data + 1, static_cast<int>(size - 1), platform::LoopbackIPv4(), port);
    if (data[0] & 4)
        manager.Pump(0, true);
    return 0;
}
