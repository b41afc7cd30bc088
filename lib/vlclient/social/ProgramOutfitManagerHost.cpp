// The program's outfit manager host: the UI controller's HUD, world client, data sources and game (its
// squad manager and the player's client avatar), and the process's string table.
#include "ui/core/UIDataSource.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManagerHost.h"
#include "vlclient/social/ProgramSocialServices.h"

namespace {

class ProgramOutfitManagerHost final : public OutfitManagerHost {
public:
    int32_t GetPlayerCharacterId() override { return ProgramSocialServices::PlayerCharacterId(); }
    HUD* GetHud() override { return ProgramSocialServices::Hud(); }
    VlComm* GetComm() override { return ProgramSocialServices::Comm(); }
    SquadManager* GetSquadManager() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        return game != nullptr ? game->GetSquadManager() : nullptr;
    }
    UIDataSource* FindDataSource(std::string_view path) override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        UIBaseObject* found = ui != nullptr ? ui->FindObject(path, UIDataSource::TypeId) : nullptr;
        return static_cast<UIDataSource*>(found);
    }
    void TriggerXpEvent(const char* name) override { ProgramSocialServices::TriggerPlayerXpEvent(name); }
    UIString Localize(std::string_view key) override { return ProgramSocialServices::Localize(key); }
};

} // namespace

std::unique_ptr<OutfitManagerHost> CreateProgramOutfitManagerHost()
{
    return std::make_unique<ProgramOutfitManagerHost>();
}
