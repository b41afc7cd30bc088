// A HUD controller without a page: what the UI controller asks of it does nothing.
#pragma once

#include "vlclient/hud/HUD.h"

namespace testkit {

// Derive from it and override the readouts and windows a test or benchmark watches.
class StubHUD : public HUD {
public:
    void Attach(UIPage*) override {}
    void Detach() override {}
    void Update(uint32_t) override {}
    void SetFrameRate(float) override {}
    void SetFieldOfView(float) override {}
    void SetHeading(int32_t, int32_t) override {}
    void SetCrosshairOffset(int32_t, int32_t) override {}
    void DrawIndicators(ClientGameObject*, bool) override {}
    void RefreshMouseInput(bool) override {}
    void ShowMouseCursor() override {}
    void UpdateArea() override {}
    void OnActionResult(bool, int32_t) override {}
    int32_t TranslateKey(int32_t key) override { return key; }
};

} // namespace testkit
