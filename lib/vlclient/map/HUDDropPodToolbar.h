// The overhead map's drop-pod launch bar: its launch button, enabled once a drop point is chosen, and a
// light that blinks while a launch is possible.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDOverheadMap;
class UIButton;
class UIImage;

class HUDDropPodToolbar final : public HUDWindow {
public:
    // Each way of the blink, in milliseconds.
    static constexpr uint32_t kBlinkMs = 350;

    explicit HUDDropPodToolbar(HUDOverheadMap* owner);
    ~HUDDropPodToolbar() override;
    bool Attach(UIPage* page) override;
    void Detach() override;
    void Refresh();
    void Update(uint32_t now);
    // The launch button asks the game controller to launch at the map's selection.
    void OnButtonPressed(UIWidget* widget) override;

private:
    void Forget();

    HUDOverheadMap* mOwner;
    UIButton* mLaunchButton = nullptr;
    UIImage* mFlash = nullptr;
    uint32_t mLastUpdate = 0;
    uint32_t mLastBlink = 0;
};
