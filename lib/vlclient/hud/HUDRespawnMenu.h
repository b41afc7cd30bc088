// The respawn menu, as the HUD shows it with its countdown and ticks it.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDRespawnMenu : public HUDWindow {
public:
    // The countdown's whole span and what is left of it, in milliseconds.
    virtual void SetCountdown(int32_t /*totalMs*/, int32_t /*remainingMs*/) {}
    // Advances the countdown to the timer's milliseconds.
    virtual void Tick(uint32_t /*now*/) {}
};
