// The one transport event handler shared by every connection the game's wrapper makes.
#pragma once

#include "udp/PeerEvents.h"

// Each connection carries this handler and, as its application value, the NetConnection that made it; the
// handler passes the transport's events on to that wrapper and its owner.
class NetConnectionHandler final : public PeerEvents {
public:
    static NetConnectionHandler& Instance();

    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override;
    void ConnectResult(UdpConnection* connection) override;
    void ConnectionClosed(UdpConnection* connection) override;
    // A datagram that failed its check is dropped: the transport has counted it on the connection and the
    // manager, where the connection's statistics show it, and the link goes on.
    void PacketRejected(UdpConnection*, const uint8_t*, int) override {}
};
