// The definitions' engine calls, forwarded to the engine's factories, and the services in use.
#include "game_objects/definitions/EngineDefinitionServices.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/MaterialFactory.h"

namespace {

// Chooses which services answer the definitions' engine calls and forwards the default ones to the
// engine's singletons. Get checks the installed pointer on every call, so Set takes effect at the
// next one. The pointer is not owned and is not deleted here.
DefinitionEngineServices* g_installed = nullptr;

} // namespace

DefinitionEngineServices& DefinitionEngineServices::Get()
{
    static EngineDefinitionServices engine;
    return g_installed != nullptr ? *g_installed : engine;
}

void DefinitionEngineServices::Set(DefinitionEngineServices* services)
{
    g_installed = services;
}

int32_t EngineDefinitionServices::GetBoneIndex(EngineHandle* meshSequence, InternedName bone)
{
    // Asked for on each call, so an engine that starts or stops later is noticed. The 0 is what
    // ResolveFireModeBones takes as a missing bone.
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetBoneIndex(meshSequence, bone) : 0;
}

void EngineDefinitionServices::TerminateEffect(const EffectHandle& effect)
{
    // An empty handle is dropped before it reaches the engine.
    if (Engine3d* engine = Engine3d::Get(); engine != nullptr && effect)
        engine->TerminateEffect(effect);
}

Material* EngineDefinitionServices::FindMaterial(InternedName name)
{
    MaterialFactory* materials = MaterialFactory::Get();
    return materials != nullptr ? materials->GetMaterial(name) : nullptr;
}
