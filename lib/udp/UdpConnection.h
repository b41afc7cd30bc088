// One peer of a UdpManager: connect negotiation, datagram framing, timers, multi-packets and delivery.
#pragma once

#include "udp/ReliableChannel.h"
#include "udp/SecureSession.h"

#include <cstdint>
#include <memory>
#include <vector>

class PacketObject;
class PeerEvents;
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
    // The server's confirm asks for packet encoding 1 or 2, which only a listener could supply.
    ReasonUnsupportedEncoding = 10,
};

enum SendMode {
    SendUnreliableBuffered = 0, // small packets wait in the multi-packet buffer
    SendUnreliable = 1,
    SendSequencedBuffered = 2, // newer-only delivery; multi-packet buffer
    SendSequenced = 3,
    SendReliable1 = 4, // reliable channels 1 to 4
    SendReliable2 = 5,
    SendReliable3 = 6,
    SendReliable4 = 7,
};

// A connection is reference counted: a new one holds one reference, for its creator, and the transport holds
// its own around every piece of work and every owner callback. Client-side connections come from
// UdpManager::OpenConnection; server-side ones from connect requests that reach a manager with a listener.
// The manager drives it through the virtual operations (a test may stand in its own connection there).
class UdpConnection {
public:
    // The smallest largest-datagram either side accepts from its peer: below it a fragment carries no data.
    static constexpr int kMinRawPacketBytes = 64;

    struct Stats {
        int64_t packetsSent = 0;
        int64_t bytesSent = 0;
        int64_t packetsReceived = 0;
        int64_t bytesReceived = 0;
        int64_t applicationPacketsSent = 0;
        int64_t applicationPacketsDelivered = 0;
        int64_t packetsRejected = 0;
        int64_t sequencedStale = 0;
        int64_t reliableDuplicates = 0;
        int64_t resendsInferredLoss = 0;
        int64_t resendsTimeout = 0;
        int64_t serviceCalls = 0;
        // Clock synchronisation (milliseconds).
        int32_t meanRoundTrip = 0;
        int32_t shortestRoundTrip = 0;
        int32_t longestRoundTrip = 0;
        int32_t lastRoundTrip = 0;
        int32_t acceptedRoundTrip = 0;
        int32_t peerAcceptedRoundTrip = 0; // the peer's figures from its last sync
        int32_t peerMeanRoundTrip = 0;
        int32_t peerShortestRoundTrip = 0;
        int32_t peerLongestRoundTrip = 0;
        int32_t peerLastRoundTrip = 0;
        int64_t peerPacketsSent = 0;
        int64_t peerPacketsReceived = 0;
        int64_t msSinceAccepted = -1;  // -1 without an accepted round trip
        double peerReceivedRatio = 1;  // packets the peer reports received over packets we sent
        double localReceivedRatio = 1; // packets we received over packets the peer reports sent
        int32_t reliableRoundTrip = 0; // estimate of reliable channel 1
    };

    // Client side: status LinkOpening; registers with the manager. With secure, the manager's session factory
    // makes the session; when it makes none, the connect fails once the confirm arrives.
    UdpConnection(UdpManager& manager, uint32_t address, uint16_t port, int connectTimeoutMs, bool secure);
    // Server side, from a checked connect request: status LinkOpen; answers the request itself.
    UdpConnection(UdpManager& manager, const uint8_t* request, int length, uint32_t address, uint16_t port);

    UdpConnection(const UdpConnection&) = delete;
    UdpConnection& operator=(const UdpConnection&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops a reference and returns the remaining count; the connection is destroyed at 0.
    int Release();

    // The peer's IPv4 address (network byte order) and port.
    uint32_t Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    void SetHandler(PeerEvents* handler) { m_handler = handler; }
    PeerEvents* Handler() const { return m_handler; }
    void SetAppValue(void* value) { m_appValue = value; }
    void* AppValue() const { return m_appValue; }

    virtual LinkStatus Status() const { return m_status; }
    DisconnectReason Reason() const { return m_reason; }
    uint32_t ConnectCode() const { return m_connectCode; }
    uint32_t EncodeCode() const { return m_encodeCode; }
    int ChecksumBytes() const { return m_checksumBytes; }
    int EncodeMethod(int pass) const { return m_encodeMethods[pass & 1]; }
    // The largest datagram this connection sends, as negotiated.
    int MaxRawPacketBytes() const { return m_maxRawPacket; }
    // Bytes the encode methods may add to a packet.
    int EncodeExpansion() const { return m_expansion; }
    // The most application bytes one unreliable datagram carries.
    int PayloadLimit() const { return m_maxRawPacket - m_expansion - m_checksumBytes; }
    UdpManager* Manager() const { return m_manager; }

    // Sends one application packet in the given mode (SendMode). False when not open, empty, larger than a
    // peer reassembles (ReliableChannel::kMaxReassembledBytes) or the mode is unknown. Data beginning with 0
    // is escaped with one more 0, except in the sequenced modes, which deliver their data as it stands.
    bool Send(int mode, const void* data, int length);
    // As Send; a reliable mode queues the object itself (adding a reference) unless it needs escaping.
    bool SendObject(int mode, PacketObject* packet);

    // Disconnects, lingering up to lingerMs while reliable data is pending when lingerMs is above 0; notify
    // asks for PeerEvents::ConnectionClosed when the connection was open.
    virtual void InternalDisconnect(int lingerMs, bool notify, int reason);
    // Runs the connection's timers; the manager calls it from its service schedule.
    virtual void Service();
    // One datagram received from the peer.
    virtual void HandleDatagram(const uint8_t* data, int length);
    // Sends the pending multi-packet buffer now.
    virtual void FlushMultiPacket();
    // Has the multi-packet buffer leave at the end of the coming service instead of after multiHoldMs: for
    // acknowledgements and reliable data, whose every held millisecond the peer's round trip would count.
    void FlushSoon();

    // One decoded packet: internal packets by type, application data to the owner.
    void HandleDecodedPacket(const uint8_t* data, int length);
    // Encodes, adds the trailer or the secure record, and sends one packet.
    void TransmitDatagram(const uint8_t* data, int length);
    // Adds a packet of up to two parts to the multi-packet buffer, or sends it alone when it is large.
    void BatchSmallPacket(const uint8_t* first, int firstLength, const uint8_t* second = nullptr,
                          int secondLength = 0);
    // Gives the connection time once, then flushes the multi-packet buffer.
    void FlushNow();
    // Gives the connection time once outside the schedule.
    void ServiceNow();
    void ReadStats(Stats& out) const;
    // Figures of the channel of a reliable mode (4-7); other modes give an all-zero record.
    void ReadChannelStatus(int mode, ReliableChannelStatus& out) const;
    // Queued plus unacknowledged bytes of all reliable channels.
    uint32_t PendingReliableBytes() const;
    // Forgets the clock-sync figures, so that a sync goes out at the next opportunity.
    void ResetClockSync();
    // Marks the connection; its next service disconnects it (when the manager asks for that).
    void FlagPortUnreachable() { m_portUnreachable = true; }
    void ReportPortUnreachable();
    // Counts the packet and hands it to the owner while open.
    void DeliverToApplication(const uint8_t* data, int length);

    // Used by the reliable channels.
    void CountDuplicateReliable();
    void CountResend(bool timeout);
    void RequestService();
    // When the datagram being handled (or the last one) arrived.
    uint64_t LastReceiveTime() const { return m_lastReceive; }

protected:
    // A bare connection without a manager, for stand-ins that override the virtual operations.
    UdpConnection(uint32_t address, uint16_t port) : m_address(address), m_port(port) {}
    virtual ~UdpConnection();

private:
    friend class UdpManager;

    void Initialise(UdpManager& manager);
    // InternalDisconnect without the reference it holds, for the destructor.
    void DisconnectNow(int lingerMs, bool notify, int reason);
    bool StaysSequenced(int mode, int length) const;
    void SendInternal(int mode, const uint8_t* first, int firstLength, const uint8_t* second,
                      int secondLength);
    void SendRaw(const uint8_t* data, int length);
    // Seals the records begun during a service and hands them to the manager.
    void SealRecords();
    void ServiceOpening(uint64_t now);
    void ServiceHandshaking(uint64_t now);
    void ServiceOpen(uint64_t now);
    void FinishService(uint64_t now, int64_t delayMs);
    void HandleConnectRequest(const uint8_t* data, int length);
    void HandleConfirm(const uint8_t* data, int length);
    void HandleClockSync(const uint8_t* data, int length);
    void HandleClockEcho(const uint8_t* data, int length);
    void HandleSequenced(const uint8_t* data, int length, int slot);
    void HandleContainer(const uint8_t* data, int length, bool group);
    void SendClockSync(uint64_t now);
    void SetupEncoding();
    // Runs encode (or decode) method pass 0 or 1 over packet into the manager's work buffer; the new length,
    // or -1 when the method produced nothing usable.
    int EncodePass(int pass, const uint8_t*& packet, int length, uint8_t* out);
    int DecodePass(int pass, const uint8_t*& packet, int length, uint8_t* out);
    ReliableChannel* Channel(int index, bool create);
    // A raw connect request, confirm or unreachable notice carries no trailer: its exact length and the codes
    // it carries tell it from stray or forged datagrams.
    bool IsAcceptableBare(const uint8_t* data, int length) const;
    // An unreachable notice or a connect request with another code carries neither this connection's code
    // nor a trailer, so anyone who knows the peer's address can send one. On a plain open connection it ends
    // the connection only when nothing that passes the connection's checks comes from the peer within a
    // second and twice the round trip, while clock syncs sent as probes every 50 ms ask for an answer:
    // a peer that forgot the connection answers everything with unreachable notices, a client that started
    // again sends only connect requests.
    void Doubt(DisconnectReason reason);
    int64_t DoubtRoundTripMs() const;
    void FailConnect(DisconnectReason reason = ReasonConnectFailed);
    void Reject(const uint8_t* data, int length);
    void NotifyConnectResult();
    void NotifyClosed();
    uint64_t Now() const;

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

    UdpManager* m_manager = nullptr;
    LinkStatus m_status = LinkClosed;
    DisconnectReason m_reason = ReasonNone;
    PeerEvents* m_handler = nullptr;
    void* m_appValue = nullptr;
    bool m_serverSide = false;
    bool m_holdsHandshakeReference = false;
    int m_decodeDepth = 0;

    uint32_t m_connectCode = 0;
    uint32_t m_encodeCode = 0;
    int m_checksumBytes = 0;
    int m_encodeMethods[2] = {0, 0};
    int m_maxRawPacket = 0;
    int m_expansion = 0;
    std::vector<uint8_t> m_encodeKey;

    int m_connectTimeoutMs = 0;
    int m_silenceTimeoutMs = 0;
    int m_keepAliveMs = 0;
    bool m_portUnreachable = false;

    uint64_t m_created = 0;
    uint64_t m_lastConnectSent = 0;
    bool m_connectSent = false;
    uint64_t m_lastSend = 0;
    uint64_t m_lastReceive = 0;
    uint64_t m_lastPortAlive = 0;
    uint64_t m_lastClockSync = 0;
    bool m_clockSyncSent = false;
    uint64_t m_disconnectStart = 0;
    int m_lingerMs = 0;
    bool m_doubting = false; // see Doubt
    DisconnectReason m_doubtReason = ReasonNone;
    uint64_t m_doubtSince = 0;
    uint64_t m_lastDoubtProbe = 0;

    std::vector<uint8_t> m_multi;
    std::vector<uint8_t> m_join; // scratch for packets sent in one piece
    int m_multiFill = 0;
    uint64_t m_multiStart = 0;
    bool m_multiUrgent = false; // leaves at the end of the coming service

    uint16_t m_sequencedSend = 0;
    uint16_t m_lastSequenced[2] = {0, 0};

    // Clock synchronisation.
    int64_t m_syncSum = 0;
    int64_t m_syncCount = 0;
    int32_t m_syncLow = 0;
    int32_t m_syncHigh = 0;
    int32_t m_syncLast = 0;
    int32_t m_syncAccepted = 0;
    bool m_syncHasAccepted = false;
    uint64_t m_syncAcceptedAt = 0;

    std::unique_ptr<ReliableChannel> m_channels[4];
    std::unique_ptr<SecureSession> m_session;
    bool m_secureRequested = false;
    std::vector<uint8_t> m_savedRequest;    // the connect request behind a secure server-side connection
    std::vector<uint8_t> m_acceptedConfirm; // the confirm a secure client accepted
    std::vector<uint8_t> m_input;           // decoded secure payloads
    std::vector<uint8_t> m_record;          // outgoing secure records
    // Records begun during a service and not yet sealed, each in a slot of m_record's size.
    static constexpr int kMostUnsealed = 8;
    std::vector<uint8_t> m_unsealed;
    std::vector<int> m_unsealedLengths;

    Stats m_stats;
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

// The factory a manager uses when its parameters name none: real connections. It refuses connect requests
// whose largest datagram is below UdpConnection::kMinRawPacketBytes.
UdpConnectionFactory& DefaultConnectionFactory();
