// The HUD's customer-service window, as the world-server client hands it appeal messages.
#pragma once

#include "vlclient/hud/HUDWindow.h"

class CSAssistMessage;

class HUDCSManagement : public HUDWindow {
public:
    // A customer-service message from the server (type 174).
    virtual void HandleAppealMessage(CSAssistMessage& message) = 0;
};
