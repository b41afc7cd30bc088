// The registered shadow manager.
#include "game_engine/effects/ShadowFactory.h"

namespace {

ShadowFactory* g_factory = nullptr;

} // namespace

ShadowFactory* ShadowFactory::Get()
{
    return g_factory;
}

ShadowFactory* ShadowFactory::Install(ShadowFactory* factory)
{
    ShadowFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}
