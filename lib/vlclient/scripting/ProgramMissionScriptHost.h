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
};
