// Floating-point traps through the C library's environment functions.
#include "platform/sys/FloatingPointTraps.h"

#include <cfenv>
#include <fenv.h>

namespace platform {

namespace {

// Translates between the kFpTrap bits and the C library's FE_ masks through one table. Both
// directions walk it, so a trap without a row could be neither set nor reported.
struct TrapBit {
    uint32_t trap;
    int except;
};

constexpr TrapBit kTrapBits[] = {
    {kFpTrapOverflow, FE_OVERFLOW},      {kFpTrapUnderflow, FE_UNDERFLOW}, {kFpTrapInvalid, FE_INVALID},
    {kFpTrapDivideByZero, FE_DIVBYZERO}, {kFpTrapInexact, FE_INEXACT},
};

} // namespace

void SetFloatingPointTraps(uint32_t traps)
{
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    int except = 0;
    // Traps 0x5 gives FE_OVERFLOW | FE_INVALID; bits that match no row are ignored.
    for (const TrapBit& bit : kTrapBits)
        if (traps & bit.trap)
            except |= bit.except;
    if (except)
        feenableexcept(except);
}

uint32_t GetFloatingPointTraps()
{
    const int enabled = fegetexcept();
    uint32_t traps = 0;
    for (const TrapBit& bit : kTrapBits)
        if (enabled & bit.except)
            traps |= bit.trap;
    return traps;
}

} // namespace platform
