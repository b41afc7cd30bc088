// Reliable channels: the send pass with its windows and resends, acknowledgements, ordering and reassembly.
#include "udp/ReliableChannel.h"

#include "udp/BigEndian.h"
#include "udp/PacketKind.h"
#include "udp/PacketObject.h"
#include "udp/TransportClock.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kIdleDelayMs = 600'000;
constexpr int32_t kLongestRoundTripMs = 5000;
constexpr int64_t kLongestResendDelayMs = 5000;
constexpr size_t kMostResendsPerPass = 256;
// Sequence numbers closer than this to the next expected one, either way, are taken as near it.
constexpr int64_t kWidenSpan = 30'000;
// Keeps the first fragment's data part positive whatever the configuration says.
constexpr int kLeastFragmentBytes = 8;
// A round that loses more than half of its pieces shows a queue overflowing once this many are lost: fewer
// happen on a lossy link by chance.
constexpr int32_t kLeastOverflowLosses = 8;
// A smoothed round trip this far above the lowest it has been (or half of that, when more) shows a queue
// building; it counts once the estimate has settled over this many samples.
constexpr int64_t kLeastQueueDelayMs = 25;
constexpr int32_t kSettledSamples = 16;
// Paced transmissions may leave together when they have waited up to this long, services coming every few
// milliseconds; and the initial window may always leave at once.
constexpr int64_t kPaceBurstMs = 8;
// An acknowledgement of a piece that arrived ahead of a gap goes out again with the next this-many batches of
// acknowledgements, until the gap closes: the sender would resend a piece whose only acknowledgement was
// lost as soon as later ones arrive.
constexpr int kAckRepeats = 2;
constexpr int64_t kLeastReorderCapMs = 25;
// On a link not known to lose, an overtaken piece waits at least this much longer than the longest round trip
// seen before it is taken as lost.
constexpr int64_t kLeastSpreadMs = 25;
// The longest round trip seen fades by this fraction each round, so that one stall is not waited for ever.
constexpr int64_t kLongestFade = 256;

} // namespace

ReliableChannel::ReliableChannel(int index, UdpConnection& connection, const ReliableChannelConfig& config)
    : m_index(index), m_connection(connection), m_config(config)
{
    const int connectionMax = connection.MaxRawPacketBytes();
    const int channelMax = (config.rawPacketMaxBytes > 0 && config.rawPacketMaxBytes <= connectionMax)
                               ? config.rawPacketMaxBytes
                               : connectionMax;
    m_fragment =
        channelMax - connection.EncodeExpansion() - connection.ChecksumBytes() - kSequencedHeaderBytes;
    if (config.fragmentBytes > 0 && config.fragmentBytes < m_fragment)
        m_fragment = config.fragmentBytes;
    m_fragment = std::max(m_fragment, kLeastFragmentBytes);
    m_config.windowPackets = std::max(m_config.windowPackets, 1);
    m_config.receiveWindowPackets = std::max(m_config.receiveWindowPackets, 1);
    m_config.windowBytes = std::max(m_config.windowBytes, m_fragment);
    m_sendRing.resize(size_t(m_config.windowPackets));
    m_receiveRing.resize(size_t(m_config.receiveWindowPackets));
    m_due.reserve(kMostResendsPerPass);

    m_initialWindow = InitialWindow();
    m_congestionWindow = m_largestWindow = m_initialWindow;
    m_largestUseful = std::min<int64_t>(m_config.windowBytes, int64_t(m_config.windowPackets) * m_fragment);
    m_thresholdWindow = m_largestUseful;
}

ReliableChannel::~ReliableChannel()
{
    for (PacketObject* packet : m_queue)
        packet->Release();
    for (SendEntry& entry : m_sendRing)
        if (entry.packet)
            entry.packet->Release();
    for (ReceiveEntry& entry : m_receiveRing)
        if (entry.piece)
            entry.piece->Release();
}

int ReliableChannel::InitialWindow() const
{
    // RFC 3390's initial window.
    const int64_t f = m_fragment;
    return int(std::min<int64_t>(std::max<int64_t>(2 * f, 4380), 4 * f));
}

int64_t ReliableChannel::PacingRate() const
{
    // Over a round trip shorter than a burst, a window leaves within one anyway; the clock counts whole
    // milliseconds, so pacing there would only hold transmissions back to the next one.
    if (m_smoothedRoundTrip < kPaceBurstMs)
        return 0;
    // Twice the window per round trip while it doubles, a quarter more than it afterwards.
    const int64_t window = std::min<int64_t>(m_congestionWindow, m_config.windowBytes);
    const int64_t perRoundTrip = m_congestionWindow < m_thresholdWindow ? 2 * window : window + window / 4;
    return std::max<int64_t>(perRoundTrip / m_smoothedRoundTrip, 1);
}

int64_t ReliableChannel::ReorderWindowMs() const
{
    // A quarter of the round trip until the link shows reordering, as in TCP's RACK; then what it showed, up
    // to twice the round trip (or kLeastReorderCapMs): a piece later than that is lost, or held up by more
    // than reordering, which the time-out answers.
    const int64_t learned = std::min(m_learnedReorder, std::max(2 * m_smoothedRoundTrip, kLeastReorderCapMs));
    return std::min<int64_t>(std::max(learned, m_smoothedRoundTrip / 4), kLongestResendDelayMs);
}

int64_t ReliableChannel::LostAfterMs() const
{
    // As TCP's RACK: the round trip of the latest transmission known to have arrived, plus the reorder
    // window.
    const int64_t overtaken = m_rackRoundTrip + ReorderWindowMs();
    if (m_linkLoses)
        return overtaken;
    // A link not known to lose may only be delaying and reordering: an overtaken piece is taken as lost once
    // it has waited twice the longest round trip seen, and at least kLeastSpreadMs more, which the spread of
    // a link's delays does not reach. A lossy link has its first loss found this way and the next ones
    // sooner, until a resend turns out unneeded.
    const int64_t spread = std::max(m_longestRoundTrip + 2, kLeastSpreadMs);
    return std::min(std::max(overtaken, m_longestRoundTrip + spread), kLongestResendDelayMs);
}

void ReliableChannel::LearnReordering(int64_t lateMs)
{
    if (lateMs <= 0)
        return;
    m_roundLate = true;
    // With a quarter to spare, and the millisecond the clock may have turned meanwhile.
    m_learnedReorder = std::max(m_learnedReorder, std::min(lateMs + lateMs / 4 + 1, kLongestResendDelayMs));
}

int32_t ReliableChannel::RoundTripMs() const
{
    return std::min(m_measuredRoundTrip + m_roundTripPenalty, kLongestRoundTripMs);
}

void ReliableChannel::AddRoundTripPenalty(int ms)
{
    // A penalty stands for what the samples have not shown yet; it never exceeds the measured value.
    m_roundTripPenalty = std::min(m_roundTripPenalty + ms, m_measuredRoundTrip);
}

void ReliableChannel::TakeRoundTripSample(int64_t ms)
{
    m_smoothedRoundTrip = m_shortestRoundTrip < 0 ? ms : (7 * m_smoothedRoundTrip + ms) / 8;
    m_shortestRoundTrip = m_shortestRoundTrip < 0 ? ms : std::min(m_shortestRoundTrip, ms);
    m_longestRoundTrip = std::max(m_longestRoundTrip, ms);
    if (++m_samples >= kSettledSamples)
        m_lowestSmoothed = m_samples == kSettledSamples ? m_smoothedRoundTrip
                                                        : std::min(m_lowestSmoothed, m_smoothedRoundTrip);
    m_measuredRoundTrip =
        int32_t(std::min<int64_t>((ms + 3 * int64_t(m_measuredRoundTrip)) / 4, kLongestRoundTripMs));
    m_roundTripPenalty = std::min(m_roundTripPenalty / 2, m_measuredRoundTrip);
}

ReliableChannel::RoundTally& ReliableChannel::TallyOf(uint64_t round)
{
    RoundTally& tally = m_tallies[round % kTalliedRounds];
    if (tally.round != round) {
        tally = RoundTally();
        tally.round = round;
    }
    return tally;
}

void ReliableChannel::CountAckedRound(const SendEntry& entry)
{
    ++TallyOf(entry.round).acked;
    if (entry.round < m_sendRound)
        return;
    // A round trip has passed. The reorder window fades while nothing arrives late.
    if (!m_roundLate)
        m_learnedReorder -= m_learnedReorder / 16;
    m_longestRoundTrip -= m_longestRoundTrip / kLongestFade;
    m_roundLate = false;
    m_sendRound = entry.round + 1;
    TallyOf(m_sendRound);
}

bool ReliableChannel::ShowsCongestion(const RoundTally& tally) const
{
    if (tally.lost >= kLeastOverflowLosses && 2 * tally.lost > tally.sent)
        return true;
    // Jitter moves single samples, while a queue holds every packet back.
    return m_samples >= kSettledSamples &&
           m_smoothedRoundTrip > m_lowestSmoothed + std::max(m_lowestSmoothed / 2, kLeastQueueDelayMs);
}

bool ReliableChannel::ReactToLoss(const SendEntry& entry, bool timeout, int64_t outstanding)
{
    ++(timeout ? m_timeoutResends : m_inferredResends);
    m_connection.CountResend(timeout);
    RoundTally& tally = TallyOf(entry.round);
    ++tally.lost;
    if (entry.lastOrder >= m_recoveryOrder) {
        // A new loss event: pieces transmitted from here on belong to the next.
        m_recoveryOrder = m_nextOrder;
        m_eventReduced = false;
        m_eventResends = m_eventUnneeded = 0;
        m_undoCongestion = m_congestionWindow;
        m_undoThreshold = m_thresholdWindow;
    }
    ++m_eventResends;
    if (m_eventReduced || (!timeout && !ShowsCongestion(tally)))
        return false;
    m_eventReduced = true;
    if (timeout) {
        m_thresholdWindow = std::max<int64_t>(outstanding / 2, 2 * int64_t(m_fragment));
        m_congestionWindow = InitialWindow();
        AddRoundTripPenalty(100);
    } else {
        // Halving could reach 0, which would stall the channel and divide by zero on the next ack; below two
        // pieces, a lost last piece would have no later one to reveal it and would wait for its time-out.
        m_congestionWindow = std::max<int64_t>(m_congestionWindow / 2, 2 * int64_t(m_fragment));
        m_thresholdWindow = m_congestionWindow;
    }
    return true;
}

void ReliableChannel::TakeUnneededResend(const SendEntry& entry, uint64_t now)
{
    ++m_unneededResends;
    m_linkLoses = false;
    // After one resend found lost by a later arrival, the copy that arrived is the first, overtaken by this
    // much more than the reorder window allowed. A time-out shows a delay, not an overtaking; and after more
    // resends, which copy arrived is not known.
    const int64_t firstRoundTrip = TransportElapsed(entry.firstSent, now);
    if (entry.transmissions == 2 && !entry.timedOut)
        LearnReordering(firstRoundTrip - m_rackRoundTrip);
    // Either way the first copy took this long: no piece is taken as lost sooner again.
    if (entry.transmissions == 2)
        m_longestRoundTrip = std::max(m_longestRoundTrip, firstRoundTrip);
    if (entry.lastOrder < m_recoveryOrder)
        return; // a resend of an earlier loss event
    ++m_eventUnneeded;
    if (m_eventReduced && m_eventUnneeded >= m_eventResends) {
        // Nothing of this event was lost: the windows it cut come back.
        m_congestionWindow = std::max(m_congestionWindow, m_undoCongestion);
        m_thresholdWindow = std::max(m_thresholdWindow, m_undoThreshold);
        m_eventReduced = false;
    }
}

void ReliableChannel::Queue(PacketObject* packet)
{
    if (!packet)
        return;
    packet->AddRef();
    m_queue.push_back(packet);
    m_queuedBytes += packet->Length();
    if (m_config.sendOnQueue)
        SendPass();
    m_connection.RequestService();
}

void ReliableChannel::NumberQueuedPackets()
{
    const int64_t window = m_config.windowPackets;
    while (!m_queue.empty() && m_sendCounter - m_oldestUnacked < window) {
        PacketObject* head = m_queue.front();
        const int length = head->Length();
        SendEntry& entry = m_sendRing[size_t(m_sendCounter % window)];
        entry = SendEntry();
        entry.packet = head;
        head->AddRef();
        entry.data = head->Data() + m_headOffset;
        if (m_headOffset == 0 && length <= m_fragment) {
            entry.length = length;
        } else {
            entry.fragment = true;
            entry.firstFragment = m_headOffset == 0;
            const int room = entry.firstFragment ? m_fragment - 4 : m_fragment;
            entry.length = std::min(length - m_headOffset, room);
        }
        entry.sequence = m_sendCounter++;
        m_bytesInFlight += entry.length;
        m_queuedBytes -= entry.length;
        m_headOffset += entry.length;
        if (m_headOffset >= length) {
            m_queue.pop_front();
            head->Release();
            m_headOffset = 0;
        }
    }
}

int64_t ReliableChannel::SendPass()
{
    RepeatAcks();
    const uint64_t now = GetTransportClock();
    const int64_t sincePass = m_hasPassed ? TransportElapsed(m_lastPassSent, now) : kIdleDelayMs;
    if (m_config.passIntervalMs > 0 && sincePass < m_config.passIntervalMs)
        return m_config.passIntervalMs - sincePass;
    m_windowLimited = false;

    NumberQueuedPackets();
    if (m_oldestUnacked == m_sendCounter) {
        m_congestionWindow = m_initialWindow;
        m_thresholdWindow = m_largestWindow;
        return kIdleDelayMs;
    }

    // Which entries are due: never sent, resend time passed, or sent before a packet that got through and
    // waited for longer than that packet's round trip and the reorder window.
    const int64_t window = m_config.windowPackets;
    int64_t outstanding = 0;
    int64_t nextResend = -1;
    const auto candidate = [&nextResend](int64_t ms) {
        nextResend = nextResend < 0 ? ms : std::min(nextResend, ms);
    };
    m_due.clear();
    const int64_t lostAfter = LostAfterMs();
    for (int64_t sequence = m_oldestUnacked; sequence < m_sendCounter; ++sequence) {
        SendEntry& entry = m_sendRing[size_t(sequence % window)];
        if (!entry.packet || entry.sequence != sequence)
            continue;
        const bool sent = entry.transmissions > 0;
        const int64_t sinceSent = sent ? TransportElapsed(entry.lastSent, now) : 0;
        const bool overtaken = sent && entry.lastOrder < m_rackOrder;
        const bool due = !sent || sinceSent >= entry.resendDelay || (overtaken && sinceSent >= lostAfter);
        if (due) {
            // Entries past the list wait for the next pass, which comes at once.
            if (m_due.size() < kMostResendsPerPass)
                m_due.push_back(&entry);
            else
                candidate(0);
            continue;
        }
        outstanding += entry.length;
        candidate(entry.resendDelay - sinceSent);
        if (overtaken)
            candidate(lostAfter - sinceSent);
    }

    const UdpManager* manager = m_connection.Manager();
    const int giveUpMs = manager ? manager->GetParams().reliableGiveUpMs : 0;
    int64_t limit = std::min<int64_t>(m_congestionWindow, m_config.windowBytes);
    const int64_t pace = PacingRate();
    if (pace > 0)
        m_paceBudget = std::min(m_paceBudget + pace * TransportElapsed(m_paceRefilled, now),
                                std::max(pace * kPaceBurstMs, m_initialWindow));
    m_paceRefilled = now;
    int64_t passBytes = 0;
    size_t next = 0;
    for (; next < m_due.size() && outstanding < limit && (pace == 0 || m_paceBudget > 0); ++next) {
        SendEntry& entry = *m_due[next];
        if (entry.transmissions > 0) {
            if (giveUpMs > 0 && TransportElapsed(entry.firstSent, now) > giveUpMs) {
                m_connection.InternalDisconnect(0, true, ReasonReliableGiveUp);
                return kIdleDelayMs;
            }
            // A time-out unless a packet transmitted after this one's last transmission got through.
            const bool timeout = entry.lastOrder >= m_rackOrder;
            if (ReactToLoss(entry, timeout, outstanding))
                limit = std::min<int64_t>(m_congestionWindow, m_config.windowBytes);
            entry.timedOut = timeout;
        }

        uint8_t header[8];
        header[0] = 0;
        header[1] = uint8_t((entry.fragment ? KindPart1 : KindData1) + m_index);
        PutU16BE(header + 2, uint16_t(entry.sequence));
        int headerLength = kSequencedHeaderBytes;
        if (entry.firstFragment) {
            PutU32BE(header + 4, uint32_t(entry.packet->Length()));
            headerLength += 4;
        }
        m_connection.BatchSmallPacket(header, headerLength, entry.data, entry.length);

        if (entry.transmissions++ == 0) {
            entry.firstSent = now;
            entry.firstOrder = m_nextOrder;
        }
        entry.lastSent = now;
        entry.lastOrder = m_nextOrder++;
        entry.round = m_sendRound;
        ++TallyOf(m_sendRound).sent;
        entry.resendDelay = std::min<int64_t>(m_config.resendBaseMs +
                                                  int64_t(RoundTripMs()) * m_config.resendRttPercent / 100,
                                              kLongestResendDelayMs);
        candidate(entry.resendDelay);
        outstanding += entry.length;
        passBytes += entry.length;
        m_paceBudget -= entry.length;
        m_lastPassSent = now;
        m_hasPassed = true;
        if (m_config.fragmentBytes > 0 && passBytes >= m_config.fragmentBytes) {
            ++next;
            break;
        }
    }
    if (passBytes > 0)
        m_connection.FlushSoon();
    if (outstanding >= limit) {
        m_windowLimited = true;
    } else if (next < m_due.size() && pace > 0 && m_paceBudget <= 0) {
        // Held back by the pace: the window would have let more go.
        m_windowLimited = true;
        candidate((m_fragment - m_paceBudget + pace - 1) / pace);
    } else if (next < m_due.size()) {
        candidate(0); // stopped by the per-pass byte limit with entries still due
    }

    const int64_t resend = nextResend < 0 ? kIdleDelayMs : nextResend;
    const int64_t interval =
        m_config.passIntervalMs > 0 ? m_config.passIntervalMs - TransportElapsed(m_lastPassSent, now) : 0;
    return std::max(resend, interval);
}

int64_t ReliableChannel::WidenAck(uint16_t low) const
{
    int64_t sequence = (m_sendCounter & ~int64_t(0xFFFF)) | low;
    if (sequence > m_sendCounter)
        sequence -= 65536;
    return sequence;
}

void ReliableChannel::HandleAck(const uint8_t* packet, int length)
{
    if (length >= kSequencedHeaderBytes)
        Ack(WidenAck(GetU16BE(packet + 2)), m_connection.LastReceiveTime(), true);
}

void ReliableChannel::HandleAckUpTo(const uint8_t* packet, int length)
{
    if (length < kSequencedHeaderBytes)
        return;
    const int64_t upTo = WidenAck(GetU16BE(packet + 2));
    if (upTo < m_oldestUnacked) {
        // The peer acknowledges again what it had: it is receiving resends it did not need.
        AddRoundTripPenalty(400);
        return;
    }
    // The oldest piece still outstanding is the one whose arrival moved the peer's count on; the others
    // arrived earlier, and their own acknowledgements were lost or are still on their way.
    const uint64_t now = m_connection.LastReceiveTime();
    bool first = true;
    for (int64_t sequence = m_oldestUnacked; sequence <= upTo && sequence < m_sendCounter; ++sequence)
        if (Ack(sequence, now, first))
            first = false;
}

bool ReliableChannel::Ack(int64_t sequence, uint64_t now, bool arrivedNow)
{
    if (sequence < m_oldestUnacked || sequence >= m_sendCounter)
        return false;
    const int64_t window = m_config.windowPackets;
    SendEntry& entry = m_sendRing[size_t(sequence % window)];
    if (!entry.packet || entry.sequence != sequence || entry.transmissions == 0)
        return false;
    // Beyond what the byte and packet windows let go, a larger window would only hide later reductions.
    if (m_windowLimited && m_congestionWindow < m_largestUseful) {
        if (m_congestionWindow < m_thresholdWindow)
            m_congestionWindow += m_fragment;
        else
            m_congestionWindow += std::max<int64_t>(int64_t(m_fragment) * m_fragment / m_congestionWindow, 1);
        m_largestWindow = std::max(m_largestWindow, m_congestionWindow);
    }
    // Only a packet transmitted once tells how long its round trip took; one overtaken by a later one that
    // arrived first shows how much the link reorders. A resent one answers for its last transmission once
    // the shortest round trip has passed since it (sooner, an earlier copy is answering and the resend was
    // not needed), so that the losses of the other resends are found by later acknowledgements too.
    uint64_t answered = entry.firstOrder;
    int64_t roundTrip = TransportElapsed(entry.firstSent, now);
    if (!arrivedNow) {
        // It arrived some time before: no sample, but its first transmission got through within roundTrip,
        // which lets the pieces sent before it wait long enough.
    } else if (entry.transmissions == 1) {
        if (entry.lastOrder < m_rackOrder)
            LearnReordering(roundTrip - m_rackRoundTrip);
        TakeRoundTripSample(roundTrip);
    } else if (m_shortestRoundTrip >= 0 && TransportElapsed(entry.lastSent, now) >= m_shortestRoundTrip) {
        answered = entry.lastOrder;
        m_linkLoses = true;
        roundTrip = TransportElapsed(entry.lastSent, now);
    } else if (m_shortestRoundTrip >= 0) {
        TakeUnneededResend(entry, now);
    }
    if (answered > m_rackOrder) {
        m_rackOrder = answered;
        m_rackRoundTrip = roundTrip;
    }
    CountAckedRound(entry);
    m_bytesInFlight -= entry.length;
    entry.packet->Release();
    entry = SendEntry();
    while (m_oldestUnacked < m_sendCounter && !m_sendRing[size_t(m_oldestUnacked % window)].packet)
        ++m_oldestUnacked;
    return true;
}

void ReliableChannel::ProcessPacket(const uint8_t* packet, int length)
{
    if (length < kSequencedHeaderBytes)
        return;
    const bool fragment = packet[1] >= KindPart1;
    const int64_t expected = m_nextExpected;
    int64_t sequence = (expected & ~int64_t(0xFFFF)) | GetU16BE(packet + 2);
    if (sequence + kWidenSpan < expected)
        sequence += 65536;
    else if (sequence > expected + kWidenSpan)
        sequence -= 65536;
    const int64_t window = m_config.receiveWindowPackets;
    if (sequence >= expected + window)
        return;

    const uint8_t* piece = packet + kSequencedHeaderBytes;
    const int pieceLength = length - kSequencedHeaderBytes;
    if (sequence < expected) {
        ++m_duplicates;
        m_connection.CountDuplicateReliable();
    } else if (sequence == expected) {
        Deliver(piece, pieceLength, fragment);
        ++m_nextExpected;
        for (;;) {
            ReceiveEntry& entry = m_receiveRing[size_t(m_nextExpected % window)];
            if (!entry.piece)
                break;
            PacketObject* stored = entry.piece;
            const int state = entry.state;
            entry = ReceiveEntry();
            ++m_nextExpected;
            if (state != kDeliveredEarly)
                Deliver(stored->Data(), stored->Length(), state == kFragment);
            stored->Release();
        }
    } else {
        ReceiveEntry& entry = m_receiveRing[size_t(sequence % window)];
        if (entry.piece) {
            ++m_duplicates;
            m_connection.CountDuplicateReliable();
        } else if (UdpManager* manager = m_connection.Manager()) {
            entry.piece = manager->TakePacketObject(piece, pieceLength);
            entry.state = fragment ? kFragment : kWhole;
            if (!fragment && m_config.deliverOutOfOrder) {
                entry.state = kDeliveredEarly;
                Deliver(piece, pieceLength, false);
            }
        }
    }

    if (sequence < m_nextExpected) {
        SendAck(KindAckUpTo1, m_nextExpected - 1);
    } else {
        SendAck(KindAck1, sequence);
        RememberAck(sequence);
    }
}

void ReliableChannel::RememberAck(int64_t sequence)
{
    RepeatedAck* slot = &m_repeats[0];
    for (RepeatedAck& repeat : m_repeats)
        if (repeat.left < slot->left || (repeat.left == slot->left && repeat.batch < slot->batch))
            slot = &repeat;
    *slot = RepeatedAck{sequence, kAckRepeats, m_ackBatch};
}

void ReliableChannel::RepeatAcks()
{
    if (!m_acksQueued)
        return;
    for (RepeatedAck& repeat : m_repeats) {
        if (repeat.left <= 0 || repeat.batch == m_ackBatch)
            continue;
        if (repeat.sequence < m_nextExpected) {
            repeat.left = 0; // the acknowledge-up-to covers it
            continue;
        }
        --repeat.left;
        SendAck(KindAck1, repeat.sequence);
    }
    m_acksQueued = false;
    ++m_ackBatch;
}

void ReliableChannel::SendAck(uint8_t baseKind, int64_t sequence)
{
    uint8_t ack[kSequencedHeaderBytes];
    ack[0] = 0;
    ack[1] = uint8_t(baseKind + m_index);
    PutU16BE(ack + 2, uint16_t(sequence));
    m_connection.BatchSmallPacket(ack, kSequencedHeaderBytes);
    m_connection.FlushSoon();
    m_acksQueued = true;
}

void ReliableChannel::Deliver(const uint8_t* piece, int length, bool fragment)
{
    if (!fragment) {
        m_connection.HandleDecodedPacket(piece, length);
        return;
    }
    if (!m_reassembling) {
        const uint32_t total = length >= 4 ? GetU32BE(piece) : 0;
        if (length < 4 || total == 0 || total > kMaxReassembledBytes) {
            LogWrite(LOG_ERROR, "ReliableChannel", "Deliver",
                     "dropped a fragment on channel %d: it starts no packet of a size we accept (%d bytes, "
                     "total %u)",
                     m_index + 1, length, total);
            return;
        }
        m_reassembly.assign(total, 0);
        m_reassemblyTotal = total;
        m_reassemblyReceived = 0;
        m_reassembling = true;
        piece += 4;
        length -= 4;
    }
    const uint32_t take =
        std::min<uint32_t>(uint32_t(std::max(length, 0)), m_reassemblyTotal - m_reassemblyReceived);
    std::memcpy(m_reassembly.data() + m_reassemblyReceived, piece, take);
    m_reassemblyReceived += take;
    if (m_reassemblyReceived < m_reassemblyTotal)
        return;
    std::vector<uint8_t> whole;
    whole.swap(m_reassembly);
    m_reassembling = false;
    m_reassemblyTotal = m_reassemblyReceived = 0;
    m_connection.HandleDecodedPacket(whole.data(), int(whole.size()));
}

void ReliableChannel::GetStatus(ReliableChannelStatus& out) const
{
    out = ReliableChannelStatus();
    out.pendingBytes = PendingBytes();
    out.queuedPackets = int32_t(m_queue.size());
    out.queuedBytes = int32_t(m_queuedBytes);
    out.reassemblyTotal = int32_t(m_reassemblyTotal);
    out.reassemblyReceived = int32_t(m_reassemblyReceived);
    if (m_oldestUnacked < m_sendCounter) {
        const SendEntry& oldest = m_sendRing[size_t(m_oldestUnacked % m_config.windowPackets)];
        if (oldest.packet && oldest.transmissions > 0)
            out.oldestUnackedAgeMs = int32_t(TransportElapsed(oldest.firstSent, GetTransportClock()));
    }
    out.duplicatesReceived = m_duplicates;
    out.resendsInferredLoss = m_inferredResends;
    out.resendsTimeout = m_timeoutResends;
    out.resendsUnneeded = m_unneededResends;
    out.reorderWindowMs = int32_t(ReorderWindowMs());
    out.thresholdWindow = int32_t(m_thresholdWindow);
    out.congestionWindow = int32_t(m_congestionWindow);
    out.roundTripMs = RoundTripMs();
}
