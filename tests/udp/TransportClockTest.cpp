// The transport clock widens a wrapping 32-bit tick and caps elapsed times.
#include "udp/TransportClock.h"

#include <gtest/gtest.h>

namespace {

uint32_t g_tick = 0;
uint32_t FakeTick()
{
    return g_tick;
}

} // namespace

TEST(TransportClock, HighWordAdvancesOnceOnAWrapOnly)
{
    SetTransportTickSource(FakeTick);
    g_tick = 0xFFFFFF00u;
    EXPECT_EQ(GetTransportClock(), 0xFFFFFF00u);
    g_tick = 100;
    EXPECT_EQ(GetTransportClock(), 0x100000064ull) << "wrapped";
    g_tick = 200;
    EXPECT_EQ(GetTransportClock(), 0x1000000C8ull);
    g_tick = 200 + 999'999;
    EXPECT_EQ(GetTransportClock(), 0x100000000ull + 200 + 999'999);
    g_tick = 200; // a drop of less than 1,000,000 ms is not a wrap
    EXPECT_EQ(GetTransportClock(), 0x1000000C8ull);

    SetTransportTickSource(nullptr);
    EXPECT_LT(GetTransportClock(), 0x100000000ull) << "a new source starts a new widening";
}

TEST(TransportClock, ElapsedIsNeverNegativeAndCapped)
{
    EXPECT_EQ(TransportElapsed(100, 350), 250);
    EXPECT_EQ(TransportElapsed(350, 100), 0);
    EXPECT_EQ(TransportElapsed(0, 5'000'000'000ull), 2'000'000'000);
}
