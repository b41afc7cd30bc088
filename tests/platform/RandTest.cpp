// The process-wide random sequence matches the classic 15-bit linear congruential generator; the system's
// random source leaves it alone.
#include "platform/sys/Rand.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Rand, ClassicSequenceFromSeedOne)
{
    platform::SRand(1);
    // The first values of the classic generator seeded with 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected)
        EXPECT_EQ(platform::Rand(), value);
}

TEST(Rand, ReseedingRestartsTheSequence)
{
    platform::SRand(12345);
    const int a = platform::Rand(), b = platform::Rand();
    platform::SRand(12345);
    EXPECT_EQ(platform::Rand(), a);
    EXPECT_EQ(platform::Rand(), b);
    for (int i = 0; i < 1000; ++i) {
        const int v = platform::Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRandMax);
    }
}

TEST(Rand, OwnStatesFollowTheSameSequenceIndependently)
{
    platform::SRand(1);
    uint32_t state = 1;
    EXPECT_EQ(platform::NextRand(state), 41);
    EXPECT_EQ(platform::NextRand(state), 18467);
    EXPECT_EQ(platform::Rand(), 41); // the process-wide state did not move
}

TEST(Rand, SystemSourceDiffersBetweenDrawsAndLeavesTheSequenceAlone)
{
    platform::SRand(1);
    uint8_t first[16] = {}, second[16] = {};
    ASSERT_TRUE(platform::SystemRandomBytes(first, sizeof(first)));
    ASSERT_TRUE(platform::SystemRandomBytes(second, sizeof(second)));
    EXPECT_NE(0, std::memcmp(first, second, sizeof(first)));
    EXPECT_EQ(platform::Rand(), 41);
}
