// The option store's engine over the running engine.
#include "vlclient/shell/EngineOptions.h"

#include "game_engine/core/Engine3d.h"

// Passes each option straight to the running engine, translating only names and argument types.
// The engine is looked up anew on every call and no pointer is kept, so the object can outlive an
// engine or exist before one. A setting made while there is no engine is not remembered here and
// has to be sent again once one runs.
void EngineOptions::SetRenderLayerOn(uint32_t layer)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetRenderLayerOn(layer);
}

void EngineOptions::SetRenderLayerOff(uint32_t layer)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetRenderLayerOff(layer);
}

bool EngineOptions::IsRenderLayerOn(uint32_t layer)
{
    Engine3d* engine = Engine3d::Get();
    // Without an engine each layer reads as off.
    return engine && engine->IsRenderLayerOn(layer);
}

void EngineOptions::SetShadowLevel(int32_t level)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetShadowMode(level);
}

void EngineOptions::SetDecalLevel(int32_t level)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetDecalDetail(level);
}

void EngineOptions::SetEffectBudgets(int32_t first, int32_t second, int32_t third)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetEffectDetail(first, second, third);
}

void EngineOptions::SetMeshDetail(int32_t level, bool highDetail)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetMeshSequenceDetail(level, highDetail ? 1 : 0);
}

void EngineOptions::SetGammaBrightness(float brightness)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetGamma(brightness);
}

void EngineOptions::SetGammaContrast(float contrast)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->SetGammaOffset(contrast);
}
