// The program's services of the equipment terminal's pane.
#include "vlclient/terminals/HUDEquipmentServices.h"

#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/VorlaneUI.h"

namespace {

// Looks the game up afresh on every call and keeps no copy, so a game that comes or goes is
// noticed at once. Null means either no UI controller or a controller without a game.
VorlaneGame* EquipmentGame()
{
    VorlaneUI* ui = VorlaneUI::Get();
    return ui != nullptr ? ui->GetGame() : nullptr;
}

} // namespace

bool HUDEquipmentServices::HasGame()
{
    return EquipmentGame() != nullptr;
}

bool HUDEquipmentServices::IsOffline()
{
    // Without a game the answer is false, so false alone does not prove an online game; HasGame
    // tells the two apart.
    VorlaneGame* game = EquipmentGame();
    return game != nullptr && game->IsOffline();
}

ClientGameObjectManager* HUDEquipmentServices::GetObjectManager()
{
    VorlaneGame* game = EquipmentGame();
    return game != nullptr ? game->GetObjectManager() : nullptr;
}

void HUDEquipmentServices::StopMissionScript()
{
    if (VorlaneGame* game = EquipmentGame())
        game->StopMissionScript();
}

void HUDEquipmentServices::SaveFavorite(int32_t slot, const std::string& name)
{
    MissionScript::Instance()->SaveFavorite(slot, name);
}

void HUDEquipmentServices::LoadFavorite(int32_t slot)
{
    MissionScript::Instance()->ApplyFavorite(slot);
}

uint32_t HUDEquipmentServices::NowMilliseconds()
{
    // Without a timer the clock reads 0, and so does NowSeconds; 2999 milliseconds make 2 seconds
    // there.
    Timer* timer = Timer::Instance();
    return timer != nullptr ? timer->GetMilliseconds() : 0;
}
