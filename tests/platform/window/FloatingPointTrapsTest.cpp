// Floating-point traps: the chosen exceptions unmasked, the others masked, rounding to nearest.
#include "platform/sys/FloatingPointTraps.h"

#include <gtest/gtest.h>

#include <cfenv>

TEST(FloatingPointTrapsTest, OnlyTheChosenExceptionsTrapAndRoundingReturnsToNearest)
{
    std::fesetround(FE_UPWARD);
    for (uint32_t traps : {platform::kFpTrapOverflow | platform::kFpTrapDivideByZero,
                           platform::kFpTrapUnderflow | platform::kFpTrapInvalid, platform::kFpTrapInexact,
                           platform::kFpTrapAll, 0u}) {
        platform::SetFloatingPointTraps(traps);
        EXPECT_EQ(platform::GetFloatingPointTraps(), traps);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        // Leave the traps off before the next case computes anything.
        platform::SetFloatingPointTraps(0);
    }
    EXPECT_EQ(platform::GetFloatingPointTraps(), 0u);
}
