// A secure server-role transport manager on 127.0.0.1 that keeps every client connection and what it sends:
// the base of the loopback login and world servers. It runs the deployed servers' transport settings (those
// of the game's own login and world connections), so the tests talk to the configuration players meet.
#pragma once

#include "udp/PeerEvents.h"
#include "udp/TransportListener.h"
#include "udp/UdpManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GameMessage;

namespace testkit {

class LoopbackServer : public TransportListener, public PeerEvents {
public:
    using Bytes = std::vector<uint8_t>;

    // The largest datagram of the deployed login and world connections.
    static constexpr int kDeployedPacketBytes = 496;

    // rawPacketMaxBytes: the largest datagram this server sends or takes in; a server may keep another
    // size than the client's.
    explicit LoopbackServer(int rawPacketMaxBytes = kDeployedPacketBytes);
    ~LoopbackServer() override;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The transport settings of the deployed login and world servers, with this largest datagram.
    static UdpManager::Params DeployedParams(int rawPacketMaxBytes = kDeployedPacketBytes);

    uint16_t Port() const;
    int Socket() const;
    void Pump();

    // One application packet of records {16-bit little-endian length, message} to the latest client,
    // reliably.
    bool SendRecords(const std::vector<GameMessage*>& messages);
    bool SendPayload(const Bytes& payload);
    // The records of the messages as one payload.
    static Bytes Frame(const std::vector<GameMessage*>& messages);
    // Ends the latest client's connection.
    void Disconnect();

    // Every application packet a client sent, in arrival order.
    const std::vector<Bytes>& Received() const { return m_received; }
    // Forgets what clients sent so far, for a run that goes on for longer than a test.
    virtual void ForgetReceived() { m_received.clear(); }
    size_t ConnectionCount() const { return m_peers.size(); }

    void OnPeerConnected(UdpConnection* connection) override;
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override;

protected:
    // One packet from a client; the base only keeps it.
    virtual void OnPacket(UdpConnection* /*connection*/, const Bytes& /*packet*/) {}
    bool SendTo(UdpConnection* connection, const Bytes& payload);

private:
    UdpManager* m_manager = nullptr;
    std::vector<UdpConnection*> m_peers;
    std::vector<Bytes> m_received;
};

} // namespace testkit
