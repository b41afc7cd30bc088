// The avatar's operations that its controls and reactions call and that belong with code not written yet
// (the autorun ramp, the held item's use checks): each body does the least that keeps the avatar
// consistent, and says what it will do. The hack end is complete here.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectState.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/scripting/MissionScript.h"

void ClientAvatar::StopHacking()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || !avatar->mStates.IsPresent(kStateHacking))
        return;
    avatar->mStates.RemoveState(kStateHacking);
    if (ClientObjectHost::Get().IsOfflineTraining())
        if (MissionScript* script = MissionScript::Get())
            script->CancelHack();
}

bool ClientAvatar::CanUseHeldItem(std::string& /*messageKey*/)
{
    // The use checks of the held item (water, anchoring, the equipment lock, the zone's rules) come with the
    // avatar's effects; until then the held item may always be used and no refusal text is given.
    return true;
}

void ClientAvatar::EngageAutorun()
{
    // Heavy armour's autorun spins up (its engaging, accelerating and decelerating ramp) once the ramp is
    // built; until then it switches on at once.
    SetControlFlag(AvatarFlags::kControlAutorun, true);
}

void ClientAvatar::DisengageAutorun(bool /*immediate*/)
{
    // Once the ramp is built, heavy armour decelerates to a stop unless immediate; until then autorun stops
    // at once.
    SetControlFlag(AvatarFlags::kControlAutorun | AvatarFlags::kControlAutorunEngaging |
                       AvatarFlags::kControlAutorunAccelerating | AvatarFlags::kControlAutorunDecelerating,
                   false);
}
