// What the network clients show through the UI controller: login progress and outcomes, the world list's
// errors and the character pages that world messages open.
#pragma once

#include <cstdint>
#include <string_view>

// The UI controller implements these under the same names; texts are string-table keys ("@...").
class CommFrontEnd {
public:
    virtual ~CommFrontEnd() = default;

    // The login connection opened.
    virtual void OnLoginConnected() = 0;
    // The login was accepted: the progress bar goes and the server selection page comes.
    virtual void ShowSelectServer() = 0;
    // No login server could be reached: the progress bar goes and "@loginconnectionfailed" shows.
    virtual void OnLoginConnectFailed() = 0;
    // Connect attempt n after the first: "@Connecting" followed by n dots.
    virtual void ShowConnectProgress(int32_t attempts) = 0;
    // The key in the login page's message dialog.
    virtual void ShowLoginError(std::string_view key) = 0;
    // The login connection closed: with quitting set the client quits, else "@LoginDisconnected" shows.
    virtual void OnLoginDisconnected(bool quitting) = 0;
    // The key in a dialog on the server selection page (a failed transfer to a world).
    virtual void ShowSelectServerError(std::string_view key) = 0;
    // The world connection opened: the login and character pages start afresh.
    virtual void OnWorldConnecting() = 0;
    // The world connection closed; unless expected (the player asked), "@WorldConnectionLost" shows.
    virtual void OnWorldDisconnected(bool expected) = 0;
    // The front end's message dialog with the key's text; its OK button runs the console lines okScript.
    virtual void ShowDialog(std::string_view key, const char* okScript) = 0;
    // The world server has no character for the account.
    virtual void ShowSelectEmpire() = 0;
    // One character of the world server's list.
    virtual void ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId) = 0;
};
