// The registered material factory.
#include "game_engine/render/MaterialFactory.h"

namespace {

MaterialFactory* g_factory = nullptr;

} // namespace

MaterialFactory* MaterialFactory::Get()
{
    return g_factory;
}

MaterialFactory* MaterialFactory::Install(MaterialFactory* factory)
{
    MaterialFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}
