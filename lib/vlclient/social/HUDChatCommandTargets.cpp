// What the chat commands reach in the running program: the game controller and its player, the squad,
// outfit and friends managers, the command uplink, the engine's time of day and the local clock.
#include "vlclient/social/HUDChat.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/VorlaneFirstPerson.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/terminals/CommandUplink.h"

#include <ctime>

namespace {

// The overrides below look up their target afresh on each call and keep no pointer to it, so a
// game or HUD that comes or goes between two commands needs no notice here. The game is reached
// through the UI, and null comes back when either is absent; callers then do nothing or answer
// null or zero. The one member changed here is mStatisticsShown.
VorlaneGame* CommandGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

GameObject* HUDChat::GetPlayerObject()
{
    VorlaneGame* game = CommandGame();
    return game != nullptr ? game->GetPlayerObject() : nullptr;
}

SquadManager* HUDChat::GetSquadManager()
{
    return SquadManager::Instance();
}

OutfitManager* HUDChat::GetOutfitManager()
{
    return OutfitManager::Instance();
}

FriendsList* HUDChat::GetFriendsList()
{
    return FriendsList::Instance();
}

// The uplink comes as a reference, so there is no null case as with the game. A kind outside the
// four cases requests nothing.
void HUDChat::RequestUplink(int32_t kind)
{
    CommandUplink& uplink = CommandUplink::Instance();
    switch (kind) {
    case CommandUplink::kRevealFriendly:
        uplink.RequestFriendlyReveal();
        break;
    case CommandUplink::kRevealEnemy:
        uplink.RequestEnemyReveal();
        break;
    case CommandUplink::kJam:
        uplink.RequestJamming();
        break;
    case CommandUplink::kStrike:
        uplink.RequestStrike();
        break;
    default:
        break;
    }
}

void HUDChat::RunVoiceCommand(int32_t id, const std::vector<std::string>& words)
{
    if (VorlaneGame* game = CommandGame())
        game->OnVoiceCommand(id, words);
}

void HUDChat::DropPlayerCloak()
{
    if (VorlaneGame* game = CommandGame())
        game->DropCloak();
}

// The two halves are independent: without a player object, or with one that has no client object,
// the first-person view still plays the emote.
void HUDChat::PlayOwnEmote(int32_t emote)
{
    GameObject* player = GetPlayerObject();
    if (player != nullptr && player->mClientObject != nullptr)
        player->mClientObject->PlayEmote(emote);
    if (VorlaneFirstPerson* view = VorlaneFirstPerson::Get())
        view->PlayEmote(emote);
}

void HUDChat::ShowHelpTopic(const char* topic)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowHelpTopic(topic, true);
}

void HUDChat::ToggleStatistics()
{
    // The flag flips before the HUD is looked up, so a call without a HUD still counts: from
    // false, two such calls end at false again.
    mStatisticsShown = !mStatisticsShown;
    if (HUD* hud = GetHUD())
        hud->SetStatsVisible(mStatisticsShown);
}

float HUDChat::GetTimeOfDay()
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->GetTimeOfDay() : 0.0f;
}

void HUDChat::GetClockTime(uint32_t& hours, uint32_t& minutes, uint32_t& seconds)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct instead of the static buffer localtime shares. On
    // failure all three outputs become 0, which reads the same as midnight.
    if (localtime_r(&now, &local) == nullptr) {
        hours = minutes = seconds = 0;
        return;
    }
    hours = static_cast<uint32_t>(local.tm_hour);
    minutes = static_cast<uint32_t>(local.tm_min);
    seconds = static_cast<uint32_t>(local.tm_sec);
}

GameObject* HUDChat::GetTargetObject()
{
    VorlaneGame* game = CommandGame();
    // The game tracks a client object, so a second step takes its game object; a missing game or
    // target gives null.
    ClientGameObject* target = game != nullptr ? game->GetTrackedTarget() : nullptr;
    return target != nullptr ? target->GetGameObject() : nullptr;
}

void HUDChat::GetIncentives(int32_t empire, float& experience, float& hitPoints)
{
    // Zeroed first so both outputs are defined even without a game.
    experience = hitPoints = 0.0f;
    if (VorlaneGame* game = CommandGame()) {
        const VorlaneGame::EmpireIncentives incentives = game->GetEmpireIncentives(empire);
        experience = incentives.experience;
        hitPoints = incentives.hitPoints;
    }
}

void HUDChat::GetObjectsOfType(int32_t type, std::vector<GameObject*>& objects)
{
    // Emptied before the manager check, so a reused vector holds no stale pointers when there is
    // no manager.
    objects.clear();
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->GetObjectsOfType(static_cast<GameObjectTypeId>(type), objects);
}
