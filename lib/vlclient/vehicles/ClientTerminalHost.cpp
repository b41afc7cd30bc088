// The client terminals' host: the one a test installed, or the program's over the game controller, the
// zone data and the HUD.
#include "vlclient/vehicles/ClientTerminalHost.h"

#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Answers the client terminals by looking up the game controller, the zone data manager and the
// HUD afresh on each call, so it keeps no pointer that could go stale. When one of them is absent,
// the queries answer false or an empty string and the notices are dropped. Get hands out the host
// given to Install, or this one while that pointer is null.
class ProgramClientTerminalHost final : public ClientTerminalHost {
public:
    bool IsInSanctuary() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsInSanctuary();
    }
    UIString GetFacilityName(int32_t buildingMapId) override
    {
        VorlaneGame* game = VorlaneGame::Get();
        ClientZoneDataManager* zones = ClientZoneDataManager::Instance();
        return game != nullptr && zones != nullptr ? zones->GetBuildingName(game->GetZoneId(), buildingMapId)
                                                   : UIString();
    }
    void ShowCaptureTerminalHacked(const UIString& buildingName, const UIString& facilityName,
                                   int32_t empire) override
    {
        if (HUD* hud = GetHud())
            hud->ShowCaptureTerminalHacked(buildingName, facilityName, empire);
    }
    void ShowCaptureTerminalUnhacked(const UIString& buildingName, const UIString& facilityName,
                                     int32_t empire) override
    {
        if (HUD* hud = GetHud())
            hud->ShowCaptureTerminalUnhacked(buildingName, facilityName, empire);
    }

private:
    static HUD* GetHud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
};

// Not owned: nothing here deletes it, so the installer must keep the host alive until it installs
// another or null.
ClientTerminalHost* s_installed = nullptr;

} // namespace

ClientTerminalHost& ClientTerminalHost::Get()
{
    // Built on the first call, even when an installed host is the one returned.
    static ProgramClientTerminalHost program;
    return s_installed != nullptr ? *s_installed : program;
}

void ClientTerminalHost::Install(ClientTerminalHost* host)
{
    s_installed = host;
}
