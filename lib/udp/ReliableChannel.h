// One of a connection's four reliable channels: numbering, fragmenting, windows, resends, ordering,
// reassembly.
#pragma once

#include "udp/ReliableChannelConfig.h"

#include <cstdint>
#include <deque>
#include <vector>

class PacketObject;
class UdpConnection;

// Figures of one channel, as UdpConnection::ReadChannelStatus reports them.
struct ReliableChannelStatus {
    int32_t pendingBytes = 0; // in flight plus queued
    int32_t queuedPackets = 0;
    int32_t queuedBytes = 0;
    int32_t reassemblyTotal = 0; // size of the packet being reassembled
    int32_t reassemblyReceived = 0;
    int32_t oldestUnackedAgeMs = 0; // since the first transmission of the oldest unacknowledged packet
    int32_t duplicatesReceived = 0;
    int32_t resendsInferredLoss = 0;
    int32_t resendsTimeout = 0;
    int32_t thresholdWindow = 0;
    int32_t congestionWindow = 0;
    int32_t roundTripMs = 0;
};

// Sequence numbers are 32-bit inside and travel as their low 16 bits. Windows follow TCP's congestion
// control: slow start up to the threshold, additive growth above it, a reset on a time-out and halving on a
// loss inferred from later acknowledgements; as in TCP, neither window drops below two fragments.
//
// Under steady loss the windows must not collapse, so, as reliable transports do:
// - one loss event reduces the windows once: losses of pieces transmitted before the last reduction belong to
//   the event that reduction answered;
// - the round-trip estimate is the mean of acknowledged samples plus a penalty for time-outs and for
//   acknowledgements of resends the peer did not need; the penalty never exceeds the measured value and
//   halves with every new sample;
// - "sent before the most recently acknowledged packet" compares the order of transmissions rather than
//   their millisecond, so that a lost piece is found at the first later acknowledgement even when a whole
//   window left within one millisecond; and an acknowledged resend answers for its last transmission once a
//   round trip has passed since it, so that the other resends of a lost window are found the same way
//   instead of each waiting for its time-out;
// - datagrams overtake one another on real links, so a piece sent before an acknowledged one is taken as lost
//   only once it has waited a round trip plus an allowance for reordering (as TCP's RACK does): resending at
//   the first later acknowledgement would resend most pieces that were merely overtaken, and every such
//   resend halves the window for nothing.
class ReliableChannel {
public:
    // The largest packet a channel reassembles; a longer announced total is a protocol error.
    static constexpr uint32_t kMaxReassembledBytes = 1u << 20;

    ReliableChannel(int index, UdpConnection& connection, const ReliableChannelConfig& config);
    ~ReliableChannel();
    ReliableChannel(const ReliableChannel&) = delete;
    ReliableChannel& operator=(const ReliableChannel&) = delete;

    // Adds a reference to the packet and queues it; with sendOnQueue a send pass runs at once.
    void Queue(PacketObject* packet);
    // Numbers queued packets into the window and transmits what is due; returns the milliseconds until the
    // channel next needs service.
    int64_t SendPass();
    // A received data or fragment packet (0, type, u16 sequence number, piece).
    void ProcessPacket(const uint8_t* packet, int length);
    // A received acknowledgement or acknowledge-up-to packet; round trips end at the connection's last
    // receive time.
    void HandleAck(const uint8_t* packet, int length);
    void HandleAckUpTo(const uint8_t* packet, int length);
    void GetStatus(ReliableChannelStatus& out) const;
    // Queued bytes plus bytes in flight.
    int32_t PendingBytes() const { return static_cast<int32_t>(m_queuedBytes + m_bytesInFlight); }
    int FragmentBytes() const { return m_fragment; }
    // The round-trip estimate the resend delay follows: measured mean plus penalty, at most 5000 ms.
    int32_t RoundTripMs() const;

private:
    struct SendEntry {
        PacketObject* packet = nullptr; // one reference held; null when the slot is free
        const uint8_t* data = nullptr;  // this piece inside the packet
        int length = 0;
        bool fragment = false;
        bool firstFragment = false;
        int transmissions = 0;
        int64_t sequence = 0;
        uint64_t firstSent = 0; // times of the first and the last transmission
        uint64_t lastSent = 0;
        uint64_t firstOrder = 0; // order numbers of the first and the last transmission
        uint64_t lastOrder = 0;
        int64_t resendDelay = 0;
    };
    struct ReceiveEntry {
        PacketObject* piece = nullptr; // a copy of the piece; null when the slot is free
        int state = 0;                 // 0 whole packet, 1 fragment, 2 whole packet already delivered
    };
    enum { kWhole = 0, kFragment = 1, kDeliveredEarly = 2 };

    void NumberQueuedPackets();
    void Ack(int64_t sequence, uint64_t now);
    int64_t WidenAck(uint16_t low) const;
    void Deliver(const uint8_t* piece, int length, bool fragment);
    void SendAck(uint8_t baseKind, int64_t sequence);
    int InitialWindow() const;
    // How long after its last transmission a piece sent before an acknowledged one is taken as lost:
    // datagrams overtake one another on real links.
    int64_t LossAfterMs() const;
    void AddRoundTripPenalty(int ms);
    void TakeRoundTripSample(int64_t ms);
    // A resend of entry: counts it and, unless its loss belongs to an event already answered, reduces the
    // windows and returns true.
    bool ReactToLoss(const SendEntry& entry, bool timeout, int64_t outstanding);

    int m_index;
    UdpConnection& m_connection;
    ReliableChannelConfig m_config;
    int m_fragment = 0; // F: largest data part of a physical packet

    int64_t m_sendCounter = 0;
    int64_t m_oldestUnacked = 0;
    int64_t m_bytesInFlight = 0;
    std::deque<PacketObject*> m_queue;
    int64_t m_queuedBytes = 0;
    int m_headOffset = 0; // bytes of the queue head already numbered
    std::vector<SendEntry> m_sendRing;

    int32_t m_measuredRoundTrip = 800; // from acknowledged samples
    int64_t m_smoothedRoundTrip = 0;   // TCP's smoothed round trip and mean deviation, for LossAfterMs
    int64_t m_deviationRoundTrip = 0;
    int32_t m_roundTripPenalty = 0;
    int64_t m_shortestRoundTrip = -1; // the shortest sample; -1 before the first
    int64_t m_initialWindow = 0;
    int64_t m_congestionWindow = 0;
    int64_t m_largestWindow = 0;
    int64_t m_thresholdWindow = 0;
    bool m_windowLimited = false;
    uint64_t m_nextOrder = 1;           // order number of the next transmission
    uint64_t m_lastAckedFirstOrder = 0; // first transmission of the latest packet acknowledged
    int64_t m_lastAckedRoundTrip = 0;   // how long that transmission took to be acknowledged
    uint64_t m_recoveryOrder = 0;       // transmissions before this one belong to the answered loss event
    uint64_t m_lastPassSent = 0;
    bool m_hasPassed = false;      // some pass has transmitted
    std::vector<SendEntry*> m_due; // the entries one pass transmits, kept to avoid allocating per pass

    int64_t m_nextExpected = 0;
    std::vector<ReceiveEntry> m_receiveRing;
    std::vector<uint8_t> m_reassembly;
    uint32_t m_reassemblyTotal = 0;
    uint32_t m_reassemblyReceived = 0;
    bool m_reassembling = false;

    int32_t m_duplicates = 0;
    int32_t m_inferredResends = 0;
    int32_t m_timeoutResends = 0;
};
