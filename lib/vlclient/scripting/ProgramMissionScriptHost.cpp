// The program's mission script host.
#include "vlclient/scripting/ProgramMissionScriptHost.h"

#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIManager.h"
#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/VorlaneEngine.h"

ProgramMissionScriptHost& ProgramMissionScriptHost::Instance()
{
    static ProgramMissionScriptHost host;
    return host;
}

GameObject* ProgramMissionScriptHost::GetPlayerObject()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

ClientGameObject* ProgramMissionScriptHost::GetPlayerClient()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetPlayer() : nullptr;
}

GameObjectManager* ProgramMissionScriptHost::GetObjectManager()
{
    VorlaneGame* game = VorlaneGame::Get();
    if (game != nullptr && game->GetObjectManager() != nullptr)
        return game->GetObjectManager();
    return GameObjectManager::Instance();
}

HUD* ProgramMissionScriptHost::GetHud()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetHud() : nullptr;
}

Audio* ProgramMissionScriptHost::GetAudio()
{
    return Audio::Instance();
}

UIManager* ProgramMissionScriptHost::GetUIManager()
{
    return &UIManager::Instance();
}

uint32_t ProgramMissionScriptHost::GetTimeMs()
{
    return Timer::Instance()->GetMilliseconds();
}

void ProgramMissionScriptHost::SetClockDigits(int32_t first, int32_t second)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr)
        world->SetClockDigits(first, second);
}
