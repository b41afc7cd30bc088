// The program's squad manager host: the UI controller's HUD, world client and data sources, the process's
// voice client and string table.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/ProgramSocialServices.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/VoiceClient.h"
#include "vlengine/VorlaneEngine.h"
#include "vlengine/WaypointCommands.h"

namespace {

// Answers the squad manager's requests by walking from the process's game or UI controller to the
// object needed, testing the links on the way. Requests for the player's id, HUD, world client,
// experience events and texts pass straight to ProgramSocialServices. The host has no fields, so
// an answer reflects the moment of the call, and a missing link gives null, 0 or no action.
class ProgramSquadManagerHost final : public SquadManagerHost {
public:
    int32_t GetPlayerCharacterId() override { return ProgramSocialServices::PlayerCharacterId(); }
    // The player's avatar's looking-for-squad flag (its squad-search attribute).
    void SetLookingForSquad(bool looking) override
    {
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        // The kind test has to come before the static_cast, which checks nothing itself. When the
        // player object is not an avatar, the request is dropped and not remembered for later.
        if (player != nullptr && player->IsKindOf(kGameObjectTypeAvatar))
            static_cast<Avatar*>(player)->SetSquadSearchActive(looking ? 1 : 0);
    }
    void TriggerXpEvent(const char* name) override { ProgramSocialServices::TriggerPlayerXpEvent(name); }
    void RefreshOutfitButton() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        // The refresh crosses from squads to outfits through the game, and does nothing while the
        // UI, the game or the outfit manager is missing.
        if (OutfitManager* outfits = game != nullptr ? game->GetOutfitManager() : nullptr)
            outfits->RefreshOutfitButton();
    }
    HUD* GetHud() override { return ProgramSocialServices::Hud(); }
    VlComm* GetComm() override { return ProgramSocialServices::Comm(); }
    UIDataSource* FindSquadList() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        // The lookup passes the data source type id, on which the static_cast below relies; a null
        // result stays null through the cast.
        UIBaseObject* found =
            ui != nullptr ? ui->FindObject(SquadManager::kSquadListPath, UIDataSource::TypeId) : nullptr;
        return static_cast<UIDataSource*>(found);
    }
    VoiceClient* GetVoiceClient() override { return VoiceClient::Instance(); }
    UIString Localize(std::string_view key) override { return ProgramSocialServices::Localize(key); }
    uint32_t GetPlayerCommandRank() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        // Without an avatar the rank is 0; otherwise it is worked out from the command experience
        // at each call, so it follows changes in experience.
        if (player == nullptr || !player->IsKindOf(kGameObjectTypeAvatar))
            return 0;
        return GetCommandRankFromExperience(static_cast<Avatar*>(player)->GetCommandExperience());
    }
    // The effects of the UI controller's world.
    WaypointCommands* GetWaypointEffects() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr;
        // The world's smart pointer keeps ownership. The caller must not delete the result or hold
        // it beyond the life of the world's object.
        return world != nullptr ? world->waypoints.get() : nullptr;
    }
    int32_t GetCurrentZone() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetZoneId() : 0;
    }
};

} // namespace

std::unique_ptr<SquadManagerHost> CreateProgramSquadManagerHost()
{
    return std::make_unique<ProgramSquadManagerHost>();
}
