// The voice-macro window, as the HUD hands it the chat messages that may name a voice macro.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

class ChatMessage;

class HUDVoiceMacro : public HUDWindow {
public:
    // Plays the voice macro the message names, if any.
    virtual void HandleChatMessage(ChatMessage& /*message*/, const UIString& /*sender*/) {}
};
