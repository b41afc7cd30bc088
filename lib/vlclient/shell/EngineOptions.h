// The option store's engine: render layers, detail levels and the gamma fader of the running engine.
#pragma once

#include "vlclient/frontend/OptionsServices.h"

// Forwards to Engine3d::Get(); does nothing while there is no engine.
class EngineOptions final : public OptionsEngine {
public:
    void SetRenderLayerOn(uint32_t layer) override;
    void SetRenderLayerOff(uint32_t layer) override;
    bool IsRenderLayerOn(uint32_t layer) override;
    // 0 no shadows; the store's other level (2) allows projected shadows only.
    void SetShadowLevel(int32_t level) override;
    // 0 switches decals off.
    void SetDecalLevel(int32_t level) override;
    // The most effects of the three pool classes, in the store's order.
    void SetEffectBudgets(int32_t first, int32_t second, int32_t third) override;
    // The level no drawn mesh sequence goes below, and whether skinned meshes draw in full detail.
    void SetMeshDetail(int32_t level, bool highDetail) override;
    // The fader's brightness and contrast targets; the engine scales the contrast by 64.
    void SetGammaBrightness(float brightness) override;
    void SetGammaContrast(float contrast) override;
};
