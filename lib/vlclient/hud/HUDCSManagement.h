// The HUD's customer-service window, as the world-server client hands it appeal messages.
#pragma once

class CSAssistMessage;

class HUDCSManagement {
public:
    virtual ~HUDCSManagement() = default;
    // A customer-service message from the server (type 174).
    virtual void HandleAppealMessage(CSAssistMessage& message) = 0;
};
