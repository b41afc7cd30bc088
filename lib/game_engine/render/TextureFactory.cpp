// The registered texture factory.
#include "game_engine/render/TextureFactory.h"

namespace {

TextureFactory* g_instance = nullptr;

} // namespace

TextureFactory* TextureFactory::Get()
{
    return g_instance;
}

TextureFactory* TextureFactory::Install(TextureFactory* instance)
{
    TextureFactory* previous = g_instance;
    g_instance = instance;
    return previous;
}
