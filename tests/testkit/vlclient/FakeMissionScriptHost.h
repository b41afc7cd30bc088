// A mission script host whose answers the test sets: the player, the object manager, the HUD, the sound
// service, the UI manager and the clock; the world's clock digits are recorded.
#pragma once

#include "vlclient/scripting/MissionScriptHost.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testkit {

class FakeMissionScriptHost : public MissionScriptHost {
public:
    GameObject* GetPlayerObject() override { return player; }
    ClientGameObject* GetPlayerClient() override { return playerClient; }
    GameObjectManager* GetObjectManager() override { return objects; }
    HUD* GetHud() override { return hud; }
    Audio* GetAudio() override { return audio; }
    UIManager* GetUIManager() override { return uiManager; }
    uint32_t GetTimeMs() override { return timeMs; }
    void SetClockDigits(int32_t first, int32_t second) override { clockDigits.emplace_back(first, second); }

    GameObject* player = nullptr;
    ClientGameObject* playerClient = nullptr;
    GameObjectManager* objects = nullptr;
    HUD* hud = nullptr;
    Audio* audio = nullptr;
    UIManager* uiManager = nullptr;
    uint32_t timeMs = 0;
    std::vector<std::pair<int32_t, int32_t>> clockDigits;
};

} // namespace testkit
