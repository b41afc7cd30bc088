// The uniform generator's process-wide state.
#include "utils/RandomFloat01.h"

#include "platform/sys/Rand.h"

#include <cstdint>

namespace {
// Keeps one generator state that both draw functions advance, so raw and scaled draws consume a
// single shared sequence.
uint32_t g_uniformState = 0;
}

int NextUniformOutput()
{
    return platform::NextRand(g_uniformState);
}

float RandomFloat01()
{
    return static_cast<float>(NextUniformOutput()) * (1.0f / 32767.0f);
}

void ResetRandom()
{
    g_uniformState = 0;
}
