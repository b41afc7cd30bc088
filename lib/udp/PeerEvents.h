// What a connection tells its owner: delivered data, the end of a connect attempt, closing and rejected
// datagrams.
#pragma once

#include <cstdint>

class UdpConnection;

// Set by the owner on each connection it keeps. The connection holds a reference to itself around every call,
// so an owner may release the connection inside any of them.
class PeerEvents {
public:
    virtual ~PeerEvents() = default;

    // Application data arrived, after all decoding, de-escaping and reassembly.
    virtual void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) = 0;
    // The connect attempt ended; the connection's status says whether it is open.
    virtual void ConnectResult(UdpConnection*) {}
    // A connected connection was disconnected with notification.
    virtual void ConnectionClosed(UdpConnection*) {}
    // A datagram failed the CRC check or the secure session's check.
    virtual void PacketRejected(UdpConnection*, const uint8_t*, int) {}
};
