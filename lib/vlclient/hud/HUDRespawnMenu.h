// The respawn menu: the release countdown after death, with the Release button.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class UIButton;
class UIProgressbar;

// The HUD writes the countdown and shows the window when the player's soldier is dead, then ticks it while
// it shows; the countdown runs from the second tick after it was shown.
class HUDRespawnMenu : public HUDWindow {
public:
    HUDRespawnMenu() = default;
    ~HUDRespawnMenu() override;

    bool Attach(UIPage* page) override;
    void Detach() override;
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    // The countdown's whole span (at least 1) and what is left of it (kept within the span), in milliseconds.
    virtual void SetCountdown(int32_t totalMs, int32_t remainingMs);
    // Advances the countdown to the timer's milliseconds.
    virtual void Tick(uint32_t now);

    int32_t GetRemaining() const { return mRemaining; }
    int32_t GetTotal() const { return mTotal; }

private:
    UIProgressbar* mReleaseProgress = nullptr;
    UIButton* mReleaseButton = nullptr;
    uint32_t mLastTick = 0;
    int32_t mRemaining = 0;
    // Never 0: it divides.
    int32_t mTotal = 1;
};
