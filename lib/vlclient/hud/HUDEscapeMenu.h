// The escape menu, as the HUD closes its message before a map load.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class HUDEscapeMenu : public HUDWindow {
public:
    // Closes the menu's message dialog when one is open.
    virtual void CloseMessage() {}
    // Closes the message dialog shown last and shows the text in a new OK dialog.
    virtual void ShowMessage(const UIString& /*text*/) {}
};
