// The registered material factory and the factory the engine starts with.
#include "game_engine/render/MaterialFactory.h"

#include "game_engine/core/MyMem.h"

namespace {

MaterialFactory* g_factory = nullptr;

// The factory the engine runs with until materials are built: it holds no materials and caches nothing of
// the device.
class EmptyMaterialFactory final : public MaterialFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Materialfactory;

    Material* GetMaterial(InternedName) override { return nullptr; }
    void InvalidateDeviceCache() override {}
    void ResetDeviceCache() override {}
    void PrepareResources() override {}
    void ReselectVariants() override {}
};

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

MaterialFactory* MaterialFactory::Create()
{
    MyMem* memory = MyMem::Get();
    MaterialFactory* factory = memory ? memory->New<EmptyMaterialFactory>() : nullptr;
    if (factory)
        Install(factory);
    return factory;
}
