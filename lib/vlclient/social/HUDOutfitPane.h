// The outfit pane, as the HUD asks it for a new outfit's name.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDOutfitPane : public HUDWindow {
public:
    // Asks the player for the name of the outfit to found.
    virtual void PromptCreateOutfit() {}
};
