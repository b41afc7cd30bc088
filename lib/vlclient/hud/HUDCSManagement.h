// The HUD's customer-service window, as the world-server client hands it appeal messages.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

class CSAssistMessage;

class HUDCSManagement : public HUDWindow {
public:
    // A customer-service message from the server (type 174).
    virtual void HandleAppealMessage(CSAssistMessage& message) = 0;
    // The customer-service category tree as the server sent it (markup text); empty until it arrived, the
    // first call asking the server for it.
    virtual UIString GetCategoryText() { return UIString(); }
};
