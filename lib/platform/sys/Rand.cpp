// The process-wide 15-bit linear congruential generator.
#include "platform/sys/Rand.h"

namespace platform {

namespace {
uint32_t g_randState = 1;
}

int Rand()
{
    return NextRand(g_randState);
}

void SRand(uint32_t seed)
{
    g_randState = seed;
}

} // namespace platform
