// The avatar's operations that its controls and reactions call and that belong with code not written yet
// (views): each body does the least that keeps the avatar
// consistent, and says what it will do. The hack's start and end are complete here.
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

// The trigger that starts a hack is still held when the hack begins: its release is not taken for a stop.
void ClientAvatar::RememberHeldWeapon()
{
    SetStateFlag(AvatarFlags::kStateFireHeldSinceHack, true);
    GameObject* held = GetHeldObject();
    m_hackToolGuid = held != nullptr && held->IsKindOf(kGameObjectTypeWeapon) ? held->GetGuid() : 0;
}

// The parts of the avatar's view that its reactions call; each body is filled when that part is built.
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
