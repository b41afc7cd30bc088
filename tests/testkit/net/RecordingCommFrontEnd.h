// A front end that writes down, in order, every step the network clients show: the trace that login and
// world-transfer tests compare.
#pragma once

#include "vlclient/comm/CommFrontEnd.h"

#include <string>
#include <vector>

namespace testkit {

// Turns the network clients' callbacks into lines of text in steps, so that a test can compare a
// whole run with an expected list. A line starts with the callback's own name, with its arguments
// after it. Nothing goes back to the caller, and steps keeps growing until its owner clears it.
class RecordingCommFrontEnd final : public CommFrontEnd {
public:
    void OnLoginConnected() override { steps.push_back("OnLoginConnected"); }
    void ShowSelectServer() override { steps.push_back("ShowSelectServer"); }
    void OnLoginConnectFailed() override { steps.push_back("OnLoginConnectFailed"); }
    void ShowConnectProgress(int32_t attempts) override
    {
        steps.push_back("ShowConnectProgress " + std::to_string(attempts));
    }
    void ShowLoginError(std::string_view key) override
    {
        steps.push_back("ShowLoginError " + std::string(key));
    }
    void OnLoginDisconnected(bool quitting) override
    {
        // The explicit std::string makes + join text; a literal and a char pointer cannot be
        // added.
        steps.push_back(std::string("OnLoginDisconnected ") + (quitting ? "quitting" : "shown"));
    }
    void ShowSelectServerError(std::string_view key) override
    {
        steps.push_back("ShowSelectServerError " + std::string(key));
    }
    void OnWorldConnecting() override { steps.push_back("OnWorldConnecting"); }
    void OnWorldDisconnected(bool expected) override
    {
        steps.push_back(std::string("OnWorldDisconnected ") + (expected ? "expected" : "lost"));
    }
    void ShowDialog(std::string_view key, const char* okScript) override
    {
        // A null okScript is written as empty text, because a null pointer must not be appended to
        // a string; null and "" therefore give the same line.
        steps.push_back("ShowDialog " + std::string(key) + " ok=" + (okScript ? okScript : ""));
    }
    void ShowSelectEmpire() override { steps.push_back("ShowSelectEmpire"); }
    void ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId) override
    {
        // Arguments 7, 2 and 30 give "ShowCharacterManagement 7 2 30".
        steps.push_back("ShowCharacterManagement " + std::to_string(characterId) + " " +
                        std::to_string(guid) + " " + std::to_string(zoneId));
    }

    std::vector<std::string> steps;
};

} // namespace testkit
