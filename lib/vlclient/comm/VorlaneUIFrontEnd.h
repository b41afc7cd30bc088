// The front end of the network clients in the running program: the UI controller, when there is one.
#pragma once

#include "vlclient/comm/CommFrontEnd.h"

// Forwards every step to the UI controller's operation of the same name; without a controller the step is
// skipped.
class VorlaneUIFrontEnd final : public CommFrontEnd {
public:
    static VorlaneUIFrontEnd& Instance();

    void OnLoginConnected() override;
    void ShowSelectServer() override;
    void OnLoginConnectFailed() override;
    void ShowConnectProgress(int32_t attempts) override;
    void ShowLoginError(std::string_view key) override;
    void OnLoginDisconnected(bool quitting) override;
    void ShowSelectServerError(std::string_view key) override;
    void OnWorldConnecting() override;
    void OnWorldDisconnected(bool expected) override;
    void ShowDialog(std::string_view key, const char* okScript) override;
    void ShowSelectEmpire() override;
    void ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId) override;
};
