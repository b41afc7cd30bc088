// The world list page's controller, as the UI controller's connection callbacks reach it.
#pragma once

#include "vlclient/frontend/PageHandler.h"

#include <string_view>

class LoginComm;

// Attached to the page "selectserver".
class SelectServerUI : public PageHandler {
public:
    // The login-server client whose world list the page shows (lent by the login page).
    virtual void SetLoginComm(LoginComm* comm) = 0;
    // Asks for the transfer to the named world at once, without showing the list.
    virtual void ConnectToWorld(std::string_view worldName) = 0;
};
