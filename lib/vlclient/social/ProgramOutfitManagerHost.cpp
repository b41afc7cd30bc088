// The program's outfit manager host: the UI controller's HUD, world client, data sources and game (its
// squad manager and the player's client avatar), and the process's string table.
#include "ui/core/UIDataSource.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/OutfitManagerHost.h"

namespace {

class ProgramOutfitManagerHost final : public OutfitManagerHost {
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
    void TriggerXpEvent(const char* name) override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneGame* game = ui != nullptr ? ui->GetGame() : nullptr;
        // The player's client object is an avatar's only while the player is on foot.
        if (auto* avatar = dynamic_cast<ClientAvatar*>(game != nullptr ? game->GetPlayer() : nullptr))
            avatar->TriggerXpEvent(name);
    }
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

std::unique_ptr<OutfitManagerHost> CreateProgramOutfitManagerHost()
{
    return std::make_unique<ProgramOutfitManagerHost>();
}
