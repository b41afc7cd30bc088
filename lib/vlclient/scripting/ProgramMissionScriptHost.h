// The running program's neighbours of the mission script engine: the game and UI controllers' player,
// objects, HUD and world, the sound service, the UI manager and the timer.
#pragma once

#include "vlclient/scripting/MissionScriptHost.h"

class ProgramMissionScriptHost final : public MissionScriptHost {
public:
    // The program's one host.
    static ProgramMissionScriptHost& Instance();

    GameObject* GetPlayerObject() override;
    ClientGameObject* GetPlayerClient() override;
    GameObjectManager* GetObjectManager() override;
    HUD* GetHud() override;
    Audio* GetAudio() override;
    UIManager* GetUIManager() override;
    uint32_t GetTimeMs() override;
    void SetClockDigits(int32_t first, int32_t second) override;
    // The map query's ground.
    float GroundHeightAt(const Vector3d& point) override;
    // The game and UI controllers', and the client zone data's.
    int32_t GetCurrentZoneId() override;
    bool IsMapLoadPending() override;
    RespawnChoices* GetRespawnChoices() override;
    bool IsMapViewShown() override;
    void ToggleMapView(bool force) override;
    void ShowPage(const char* name) override;
    SquadManager* GetSquadManager() override;
    ClientZoneDataManager* GetZoneData() override;
    // The UI controller's camera: any mode but first person.
    bool IsThirdPersonView() override;
    // The game's use target, and the UI controller's world connection.
    GameObject* GetInspectedObject() override;
    bool IsConnected() override;
    VlComm* GetComm() override;
};
