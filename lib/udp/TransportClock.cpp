// Transport clock state: the tick source, the high word and the previous tick.
#include "udp/TransportClock.h"

#include "platform/sys/Clock.h"

namespace {

// Widens a 32-bit tick count to 64 bits by remembering the previous tick and counting its wraps in
// a high word that successive readings share.
TransportTickSource g_source = nullptr;
uint32_t g_highWord = 0;
uint32_t g_previousTick = 0;
bool g_started = false;

constexpr uint32_t kWrapDrop = 1'000'000;
constexpr int64_t kElapsedCap = 2'000'000'000;

} // namespace

TransportTickSource SetTransportTickSource(TransportTickSource source)
{
    TransportTickSource previous = g_source;
    g_source = source;
    g_highWord = 0;
    g_previousTick = 0;
    g_started = false;
    return previous;
}

uint64_t GetTransportClock()
{
    const uint32_t tick = g_source ? g_source() : platform::TickCountMs();
    // Only a large drop counts as a wrap: 4294967290 followed by 5 advances the high word and
    // reads 4294967301, while 500 followed by 490 leaves it alone.
    if (g_started && tick < g_previousTick && g_previousTick - tick > kWrapDrop)
        ++g_highWord;
    g_previousTick = tick;
    g_started = true;
    return (uint64_t(g_highWord) << 32) | tick;
}

int64_t TransportElapsed(uint64_t from, uint64_t to)
{
    if (to <= from)
        return 0;
    const uint64_t elapsed = to - from;
    return elapsed > uint64_t(kElapsedCap) ? kElapsedCap : int64_t(elapsed);
}
