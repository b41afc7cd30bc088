// The keystream scrambling of pack format versions 0 and 1.
#pragma once

#include <cstddef>
#include <cstdint>

// XORs each byte with bits 16 to 23 of a linear congruential state stepped once per byte from the seed.
// Applying it twice with the same seed restores the bytes.
void PackScramble(void* bytes, size_t length, uint32_t seed);
