// The voice invitation window, as the HUD shows it with its text.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

class HUDVoiceInvitation : public HUDWindow {
public:
    // The text the window shows.
    virtual void SetText(const UIString& /*text*/) {}
};
