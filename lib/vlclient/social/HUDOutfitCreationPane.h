// The outfit creation pane, as the HUD and the outfit manager reach it: the outfit's name, the countdown of
// the founding time and the founding's result.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDOutfitCreationPane : public HUDWindow {
public:
    virtual void SetOutfitName(const UIString& /*name*/) {}
    // Counts down from now plus the milliseconds.
    virtual void ShowRemainingTime(uint32_t /*milliseconds*/) {}
    // Ends the countdown with the success or failure text.
    virtual void ShowResult(bool /*success*/) {}
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
};
