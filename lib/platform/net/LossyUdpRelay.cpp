// The lossy relay: reading both sides, drawing the fate of each datagram, sending the copies when due.
#include "platform/net/LossyUdpRelay.h"

#include "platform/net/IPv4Address.h"

#include <algorithm>

namespace platform {

namespace {

// Passes datagrams between two loopback sockets while losing, doubling and delaying some of them.
// Pump drives it: ReadFrom empties each socket, draws the fate of each datagram and puts the
// surviving copies in m_held under their due time, and Pump then sends those already due. There is
// no thread or timer, so held copies move only when the caller pumps again, and NextDueIn tells
// how long that can wait.
constexpr int kLargestDatagram = 65536;
constexpr int kSocketBufferBytes = 4 << 20; // the relay must not be where datagrams are lost unasked

} // namespace

bool LossyUdpRelay::Open(uint16_t serverPort, const Settings& settings)
{
    m_settings = settings;
    // A maximum below the minimum is raised to it, which gives a fixed delay.
    m_settings.maxDelayMs = std::max(m_settings.maxDelayMs, m_settings.minDelayMs);
    m_random.seed(settings.seed);
    m_serverPort = serverPort;
    for (UdpSocket* socket : {&m_clientSide, &m_serverSide}) {
        // Port 0 lets the system pick a free port, which ClientFacingPort then reports.
        if (!socket->Open() || !socket->SetNonBlocking() || !socket->Bind(LoopbackIPv4(), 0))
            return false;
        socket->SetReceiveBuffer(kSocketBufferBytes);
        socket->SetSendBuffer(kSocketBufferBytes);
    }
    return true;
}

int LossyUdpRelay::Draw(int below)
{
    // Gives 0 to below - 1 and uses up one generator step, so adding, removing or reordering draws
    // changes the link a seed produces.
    return int(m_random() % uint32_t(below));
}

bool LossyUdpRelay::ReadFrom(UdpSocket& socket, bool toServer, uint64_t nowMs)
{
    static thread_local std::vector<uint8_t> buffer(kLargestDatagram);
    bool readAny = false;
    for (;;) {
        const UdpReceiveResult result = socket.ReceiveFrom(buffer.data(), int(buffer.size()));
        if (result.kind == UdpReceiveResult::WouldBlock)
            return readAny;
        if (result.kind != UdpReceiveResult::Datagram)
            continue; // a port-unreachable report or an oversized datagram: nothing to forward
        readAny = true;
        ++m_counts.received;
        // The client is learned from its own traffic, even from a datagram dropped just below; the
        // latest sender gets the answers.
        if (toServer) {
            m_clientAddress = result.address;
            m_clientPort = result.port;
        }
        // The draw is 0..99, so 0 percent never drops and 100 always does.
        if (Draw(100) < m_settings.lossPercent) {
            ++m_counts.dropped;
            continue;
        }
        const int copies = Draw(100) < m_settings.duplicatePercent ? 2 : 1;
        if (copies == 2)
            ++m_counts.duplicated;
        for (int copy = 0; copy < copies; ++copy) {
            // The + 1 makes the maximum reachable: for 20 to 50 ms, Draw(31) adds 0..30 to 20.
            // Each copy draws its own delay.
            const int spread = m_settings.maxDelayMs - m_settings.minDelayMs;
            uint64_t due = nowMs + uint64_t(m_settings.minDelayMs + (spread > 0 ? Draw(spread + 1) : 0));
            if (m_settings.holdPercent > 0 && Draw(100) < m_settings.holdPercent)
                due += uint64_t(std::max(m_settings.holdMs, 0));
            m_held.emplace(
                due, Held{toServer, std::vector<uint8_t>(buffer.begin(), buffer.begin() + result.length)});
        }
    }
}

bool LossyUdpRelay::Pump(uint64_t nowMs)
{
    bool active = ReadFrom(m_clientSide, true, nowMs);
    // ReadFrom stands before the || so that the server side is read even when the client side was
    // active.
    active = ReadFrom(m_serverSide, false, nowMs) || active;
    while (!m_held.empty() && m_held.begin()->first <= nowMs) {
        const Held& held = m_held.begin()->second;
        if (held.toServer)
            m_serverSide.SendTo(held.bytes.data(), int(held.bytes.size()), LoopbackIPv4(), m_serverPort);
        else if (m_clientPort != 0)
            m_clientSide.SendTo(held.bytes.data(), int(held.bytes.size()), m_clientAddress, m_clientPort);
        ++m_counts.forwarded;
        // Erased only after sending, since held refers into this entry.
        m_held.erase(m_held.begin());
        active = true;
    }
    return active;
}

void LossyUdpRelay::Forge(bool toServer, const uint8_t* data, int length)
{
    if (toServer)
        m_serverSide.SendTo(data, length, LoopbackIPv4(), m_serverPort);
    else if (m_clientPort != 0)
        m_clientSide.SendTo(data, length, m_clientAddress, m_clientPort);
}

int64_t LossyUdpRelay::NextDueIn(uint64_t nowMs) const
{
    if (m_held.empty())
        return -1;
    const uint64_t due = m_held.begin()->first;
    return due > nowMs ? int64_t(due - nowMs) : 0;
}

} // namespace platform
