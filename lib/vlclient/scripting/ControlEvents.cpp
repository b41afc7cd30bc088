// "$quit", "$freeze", "$thaw" and "$levelup".
#include "vlclient/scripting/ControlEvents.h"

#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/OfflineTraining.h"

#include <cstdint>

// Steers the shared mission engine: its stop flag, the player's freeze and the saved training
// level. Each Update returns false, so the walk moves on in the same frame; a freeze outlasts its
// event because the engine applies freezeMode again every frame.
bool QuitEvent::Update()
{
    MissionScript::Instance()->stopped = true;
    return false;
}

bool FreezeEvent::Update()
{
    MissionScript* engine = MissionScript::Instance();
    engine->LockPlayerVehicle(true, true);
    if (freeze) {
        engine->FreezePlayer();
        if (HUD* hud = engine->GetHost().GetHud())
            hud->ShowMouseCursor();
        engine->freezeMode = 1;
    } else {
        engine->BlockPlayerMovement();
        engine->freezeMode = 2;
    }
    return false;
}

// ClearAll calls this for each freeze event in the tree, even one the walk never reached.
void FreezeEvent::Cancel()
{
    MissionScript* engine = MissionScript::Instance();
    engine->ThawPlayer();
    if (HUD* hud = engine->GetHost().GetHud())
        hud->RefreshMouseInput(false);
}

bool ThawEvent::Update()
{
    MissionScript* engine = MissionScript::Instance();
    engine->LockPlayerVehicle(false, false);
    // Left non-zero, this would make the engine's next frame freeze him again.
    engine->freezeMode = 0;
    engine->ThawPlayer();
    return false;
}

bool LevelUpEvent::Update()
{
    OfflineTraining* training = OfflineTraining::Get();
    if (training == nullptr || !training->enabled)
        return false;
    // Only the highest mission reached raises the level; replaying an earlier one raises nothing.
    if (static_cast<uint32_t>(training->levelReached) <=
        static_cast<uint32_t>(training->selectedMission + 1)) {
        // With selectedMission 2, a levelReached of 3 passes (3 <= 3) and becomes 4; a replay then
        // fails on 4 <= 3.
        ++training->levelReached;
        training->Save();
    }
    return false;
}
