// The context help popup, as the HUD shows and closes it.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDExclamation : public HUDWindow {
public:
    // Hides the popup; with credit the help shown counts as seen.
    virtual void Close(bool /*credit*/) { Hide(); }
    // How long the popup stays once shown.
    void SetHoldMs(int32_t holdMs) { mHoldMs = holdMs; }
    int32_t GetHoldMs() const { return mHoldMs; }

protected:
    int32_t mHoldMs = 0;
};
