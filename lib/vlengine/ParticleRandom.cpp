// The particle systems' shared random sequence.
#include "vlengine/ParticleRandom.h"

#include "platform/sys/Rand.h"

#include <cmath>

namespace {
// Steps one state shared by the whole process, so each draw shifts the numbers that later callers
// get.
uint32_t g_state = 0;
bool g_seeded = false;
} // namespace

float ParticleRandom::Next()
{
    if (!g_seeded) {
        g_state = static_cast<uint32_t>(platform::Rand());
        g_seeded = true;
    }
    // Bits 16 to 47 of x become the result, which is why 32 bits would not do.
    const uint64_t x = uint64_t(g_state) * 1103515245ull + 12345ull;
    g_state = static_cast<uint32_t>(x);
    return static_cast<float>(double(static_cast<uint32_t>(x >> 16)) / 4294967296.0);
}

float ParticleRandom::Range(float a, float b)
{
    if (a == b)
        return a;
    return a + Next() * std::fabs(b - a);
}

void ParticleRandom::Reseed()
{
    g_seeded = false;
}
