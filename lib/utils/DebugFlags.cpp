// The debug switch word, all switches off at start-up.
#include "utils/DebugFlags.h"

namespace {

uint32_t g_word = 0;

} // namespace

uint32_t DebugFlags::Get()
{
    return g_word;
}

void DebugFlags::Set(uint32_t word)
{
    g_word = word;
}
