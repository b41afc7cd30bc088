// The process-wide random number generator (the classic 15-bit linear congruential sequence) and the
// operating system's random source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Largest value Rand() returns.
constexpr int kRandMax = 0x7FFF;

// Next number of the process-wide sequence, 0..kRandMax:
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF. The state starts at 1.
int Rand();

// Restarts the process-wide sequence from the given seed.
void SRand(uint32_t seed);

// One step of the same generator on a caller's own state, for sequences that must not disturb the
// process-wide one (and vice versa): advances the state and returns the new 0..kRandMax output.
inline int NextRand(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// Fills out with bytes from the operating system's random source, for values no one may predict; the sequence
// above is not touched. False when the source cannot be read.
bool SystemRandomBytes(void* out, size_t length);

} // namespace platform
