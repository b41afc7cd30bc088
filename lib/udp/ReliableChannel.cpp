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
    m_thresholdWindow = std::min<int64_t>(m_config.windowBytes, int64_t(m_config.windowPackets) * m_fragment);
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

int64_t ReliableChannel::LossAfterMs() const
{
    // Before the first sample, the estimate the resends follow.
    if (m_shortestRoundTrip < 0)
        return m_measuredRoundTrip;
    // Round trips vary by about the mean deviation; four of them cover all but the rarest, as in TCP's
    // resend time-out, and a quarter of the round trip keeps room for reordering on a steady link.
    const int64_t allowance = std::max<int64_t>(4 * m_deviationRoundTrip, m_smoothedRoundTrip / 4);
    return std::max(m_lastAckedRoundTrip, m_smoothedRoundTrip) + allowance;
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
    // TCP's smoothed round trip and mean deviation, from the first sample on, for telling losses from
    // reordering.
    if (m_shortestRoundTrip < 0) {
        m_smoothedRoundTrip = ms;
        m_deviationRoundTrip = ms / 2;
    } else {
        const int64_t deviation =
            ms > m_smoothedRoundTrip ? ms - m_smoothedRoundTrip : m_smoothedRoundTrip - ms;
        m_deviationRoundTrip = (3 * m_deviationRoundTrip + deviation) / 4;
        m_smoothedRoundTrip = (7 * m_smoothedRoundTrip + ms) / 8;
    }
    m_shortestRoundTrip = m_shortestRoundTrip < 0 ? ms : std::min(m_shortestRoundTrip, ms);
    m_measuredRoundTrip =
        int32_t(std::min<int64_t>((ms + 3 * int64_t(m_measuredRoundTrip)) / 4, kLongestRoundTripMs));
    m_roundTripPenalty = std::min(m_roundTripPenalty / 2, m_measuredRoundTrip);
}

bool ReliableChannel::ReactToLoss(const SendEntry& entry, bool timeout, int64_t outstanding)
{
    ++(timeout ? m_timeoutResends : m_inferredResends);
    m_connection.CountResend(timeout);
    if (entry.lastOrder < m_recoveryOrder)
        return false; // lost before the last reduction: that reduction answered it
    m_recoveryOrder = m_nextOrder;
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

    // Which entries are due: never sent, resend time passed, or sent before a packet that got through.
    const int64_t window = m_config.windowPackets;
    int64_t outstanding = 0;
    int64_t nextResend = -1;
    const auto candidate = [&nextResend](int64_t ms) {
        nextResend = nextResend < 0 ? ms : std::min(nextResend, ms);
    };
    m_due.clear();
    const int64_t lostAfter = LossAfterMs();
    for (int64_t sequence = m_oldestUnacked; sequence < m_sendCounter; ++sequence) {
        SendEntry& entry = m_sendRing[size_t(sequence % window)];
        if (!entry.packet || entry.sequence != sequence)
            continue;
        const bool sent = entry.transmissions > 0;
        const int64_t sinceSent = sent ? TransportElapsed(entry.lastSent, now) : 0;
        // Sent before a packet that got through: lost once its round trip, taken as the longer of that
        // packet's and the smoothed one, has passed with room for the reordering and jitter of the link.
        const bool overtaken = sent && entry.lastOrder < m_lastAckedFirstOrder;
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
    int64_t passBytes = 0;
    size_t next = 0;
    for (; next < m_due.size() && outstanding < limit; ++next) {
        SendEntry& entry = *m_due[next];
        if (entry.transmissions > 0) {
            if (giveUpMs > 0 && TransportElapsed(entry.firstSent, now) > giveUpMs) {
                m_connection.InternalDisconnect(0, true, ReasonReliableGiveUp);
                return kIdleDelayMs;
            }
            // A time-out unless a packet transmitted after this one's last transmission got through.
            const bool timeout = entry.lastOrder >= m_lastAckedFirstOrder;
            if (ReactToLoss(entry, timeout, outstanding))
                limit = std::min<int64_t>(m_congestionWindow, m_config.windowBytes);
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
        entry.resendDelay = std::min<int64_t>(m_config.resendBaseMs +
                                                  int64_t(RoundTripMs()) * m_config.resendRttPercent / 100,
                                              kLongestResendDelayMs);
        candidate(entry.resendDelay);
        outstanding += entry.length;
        passBytes += entry.length;
        m_lastPassSent = now;
        m_hasPassed = true;
        if (m_config.fragmentBytes > 0 && passBytes >= m_config.fragmentBytes) {
            ++next;
            break;
        }
    }
    if (passBytes > 0)
        m_connection.FlushSoon();
    if (outstanding >= limit)
        m_windowLimited = true;
    else if (next < m_due.size())
        candidate(0); // stopped by the per-pass byte limit with entries still due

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
        Ack(WidenAck(GetU16BE(packet + 2)), m_connection.LastReceiveTime());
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
    const uint64_t now = m_connection.LastReceiveTime();
    for (int64_t sequence = m_oldestUnacked; sequence <= upTo && sequence < m_sendCounter; ++sequence)
        Ack(sequence, now);
}

void ReliableChannel::Ack(int64_t sequence, uint64_t now)
{
    if (sequence < m_oldestUnacked || sequence >= m_sendCounter)
        return;
    const int64_t window = m_config.windowPackets;
    SendEntry& entry = m_sendRing[size_t(sequence % window)];
    if (!entry.packet || entry.sequence != sequence || entry.transmissions == 0)
        return;
    if (m_windowLimited) {
        if (m_congestionWindow < m_thresholdWindow)
            m_congestionWindow += m_fragment;
        else
            m_congestionWindow += std::max<int64_t>(int64_t(m_fragment) * m_fragment / m_congestionWindow, 1);
        m_largestWindow = std::max(m_largestWindow, m_congestionWindow);
    }
    // Only a packet transmitted once tells how long its round trip took. A resent one answers for its last
    // transmission once the shortest round trip has passed since it (sooner, the first copy is answering), so
    // that the losses of the other resends are found by later acknowledgements too.
    uint64_t answered = entry.firstOrder;
    int64_t roundTrip = TransportElapsed(entry.firstSent, now);
    if (entry.transmissions == 1) {
        TakeRoundTripSample(roundTrip);
    } else if (m_shortestRoundTrip >= 0 && TransportElapsed(entry.lastSent, now) >= m_shortestRoundTrip) {
        answered = entry.lastOrder;
        roundTrip = TransportElapsed(entry.lastSent, now);
    }
    if (answered > m_lastAckedFirstOrder) {
        m_lastAckedFirstOrder = answered;
        m_lastAckedRoundTrip = roundTrip;
    }
    m_bytesInFlight -= entry.length;
    entry.packet->Release();
    entry = SendEntry();
    while (m_oldestUnacked < m_sendCounter && !m_sendRing[size_t(m_oldestUnacked % window)].packet)
        ++m_oldestUnacked;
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

    if (sequence < m_nextExpected)
        SendAck(KindAckUpTo1, m_nextExpected - 1);
    else
        SendAck(KindAck1, sequence);
}

void ReliableChannel::SendAck(uint8_t baseKind, int64_t sequence)
{
    uint8_t ack[kSequencedHeaderBytes];
    ack[0] = 0;
    ack[1] = uint8_t(baseKind + m_index);
    PutU16BE(ack + 2, uint16_t(sequence));
    m_connection.BatchSmallPacket(ack, kSequencedHeaderBytes);
    m_connection.FlushSoon();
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
    out.thresholdWindow = int32_t(m_thresholdWindow);
    out.congestionWindow = int32_t(m_congestionWindow);
    out.roundTripMs = RoundTripMs();
}
