// The character pane, as the HUD drives it each frame.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class GameObject;

class HUDCharacterPane : public HUDWindow {
public:
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
    // An implant slot's (0 to 2) timer progress, a fraction, of the avatar.
    virtual void SetImplantProgress(int32_t /*slot*/, float /*fraction*/, GameObject* /*avatar*/) {}
};
