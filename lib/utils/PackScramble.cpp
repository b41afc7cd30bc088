// Keystream scrambling for packs of format versions 0 and 1.
#include "utils/PackScramble.h"

namespace {
// The generator's constants; readers and writers of scrambled packs must agree on them.
constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kAddend = 1013904223u;
} // namespace

void PackScramble(void* bytes, size_t length, uint32_t seed)
{
    auto* data = static_cast<uint8_t*>(bytes);
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        state = state * kMultiplier + kAddend;
        data[i] ^= static_cast<uint8_t>(state >> 16);
    }
}
