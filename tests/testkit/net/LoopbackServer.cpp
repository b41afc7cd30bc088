// The loopback servers' shared transport side.
#include "testkit/net/LoopbackServer.h"

#include "messages/GameMessage.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

namespace testkit {

// Runs a transport manager in the server role and keeps what clients do. The manager reports to
// this object: OnPeerConnected stores a new connection, and DeliverPayload stores a packet before
// passing it to OnPacket, where a derived server may answer. Frame builds payloads and SendTo
// sends them; SendPayload, SendRecords and Disconnect act on the last entry of m_peers. Entries
// stay there until destruction, so ConnectionCount() includes connections that have ended.
UdpManager::Params LoopbackServer::DeployedParams(int rawPacketMaxBytes)
{
    UdpManager::Params params;
    // A server holds one connection per client: more than the game's three of its own.
    params.connectionLimit = 8;
    params.socketSendBufferBytes = 32768;
    params.socketReceiveBufferBytes = 32768;
    params.historySlots = 1000;
    params.keepAliveMs = 10000;
    params.silenceTimeoutMs = 60000;
    params.multiHoldMs = 60;
    params.multiMaxBytes = 400;
    params.rawPacketMaxBytes = rawPacketMaxBytes;
    params.addressHashSize = 10;
    params.clockSyncMs = 45000;
    params.poolMaxPackets = 50;
    params.poolPacketBytes = 512;
    params.channelConfig[0].windowBytes = 200000;
    params.channelConfig[0].windowPackets = 500;
    params.channelConfig[0].receiveWindowPackets = 500;
    params.listenerExpansionBytes[0] = 16;
    params.checksumBytes = 2;
    params.secureSession = true;
    params.bindAddress = "127.0.0.1";
    return params;
}

LoopbackServer::LoopbackServer(int rawPacketMaxBytes)
{
    UdpManager::Params params = DeployedParams(rawPacketMaxBytes);
    params.listener = this;
    m_manager = new UdpManager(params);
}

LoopbackServer::~LoopbackServer()
{
    // The handler is cleared before the reference is given up, because a connection that something
    // else still holds would otherwise call into a destroyed object.
    for (UdpConnection* peer : m_peers) {
        peer->SetHandler(nullptr);
        peer->Release();
    }
    m_manager->Release();
}

uint16_t LoopbackServer::Port() const
{
    return m_manager->BoundPort();
}

int LoopbackServer::Socket() const
{
    return m_manager->SocketHandle();
}

void LoopbackServer::Pump()
{
    m_manager->Pump(5, true);
}

void LoopbackServer::OnPeerConnected(UdpConnection* connection)
{
    // This reference is held until the destructor, which keeps the pointers in m_peers valid after
    // a connection ends.
    connection->AddRef();
    connection->SetHandler(this);
    m_peers.push_back(connection);
}

void LoopbackServer::DeliverPayload(UdpConnection* connection, const uint8_t* data, int length)
{
    m_received.emplace_back(data, data + length);
    // OnPacket gets a reference into m_received, so an override must not call ForgetReceived()
    // while it still reads the packet.
    OnPacket(connection, m_received.back());
}

LoopbackServer::Bytes LoopbackServer::Frame(const std::vector<GameMessage*>& messages)
{
    Bytes payload;
    for (GameMessage* message : messages) {
        // A message that is already packed keeps its bytes, so the same one can be framed
        // repeatedly.
        if (!message->IsPacked())
            message->Pack();
        const size_t length = message->GetByteLength();
        // Low byte first: a message of 300 bytes (0x012C) is preceded by 0x2C, 0x01. Two bytes can
        // express lengths up to 65535.
        payload.push_back(static_cast<uint8_t>(length & 0xFF));
        payload.push_back(static_cast<uint8_t>(length >> 8));
        payload.insert(payload.end(), message->GetBytes(), message->GetBytes() + length);
    }
    return payload;
}

bool LoopbackServer::SendTo(UdpConnection* connection, const Bytes& payload)
{
    return connection && connection->Send(SendReliable1, payload.data(), static_cast<int>(payload.size()));
}

bool LoopbackServer::SendPayload(const Bytes& payload)
{
    // Before the first client connects there is nobody to send to, and the result is false.
    return !m_peers.empty() && SendTo(m_peers.back(), payload);
}

bool LoopbackServer::SendRecords(const std::vector<GameMessage*>& messages)
{
    return SendPayload(Frame(messages));
}

void LoopbackServer::Disconnect()
{
    if (!m_peers.empty())
        m_peers.back()->InternalDisconnect(0, false, ReasonByApplication);
}

} // namespace testkit
