// The monotonic clock never goes backwards and advances across a sleep.
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, MonotonicAndAdvancesAcrossSleep)
{
    const uint64_t ns0 = platform::MonotonicNs();
    const uint64_t cycles0 = platform::CycleCount();
    platform::SleepMs(5);
    const uint64_t ns1 = platform::MonotonicNs();
    EXPECT_GE(ns1 - ns0, 5'000'000u);
    EXPECT_GT(platform::CycleCount(), cycles0);
}
