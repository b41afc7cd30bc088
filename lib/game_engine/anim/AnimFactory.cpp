// The registered texture-animation factory.
#include "game_engine/anim/AnimFactory.h"

namespace {

AnimFactory* g_factory = nullptr;

} // namespace

AnimFactory* AnimFactory::Get()
{
    return g_factory;
}

AnimFactory* AnimFactory::Install(AnimFactory* factory)
{
    AnimFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}
