// The client avatar's host: the one a test installed, or the program's over the game controller, the UI
// controller, the camera manager, the user options and the HUD.
#include "vlclient/objects/ClientAvatarHost.h"

#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDActiveItems.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

class ProgramClientAvatarHost final : public ClientAvatarHost {
public:
    EventScheduler* GetScheduler() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr ? game->GetScheduler() : nullptr;
    }
    bool IsViewBobEnabled() override
    {
        UserOptions* options = UserOptions::Instance();
        return options != nullptr && options->Current().headBob;
    }
    bool IsThirdPersonView() override
    {
        CameraManager* camera = GetCameraManager();
        return camera != nullptr && camera->GetMode() != CameraManager::kFirstPerson;
    }
    bool GetCamera(Vector3d& position, EulerAngles16& angles) override
    {
        CameraManager* camera = GetCameraManager();
        return camera != nullptr && camera->GetCamera(position, angles);
    }
    int32_t GetCameraMode() override
    {
        CameraManager* camera = GetCameraManager();
        return camera != nullptr ? camera->GetMode() : -1;
    }
    // The first-person view of the arms keeps no eye offset of its own: the eye is the head.
    Vector3d GetFirstPersonEyeOffset() override { return {}; }
    // The active-items bar's capacitor bar reads the player's capacitor itself.
    void ShowCapacitorGauge(int32_t /*value*/) override
    {
        HUD* hud = GetHud();
        if (hud != nullptr && hud->GetActiveItems() != nullptr)
            hud->GetActiveItems()->UpdateCapacitor();
    }
    // The HUD keeps no arrival notice: nothing is shown.
    void NotifyArrival() override {}
    void ShowDropPodMap() override
    {
        VorlaneUI* ui = VorlaneUI::Get();
        if (ui == nullptr)
            return;
        if (!ui->IsMapViewShown())
            ui->ToggleMapView(true);
        if (HUD* hud = GetHud(); hud != nullptr && hud->GetOverheadMap() != nullptr)
            hud->GetOverheadMap()->EnterDropPodMode();
    }
    void PlayMusicCue(int32_t cue) override
    {
        if (MusicManager::IsAvailable())
            MusicManager::Instance()->PlayStinger(cue);
    }
    bool IsBettySet() override
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsBettySet();
    }

private:
    static CameraManager* GetCameraManager()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetCameraManager() : nullptr;
    }
    static HUD* GetHud()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetHud() : nullptr;
    }
};

ClientAvatarHost* s_installed = nullptr;

} // namespace

ClientAvatarHost& ClientAvatarHost::Get()
{
    static ProgramClientAvatarHost program;
    return s_installed != nullptr ? *s_installed : program;
}

void ClientAvatarHost::Install(ClientAvatarHost* host)
{
    s_installed = host;
}
