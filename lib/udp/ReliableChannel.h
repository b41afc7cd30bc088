// One of a connection's four reliable channels: numbering, fragmenting, windows, resends, ordering,
// reassembly.
#pragma once

#include "udp/ReliableChannelConfig.h"

#include <cstddef>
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
    int32_t resendsUnneeded = 0; // resends found unneeded: an earlier copy's acknowledgement came
    int32_t reorderWindowMs = 0;
    int32_t thresholdWindow = 0;
    int32_t congestionWindow = 0;
    int32_t roundTripMs = 0;
};

// Sequence numbers are 32-bit inside and travel as their low 16 bits. Windows follow TCP's congestion
// control: slow start up to the threshold, additive growth above it, a reset on a time-out and halving on a
// loss that shows congestion; as in TCP, neither window drops below two fragments.
//
// Real links lose, delay, duplicate and reorder datagrams, and a channel must tell which is which:
// - a piece sent before one that got through is lost only once it has waited that piece's round trip plus a
//   reorder window (as TCP's RACK does). The window is a quarter of the smoothed round trip until the link
//   shows reordering; it then covers how much later than the pieces that overtook them overtaken pieces
//   still arrived, and fades slowly while none arrive late. That much is right on a link that loses; a link
//   that only delays and reorders would still have pieces resent that were merely late, so until a resend
//   is answered by its own copy (an earlier one was lost), and again after a resend is found unneeded, an
//   overtaken piece also waits twice the longest round trip seen, and at least 25 ms more than it;
// - a resend whose acknowledgement comes sooner than the shortest round trip after it was not needed: an
//   earlier copy got through. After a loss found by a later arrival it widens the reorder window by how late
//   that copy was; when every resend of its loss event was unneeded, it undoes the event's window reduction;
// - a loss reduces the windows when it shows congestion: a time-out, more than half of a round's pieces lost
//   (a queue overflowing), or the smoothed round trip risen well above its lowest (a queue building).
//   Scattered losses of a lossy link leave the windows growing as on a clean one: halving for each of them
//   would hold a channel on a link that loses a fifth of its datagrams to a few pieces in flight;
// - transmissions are paced over the round trip, so that a window does not leave at once and overflow the
//   queues on the way (the receiver's socket buffer among them);
// - the receiver acknowledges a piece that arrived ahead of a gap again with its next two batches of
//   acknowledgements, so that one lost acknowledgement does not make the sender resend it;
// - one loss event reduces the windows once: losses of pieces transmitted before the last reduction belong
//   to the event that reduction answered;
// - the round-trip estimate the resend delay follows is the mean of acknowledged samples plus a penalty for
//   time-outs and for acknowledgements of resends the peer did not need; the penalty never exceeds the
//   measured value and halves with every new sample;
// - "sent before a packet that got through" compares the order of transmissions rather than their
//   millisecond, so that a lost piece is found at the first later acknowledgement even when a whole window
//   left within one millisecond; and an acknowledged resend answers for its last transmission once the
//   shortest round trip has passed since it, so that the other resends of a lost window are found the same
//   way instead of each waiting for its time-out.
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
        uint64_t round = 0;    // the round of the last transmission
        bool timedOut = false; // the last transmission was a resend after a time-out
        int64_t resendDelay = 0;
    };
    struct ReceiveEntry {
        PacketObject* piece = nullptr; // a copy of the piece; null when the slot is free
        int state = 0;                 // 0 whole packet, 1 fragment, 2 whole packet already delivered
    };
    enum { kWhole = 0, kFragment = 1, kDeliveredEarly = 2 };
    // What became of the pieces transmitted in one round: a round runs from its first transmission to the
    // first acknowledgement of a piece transmitted in it, about one round trip.
    struct RoundTally {
        uint64_t round = 0;
        int32_t sent = 0;
        int32_t acked = 0;
        int32_t lost = 0;
    };
    static constexpr size_t kTalliedRounds = 8;
    // An acknowledgement of a piece that arrived ahead of a gap, to go out again with later batches.
    struct RepeatedAck {
        int64_t sequence = 0;
        int left = 0;       // times it goes out again
        uint64_t batch = 0; // the batch it went out with first
    };
    static constexpr size_t kRepeatedAcks = 16;

    void NumberQueuedPackets();
    // Acknowledges one outstanding piece; arrivedNow when the acknowledgement answers its arrival, so that
    // its round trip is known. False when the piece was not outstanding.
    bool Ack(int64_t sequence, uint64_t now, bool arrivedNow);
    int64_t WidenAck(uint16_t low) const;
    void Deliver(const uint8_t* piece, int length, bool fragment);
    void SendAck(uint8_t baseKind, int64_t sequence);
    void RememberAck(int64_t sequence);
    // Before a batch of acknowledgements leaves: the remembered ones of earlier batches join it.
    void RepeatAcks();
    int InitialWindow() const;
    // Bytes per millisecond that transmissions are spread at, so that a window does not leave at once and
    // overflow the queues on the way; 0 before the round trip is known.
    int64_t PacingRate() const;
    // How much longer than the packet that overtook it a piece may take before it is taken as lost.
    int64_t ReorderWindowMs() const;
    // How long after its transmission a piece overtaken by a later one is taken as lost.
    int64_t LostAfterMs() const;
    // A piece arrived lateMs later than its reorder allowance would have waited for it.
    void LearnReordering(int64_t lateMs);
    void AddRoundTripPenalty(int ms);
    void TakeRoundTripSample(int64_t ms);
    RoundTally& TallyOf(uint64_t round);
    // An acknowledgement of a piece of the current round starts the next.
    void CountAckedRound(const SendEntry& entry);
    // Whether losses among the pieces of a round show a queue overflowing or building.
    bool ShowsCongestion(const RoundTally& tally) const;
    // A resend of entry: counts it and, when its loss shows congestion and its loss event has not reduced
    // the windows yet, reduces them and returns true.
    bool ReactToLoss(const SendEntry& entry, bool timeout, int64_t outstanding);
    // The acknowledgement of entry came from a copy sent before its last resend.
    void TakeUnneededResend(const SendEntry& entry, uint64_t now);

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
    int64_t m_smoothedRoundTrip = 0;   // TCP's smoothed round trip, for the reorder window
    int32_t m_roundTripPenalty = 0;
    int64_t m_shortestRoundTrip = -1; // the shortest sample; -1 before the first
    int64_t m_longestRoundTrip = 0;   // the longest sample, fading a little each round
    bool m_linkLoses = false;         // the last resend answered was needed: its earlier copies were lost
    int32_t m_samples = 0;
    int64_t m_lowestSmoothed = 0; // the lowest smoothed round trip once it had settled
    int64_t m_initialWindow = 0;
    int64_t m_congestionWindow = 0;
    int64_t m_largestWindow = 0;
    int64_t m_thresholdWindow = 0;
    int64_t m_largestUseful = 0; // the most the byte and packet windows let be in flight
    bool m_windowLimited = false;
    uint64_t m_nextOrder = 1;     // order number of the next transmission
    uint64_t m_rackOrder = 0;     // the latest transmission known to have arrived
    int64_t m_rackRoundTrip = 0;  // how long that transmission took to be acknowledged
    int64_t m_learnedReorder = 0; // how much later overtaken pieces have still arrived (ms)
    bool m_roundLate = false;     // a piece of this round arrived late
    uint64_t m_sendRound = 1;     // the round new transmissions belong to
    RoundTally m_tallies[kTalliedRounds];
    uint64_t m_recoveryOrder = 0; // transmissions before this one belong to the current loss event
    bool m_eventReduced = false;  // the current loss event has reduced the windows
    int32_t m_eventResends = 0;
    int32_t m_eventUnneeded = 0;
    int64_t m_undoCongestion = 0; // the windows before the current event reduced them
    int64_t m_undoThreshold = 0;
    int64_t m_paceBudget = 0; // bytes that may leave now
    uint64_t m_paceRefilled = 0;
    uint64_t m_lastPassSent = 0;
    bool m_hasPassed = false;      // some pass has transmitted
    std::vector<SendEntry*> m_due; // the entries one pass transmits, kept to avoid allocating per pass

    int64_t m_nextExpected = 0;
    RepeatedAck m_repeats[kRepeatedAcks];
    uint64_t m_ackBatch = 0;   // counts the batches of acknowledgements
    bool m_acksQueued = false; // the current batch holds some
    std::vector<ReceiveEntry> m_receiveRing;
    std::vector<uint8_t> m_reassembly;
    uint32_t m_reassemblyTotal = 0;
    uint32_t m_reassemblyReceived = 0;
    bool m_reassembling = false;

    int32_t m_duplicates = 0;
    int32_t m_inferredResends = 0;
    int32_t m_timeoutResends = 0;
    int32_t m_unneededResends = 0;
};
