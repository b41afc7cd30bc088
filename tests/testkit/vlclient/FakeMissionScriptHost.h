// A mission script host whose answers the test sets: the player, the object manager, the HUD, the sound
// service, the UI manager, the clock and a flat ground; the world's clock digits and the ground probes are
// recorded.
#pragma once

#include "vlclient/scripting/MissionScriptHost.h"

#include <cstdint>
#include <string>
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
    float GroundHeightAt(const Vector3d& point) override
    {
        groundProbes.push_back(point);
        return ground;
    }

    GameObject* player = nullptr;
    ClientGameObject* playerClient = nullptr;
    GameObjectManager* objects = nullptr;
    HUD* hud = nullptr;
    Audio* audio = nullptr;
    UIManager* uiManager = nullptr;
    uint32_t timeMs = 0;
    std::vector<std::pair<int32_t, int32_t>> clockDigits;
    float ground = 0.0f;
    std::vector<Vector3d> groundProbes;
    // The session, UI and social parts.
    int32_t GetCurrentZoneId() override { return zoneId; }
    bool IsMapLoadPending() override { return mapLoadPending; }
    RespawnChoices* GetRespawnChoices() override { return respawnChoices; }
    bool IsMapViewShown() override { return mapViewShown; }
    void ToggleMapView(bool force) override
    {
        mapViewShown = !mapViewShown;
        mapViewToggles.push_back(force);
    }
    void ShowPage(const char* name) override { pagesShown.emplace_back(name); }
    SquadManager* GetSquadManager() override { return squads; }
    ClientZoneDataManager* GetZoneData() override { return zoneData; }
    int32_t zoneId = 0;
    bool mapLoadPending = false;
    RespawnChoices* respawnChoices = nullptr;
    bool mapViewShown = false;
    std::vector<bool> mapViewToggles;
    std::vector<std::string> pagesShown;
    SquadManager* squads = nullptr;
    ClientZoneDataManager* zoneData = nullptr;
    // The view, the inspected object and the world connection.
    bool IsThirdPersonView() override { return thirdPerson; }
    bool thirdPerson = false;
    GameObject* GetInspectedObject() override { return inspected; }
    bool IsConnected() override { return connected; }
    VlComm* GetComm() override { return comm; }
    GameObject* inspected = nullptr;
    bool connected = false;
    VlComm* comm = nullptr;
};

} // namespace testkit
