// Loopback rounds on an injected transport clock.
#include "testkit/net/LoopbackNet.h"

#include "udp/TransportClock.h"

#include <poll.h>

namespace testkit {

namespace {

// Steps clients and servers together on a clock that stands still between steps. The constructor
// makes InjectedTick the transport's tick source; Round pumps the parties, polls their sockets and
// then adds to g_now. That time is shared by all LoopbackNet objects, so constructing another
// resets it to 1000 for the first too.
uint32_t g_now = 1000;

uint32_t InjectedTick()
{
    return g_now;
}

} // namespace

LoopbackNet::LoopbackNet()
{
    g_now = 1000;
    SetTransportTickSource(&InjectedTick);
}

LoopbackNet::~LoopbackNet()
{
    SetTransportTickSource(nullptr);
}

void LoopbackNet::Add(std::function<void()> pump, std::function<int()> socket)
{
    m_parties.push_back({std::move(pump), std::move(socket)});
}

void LoopbackNet::Advance(uint32_t ms)
{
    g_now += ms;
}

uint32_t LoopbackNet::Now() const
{
    return g_now;
}

void LoopbackNet::Round(uint32_t stepMs)
{
    std::vector<pollfd> sockets;
    for (Party& party : m_parties) {
        party.pump();
        // Asked again each round and after the pump, so a socket opened or replaced during the
        // pump is the one waited on.
        const int fd = party.socket ? party.socket() : -1;
        if (fd >= 0)
            sockets.push_back({fd, POLLIN, 0});
    }
    // Only a wait of up to 5 ms of real time; the datagrams are left for the next round's pumps to
    // read.
    if (!sockets.empty())
        ::poll(sockets.data(), sockets.size(), 5);
    g_now += stepMs;
}

bool LoopbackNet::RunUntil(const std::function<bool()>& done, int rounds, uint32_t stepMs)
{
    for (int round = 0; round < rounds; ++round) {
        if (done())
            return true;
        Round(stepMs);
    }
    // The last round may have brought the condition about, so it is checked once more.
    return done();
}

} // namespace testkit
