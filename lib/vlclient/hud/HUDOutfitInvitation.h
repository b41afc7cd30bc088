// The outfit invitation window, as the HUD shows it with the inviting player's name.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

class HUDOutfitInvitation : public HUDWindow {
public:
    // The invitation's text from the player's name.
    virtual void SetInvitation(const UIString& /*playerName*/) {}
};
