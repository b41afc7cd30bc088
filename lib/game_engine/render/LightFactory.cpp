// The registered light factory and the factory the engine starts with.
#include "game_engine/render/LightFactory.h"

#include "game_engine/core/MyMem.h"

namespace {

LightFactory* g_factory = nullptr;

// The factory the engine runs with until lights are built: it knows no lights and makes none.
class EmptyLightFactory final : public LightFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Lightfactory;

    Light* GetLight(InternedName, bool) override { return nullptr; }
};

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

LightFactory* LightFactory::Create()
{
    MyMem* memory = MyMem::Get();
    LightFactory* factory = memory ? memory->New<EmptyLightFactory>() : nullptr;
    if (factory)
        Install(factory);
    return factory;
}
