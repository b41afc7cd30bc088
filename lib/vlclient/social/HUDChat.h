// The chat window, as the HUD updates it, scrolls it and asks whether text is being typed.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class SetChatFilterMessage;

class HUDChat : public HUDWindow {
public:
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
    // The chat's text entry is open.
    virtual bool IsInTextEntry() const { return false; }
    // Scrolls the output area ("ScrollOutputChat" or "ScrollOutputStatus") by one visible height.
    virtual void ScrollOutput(const char* /*area*/, bool /*up*/) {}
    // The channel filter the server sent.
    virtual void ApplyChatSettings(SetChatFilterMessage& /*message*/) {}
};
