// A HUD controller without a page: what the UI controller asks of it does nothing.
#pragma once

#include "vlclient/hud/HUD.h"

#include <string>
#include <vector>

namespace testkit {

// Derive from it and override the readouts and windows a test or benchmark watches.
class StubHUD : public HUD {
public:
    void Attach(UIPage*) override {}
    void Detach() override {}
    void Update(uint32_t) override {}
    void SetFrameRate(float) override {}
    void SetFieldOfView(float) override {}
    void DrawIndicators(ClientGameObject*, bool) override {}
    void RefreshMouseInput(bool) override {}
    void ShowMouseCursor() override {}
    void UpdateArea() override {}
    void OnActionResult(bool, int32_t) override {}
    int32_t TranslateKey(int32_t key) override { return key; }
};

// A stub that writes down the texts the HUD was asked to show: the timed messages in the middle of the screen
// and the lines printed to the chat, each narrowed (a missing string table leaves the key in brackets).
class RecordingStubHUD : public StubHUD {
public:
    void ShowTimedMessage(const UIString& text, float, uint32_t) override { shown.push_back(Narrow(text)); }
    void PrintToChat(const UIString& text) override { chat.push_back(Narrow(text)); }
    using HUD::PrintToChat;
    void Clear()
    {
        shown.clear();
        chat.clear();
    }
    static std::string Narrow(const UIString& text)
    {
        std::string out;
        for (char16_t unit : text)
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        return out;
    }

    std::vector<std::string> shown;
    std::vector<std::string> chat;
};

} // namespace testkit
