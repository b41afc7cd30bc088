// The process-wide 15-bit linear congruential generator.
#include "platform/sys/Rand.h"

namespace platform {

namespace {
uint32_t g_randState = 1;
}

int Rand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}

void SRand(uint32_t seed)
{
    g_randState = seed;
}

} // namespace platform
