// What a manager tells its owner about incoming connections, and the owner-supplied packet encodings.
#pragma once

#include <cstdint>

class UdpConnection;

class TransportListener {
public:
    virtual ~TransportListener() = default;

    // A remote peer has connected (for a secure manager, once its handshake completed). The listener must add
    // a reference to keep the connection.
    virtual void OnPeerConnected(UdpConnection* connection) = 0;
    // A connection was refused because the manager holds its limit of connections.
    virtual void OnPeerRefused() {}

    // Encode methods 1 and 2: write the transformed input to out and return its length. The defaults supply
    // no encoding and return 0 (an empty result).
    virtual int EncodeWith1(UdpConnection*, uint8_t*, const uint8_t*, int) { return 0; }
    virtual int DecodeWith1(UdpConnection*, uint8_t*, const uint8_t*, int) { return 0; }
    virtual int EncodeWith2(UdpConnection*, uint8_t*, const uint8_t*, int) { return 0; }
    virtual int DecodeWith2(UdpConnection*, uint8_t*, const uint8_t*, int) { return 0; }
};
