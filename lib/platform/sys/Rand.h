// The process-wide random number generator: the classic 15-bit linear congruential sequence.
#pragma once

#include <cstdint>

namespace platform {

// Largest value Rand() returns.
constexpr int kRandMax = 0x7FFF;

// Next number of the process-wide sequence, 0..kRandMax:
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF. The state starts at 1.
int Rand();

// Restarts the process-wide sequence from the given seed.
void SRand(uint32_t seed);

} // namespace platform
