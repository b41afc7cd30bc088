// The character pane, as the HUD drives it each frame.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDCharacterPane : public HUDWindow {
public:
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
};
