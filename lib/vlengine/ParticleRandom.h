// The random sequence every particle system draws from: one shared state, seeded once from the process's
// rand() sequence, stepped with its own 64-bit linear congruence.
#pragma once

#include <cstdint>

class ParticleRandom {
public:
    // The next number in [0, 1): X = state x 1103515245 + 12345 in 64 bits, state = X mod 2^32, and the
    // result is (X >> 16) mod 2^32 over 2^32. The first draw takes the state from platform::Rand().
    static float Next();
    // a when both bounds are equal, else a + u x |b - a| with u the next number.
    static float Range(float a, float b);
    // The next draw takes its state from platform::Rand() again (as at start).
    static void Reseed();
};
