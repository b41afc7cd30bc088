// The registered shadow manager, its list replay and the manager the engine starts with.
#include "game_engine/effects/ShadowFactory.h"

#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"

namespace {

ShadowFactory* g_factory = nullptr;

// The manager the engine runs with until projected shadows are built: it registers no keywords and queues no
// shadows.
class EmptyShadowFactory final : public ShadowFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Shadowfactory;

    bool Execute(int, int, const char* const*) override { return false; }
    void OnEndScene() override {}
};

} // namespace

bool ShadowFactory::LoadList()
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    return parser && parser->ExecuteFileAs(this, kListName);
}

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

ShadowFactory* ShadowFactory::Create()
{
    MyMem* memory = MyMem::Get();
    ShadowFactory* factory = memory ? memory->New<EmptyShadowFactory>() : nullptr;
    if (factory)
        Install(factory);
    return factory;
}
