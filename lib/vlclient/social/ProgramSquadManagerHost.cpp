// The program's squad manager host: the UI controller's HUD, world client and data sources, the process's
// voice client and string table.
#include "ui/core/UIDataSource.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/VoiceClient.h"

namespace {

class ProgramSquadManagerHost final : public SquadManagerHost {
public:
    // The player's avatar is the character the world client entered with; 0 without an avatar.
    int32_t GetPlayerCharacterId() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr;
        if (game == nullptr || comm == nullptr || game->GetPlayerObject() == nullptr)
            return 0;
        return static_cast<int32_t>(comm->GetEnteredCharacterId());
    }
    // No looking-for-squad flag on avatars, no client avatar and no outfit button yet.
    void SetLookingForSquad(bool /*looking*/) override {}
    void TriggerXpEvent(const char* /*name*/) override {}
    void RefreshOutfitButton() override {}
    HUD* GetHud() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
    VlComm* GetComm() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetVlComm() : nullptr;
    }
    UIDataSource* FindSquadList() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        UIBaseObject* found =
            ui != nullptr ? ui->FindObject(SquadManager::kSquadListPath, UIDataSource::TypeId) : nullptr;
        return static_cast<UIDataSource*>(found);
    }
    VoiceClient* GetVoiceClient() override { return VoiceClient::Instance(); }
    UIString Localize(std::string_view key) override
    {
        if (VorlaneStringMap* strings = VorlaneStringMap::Instance())
            return strings->LookupString(key);
        UIString missing = u"(";
        for (char c : key)
            missing.push_back(static_cast<unsigned char>(c));
        return missing + u")";
    }
};

} // namespace

std::unique_ptr<SquadManagerHost> CreateProgramSquadManagerHost()
{
    return std::make_unique<ProgramSquadManagerHost>();
}
