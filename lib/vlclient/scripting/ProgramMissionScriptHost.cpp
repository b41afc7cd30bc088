// The program's mission script host.
#include "vlclient/scripting/ProgramMissionScriptHost.h"

#include "game_objects/model/GameObjectManager.h"
#include "ui/core/UIManager.h"
#include "utils/Timer.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/MapQuery.h"
#include "vlengine/VorlaneEngine.h"

// Gives the mission script engine its view of the running program by forwarding each question to
// the game controller, the UI controller or a service. The controllers are looked up afresh on
// every call and not cached, so the host may be used before they exist or after they are gone. In
// that case pointer getters that depend on a controller give null, yes-or-no questions give false
// and actions do nothing. The host itself holds no state.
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

// Prefers the game's own manager and falls back to the global one, so scripts can still reach
// objects when there is no game or it has no manager yet.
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
    // The clock belongs to the world, reached through the UI; both links may be missing, and then
    // the digits are dropped.
    VorlaneUI* ui = VorlaneUI::Get();
    if (VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr)
        world->SetClockDigits(first, second);
}

float ProgramMissionScriptHost::GroundHeightAt(const Vector3d& point)
{
    // The angles are required by the call but not used here.
    int32_t angles[3] = {0, 0, 0};
    return MapQuery::Instance().HeightAt(point, angles);
}

int32_t ProgramMissionScriptHost::GetCurrentZoneId()
{
    VorlaneGame* game = VorlaneGame::Get();
    // Without a game the zone reads as 0, so a wait for any other zone id keeps waiting.
    return game != nullptr ? game->GetZoneId() : 0;
}

bool ProgramMissionScriptHost::IsMapLoadPending()
{
    VorlaneGame* game = VorlaneGame::Get();
    // No game counts as no load pending, so this alone does not prove that a map is ready.
    return game != nullptr && game->IsMapLoadPending();
}

RespawnChoices* ProgramMissionScriptHost::GetRespawnChoices()
{
    VorlaneGame* game = VorlaneGame::Get();
    // Points into the game controller's own choices: writes through it change the game directly,
    // and it must not be kept beyond the game's life.
    return game != nullptr ? &game->GetRespawnChoices() : nullptr;
}

bool ProgramMissionScriptHost::IsMapViewShown()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsMapViewShown();
}

void ProgramMissionScriptHost::ToggleMapView(bool force)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ToggleMapView(force);
}

void ProgramMissionScriptHost::ShowPage(const char* name)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->FindPopup(name);
}

SquadManager* ProgramMissionScriptHost::GetSquadManager()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr ? game->GetSquadManager() : nullptr;
}

ClientZoneDataManager* ProgramMissionScriptHost::GetZoneData()
{
    return ClientZoneDataManager::Instance();
}

bool ProgramMissionScriptHost::IsThirdPersonView()
{
    VorlaneUI* ui = VorlaneUI::Get();
    CameraManager* camera = ui != nullptr ? ui->GetCameraManager() : nullptr;
    // A missing UI or camera manager answers false, the same as first person.
    return camera != nullptr && camera->GetMode() != CameraManager::kFirstPerson;
}

GameObject* ProgramMissionScriptHost::GetInspectedObject()
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
    // The use target is a client object; the script gets the game object behind it, which may be
    // null even when a target exists.
    return target != nullptr ? target->GetGameObject() : nullptr;
}

bool ProgramMissionScriptHost::IsConnected()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr && ui->IsConnected();
}

VlComm* ProgramMissionScriptHost::GetComm()
{
    VorlaneUI* ui = VorlaneUI::Get();
    // Can be non-null while IsConnected is false, so callers that send should ask both.
    return ui != nullptr ? ui->GetVlComm() : nullptr;
}
