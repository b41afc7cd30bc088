// Which floating-point exceptions stop the program with a trap, and the rounding mode they run under.
#pragma once

#include <cstdint>

namespace platform {

// Exceptions that can be made to trap.
constexpr uint32_t kFpTrapOverflow = 0x1;
constexpr uint32_t kFpTrapUnderflow = 0x2;
constexpr uint32_t kFpTrapInvalid = 0x4;
constexpr uint32_t kFpTrapDivideByZero = 0x8;
constexpr uint32_t kFpTrapInexact = 0x10;
constexpr uint32_t kFpTrapAll = 0x1F;

// Masks every exception, rounds to nearest, then unmasks the exceptions in `traps`: from then on such an
// operation raises SIGFPE. Flags already raised are cleared first, so that no earlier operation traps late.
void SetFloatingPointTraps(uint32_t traps);

// The exceptions that currently trap, as kFpTrap bits.
uint32_t GetFloatingPointTraps();

} // namespace platform
