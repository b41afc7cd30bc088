// The login page's controller, as the UI controller's connection callbacks reach it.
#pragma once

#include "vlclient/frontend/PageHandler.h"

#include <string_view>

class LoginComm;

// Attached to the page "login"; it owns the login-server client and lends it to the world list page.
class LoginUI : public PageHandler {
public:
    // The login connection opened: the page shows that the account is being checked.
    virtual void ShowAuthenticating() = 0;
    // The world list arrived: the page shows the transfer under way.
    virtual void ShowTransferring() = 0;
    // Shows a string-table key ("@loginconnectionfailed") in the page's message dialog.
    virtual void ShowError(std::string_view key) = 0;
    // The world connection is being made: the login connection is closed.
    virtual void CloseLoginConnection() = 0;
    // Hides the progress while a character named on the command line enters the world.
    virtual void ShowEnteringWorld() = 0;
    // Back on the login page: logs in again with the same name and password or token.
    virtual void RequestConnect() = 0;
    // The map has loaded: the page fades out.
    virtual void BeginFadeOut() = 0;
    // The login-server client, null before the first connect.
    virtual LoginComm* GetLoginComm() = 0;
};
