// The avatar's operations that its controls and reactions call and that belong with code not written yet
// (the held item's use checks): each body does the least that keeps the avatar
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

// The parts of the avatar's look and view that its reactions call; each body is filled when that
// part is built.
void ClientAvatar::UpdateCollisionShape()
{
    // Will size the physics body's collision shape to the stance (standing, crouched, anchored, dead).
}

void ClientAvatar::BeginDarklightView()
{
    // Will switch the player's view to the darklight look through the program's view override.
}

void ClientAvatar::EndDarklightView()
{
    // Will restore the player's view from the darklight look.
}

void ClientAvatar::SetDeathViewTint(float /*x*/, float /*y*/, float /*z*/)
{
    // Will give the dynamic-light factory's colour record the death view's tint.
}

void ClientAvatar::ResetDeathViewTint()
{
    // Will give the dynamic-light factory's colour record its neutral values again.
}
