// The registered light factory.
#include "game_engine/render/LightFactory.h"

namespace {

LightFactory* g_factory = nullptr;

} // namespace

LightFactory* LightFactory::Get()
{
    return g_factory;
}

LightFactory* LightFactory::Install(LightFactory* factory)
{
    LightFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}
