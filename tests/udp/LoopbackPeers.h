// Loopback helpers for connection tests: an owner that records events, a keeping listener, a raw socket peer
// and a client/server pair of managers pumped until quiet.
#pragma once

#include "TransportFakes.h"
#include "udp/PeerEvents.h"

#include <optional>
#include <poll.h>

namespace udptest {

// Records what a connection tells its owner.
class RecordingEvents final : public PeerEvents {
public:
    void DeliverPayload(UdpConnection*, const uint8_t* data, int length) override
    {
        payloads.emplace_back(data, data + length);
    }
    void ConnectResult(UdpConnection* connection) override
    {
        results.push_back(connection->Status());
        if (releaseOnResult)
            connection->Release();
    }
    void ConnectionClosed(UdpConnection* connection) override
    {
        closedReasons.push_back(connection->Reason());
        if (releaseOnClose)
            connection->Release();
    }
    void PacketRejected(UdpConnection*, const uint8_t*, int) override { ++rejected; }

    std::vector<Bytes> payloads;
    std::vector<LinkStatus> results;
    std::vector<DisconnectReason> closedReasons;
    int rejected = 0;
    bool releaseOnResult = false;
    bool releaseOnClose = false;
};

// Keeps every connection it is given and points it at one recorder.
class KeepingListener final : public TransportListener {
public:
    explicit KeepingListener(PeerEvents* events) : m_events(events) {}
    ~KeepingListener() override
    {
        for (UdpConnection* c : peers)
            c->Release();
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(m_events);
        peers.push_back(connection);
    }
    std::vector<UdpConnection*> peers;

private:
    PeerEvents* m_events;
};

inline bool Readable(int fd, int waitMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, waitMs) > 0;
}

// A plain socket on 127.0.0.1, to speak the protocol byte by byte.
class RawSocketPeer {
public:
    RawSocketPeer()
    {
        m_socket.Open();
        m_socket.SetNonBlocking();
        m_socket.Bind(Loopback(), 0);
    }
    uint16_t Port() const { return m_socket.LocalPort(); }
    void SendTo(uint16_t port, const Bytes& bytes)
    {
        m_socket.SendTo(bytes.data(), int(bytes.size()), Loopback(), port);
    }
    std::optional<Bytes> Receive(int waitMs = 2000)
    {
        if (!Readable(m_socket.Handle(), waitMs))
            return std::nullopt;
        uint8_t buffer[4096];
        platform::UdpReceiveResult result = m_socket.ReceiveFrom(buffer, sizeof(buffer));
        if (result.kind != platform::UdpReceiveResult::Datagram)
            return std::nullopt;
        return Bytes(buffer, buffer + result.length);
    }
    // Everything queued now.
    std::vector<Bytes> Drain()
    {
        std::vector<Bytes> all;
        while (std::optional<Bytes> next = Receive(0))
            all.push_back(*next);
        return all;
    }

private:
    platform::UdpSocket m_socket;
};

// Pumps the managers until none of them reads anything and no socket turns readable for a moment.
inline void Settle(const std::vector<UdpManager*>& managers)
{
    for (int round = 0; round < 500; ++round) {
        bool readAny = false;
        for (UdpManager* m : managers)
            readAny = m->Pump(5, true) || readAny;
        if (readAny)
            continue;
        bool pending = false;
        for (UdpManager* m : managers)
            pending = Readable(m->SocketHandle(), 5) || pending;
        if (!pending)
            return;
    }
}

// A server manager with a keeping listener and a client manager, both on 127.0.0.1.
class ManagerPair {
public:
    explicit ManagerPair(UdpManager::Params serverParams = LoopbackParams(),
                         UdpManager::Params clientParams = LoopbackParams())
        : listener(&serverEvents)
    {
        serverParams.listener = &listener;
        server = new UdpManager(serverParams);
        client = new UdpManager(clientParams);
    }
    ~ManagerPair()
    {
        if (connection)
            connection->Release();
        client->Release();
        server->Release();
    }
    // Opens the client connection and lets the handshake finish.
    UdpConnection* Connect(int timeoutMs = 10000)
    {
        connection = client->OpenConnection("127.0.0.1", server->BoundPort(), timeoutMs);
        if (connection)
            connection->SetHandler(&clientEvents);
        Settle();
        return connection;
    }
    UdpConnection* ServerSide() const { return listener.peers.empty() ? nullptr : listener.peers.back(); }
    void Settle() { udptest::Settle({client, server}); }
    // Lets ms pass in steps of 10, settling after each, so that held multi-packets and resends go out.
    void SettleOver(FakeTick& tick, int ms)
    {
        Settle();
        for (int passed = 0; passed < ms; passed += 10) {
            tick.Advance(10);
            Settle();
        }
    }

    RecordingEvents serverEvents;
    RecordingEvents clientEvents;
    KeepingListener listener;
    UdpManager* server = nullptr;
    UdpManager* client = nullptr;
    UdpConnection* connection = nullptr;
};

inline UdpConnection::Stats StatsOf(const UdpConnection& connection)
{
    UdpConnection::Stats stats;
    connection.ReadStats(stats);
    return stats;
}

} // namespace udptest
