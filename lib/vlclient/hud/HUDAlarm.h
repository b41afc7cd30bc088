// The alarm window, as the HUD ticks it while it shows.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDAlarm : public HUDWindow {
public:
    // The timer's milliseconds.
    virtual void Tick(uint32_t /*now*/) {}
};
