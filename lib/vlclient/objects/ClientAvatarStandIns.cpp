// The avatar's hack: its end, and the tool it keeps while the trigger that started it is still held.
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
