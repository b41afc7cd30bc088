// One peer of a UdpManager as the manager drives it: status, reference count, service and datagram hand-over.
#pragma once

#include <cstdint>

class UdpManager;

enum LinkStatus {
    LinkOpening = 0,     // client side: sending connect requests, waiting for the confirm
    LinkOpen = 1,        // connected; application data flows
    LinkClosed = 2,      // disconnected; no longer belongs to a manager
    LinkClosing = 3,     // disconnect requested with a linger time
    LinkHandshaking = 5, // confirm exchanged, secure session handshake running
};

enum DisconnectReason {
    ReasonNone = 0,
    ReasonPortUnreachable = 1,
    ReasonSilence = 2,
    ReasonPeerTerminated = 3,
    ReasonManagerGone = 4,
    ReasonConnectFailed = 5,
    ReasonByApplication = 6,
    ReasonUnreachableNotice = 7,
    ReasonReliableGiveUp = 8,
    ReasonReconnectRequest = 9,
};

// The operations a manager calls on its connections, and the bookkeeping it keeps in each (list and
// address-table links, service schedule position, being-serviced flag, bytes in the simulated delay queue).
// A connection registers itself with its manager when it is made and unregisters when it disconnects.
// A new connection holds one reference, for its creator.
class UdpConnection {
public:
    UdpConnection(const UdpConnection&) = delete;
    UdpConnection& operator=(const UdpConnection&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops a reference and returns the remaining count; the connection is destroyed at 0.
    int Release();

    // The peer's IPv4 address (network byte order) and port.
    uint32_t Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    virtual LinkStatus Status() const = 0;
    // Runs the connection's timers; the manager calls it from its service schedule, holding references to
    // the connection and to itself, with the connection marked as being serviced.
    virtual void Service() = 0;
    // One datagram received from the peer.
    virtual void HandleDatagram(const uint8_t* data, int length) = 0;
    // Disconnects, lingering for lingerMs when above 0; notify asks for the owner's closed notification.
    virtual void InternalDisconnect(int lingerMs, bool notify, int reason) = 0;
    // Sends the pending multi-packet buffer now.
    virtual void FlushMultiPacket() = 0;

protected:
    UdpConnection(uint32_t address, uint16_t port) : m_address(address), m_port(port) {}
    virtual ~UdpConnection() = default;

private:
    friend class UdpManager;

    int m_refCount = 1;
    uint32_t m_address;
    uint16_t m_port;

    // Kept by the manager.
    bool m_registered = false;
    UdpConnection* m_listPrev = nullptr;
    UdpConnection* m_listNext = nullptr;
    UdpConnection* m_hashNext = nullptr;
    int m_schedulePosition = -1;
    bool m_beingServiced = false;
    int64_t m_simQueuedBytes = 0;
};

// How a manager makes its connections. Each returns a connection that holds its creation reference and has
// registered itself with the manager, or null.
class UdpConnectionFactory {
public:
    virtual ~UdpConnectionFactory() = default;
    // Client side, status LinkOpening; secure asks for a secure session.
    virtual UdpConnection* CreateClientConnection(UdpManager& manager, uint32_t address, uint16_t port,
                                                  int connectTimeoutMs, bool secure) = 0;
    // Server side, from a connect request received from address:port, which the connection answers itself.
    virtual UdpConnection* CreateServerConnection(UdpManager& manager, const uint8_t* request, int length,
                                                  uint32_t address, uint16_t port) = 0;
};
