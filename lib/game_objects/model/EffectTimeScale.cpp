// The installed time-scale source.
#include "game_objects/model/EffectTimeScale.h"

namespace {

// Holds the one process-wide pointer to the time-scale source; it isn't owned, and null means a
// scale of 1.
EffectTimeScale* g_source = nullptr;

} // namespace

EffectTimeScale* EffectTimeScale::Get()
{
    return g_source;
}

void EffectTimeScale::Set(EffectTimeScale* source)
{
    g_source = source;
}

float EffectTimeScale::Current()
{
    return g_source != nullptr ? g_source->GetEffectTimeScale() : 1.0f;
}
