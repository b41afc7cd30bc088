// The shortcut page of the active items bar, as the HUD refreshes it.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDShortcutPage : public HUDWindow {
public:
    // The key names shown over the shortcut slots, after the key map changed.
    virtual void RefreshKeyLabels() {}
};
