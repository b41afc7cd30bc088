// The soldier status window, as the HUD sets its three bars: 0 health, 1 armour, 2 stamina.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class HUDSoldierStatus : public HUDWindow {
public:
    // A bar's value and its maximum; the bar shows value / maximum and the text "value/maximum".
    virtual void SetValue(int32_t /*index*/, int32_t /*value*/) {}
    virtual void SetMaximum(int32_t /*index*/, int32_t /*maximum*/) {}
};
