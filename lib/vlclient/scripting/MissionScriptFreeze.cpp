// Mission script engine: the freeze of the player's avatar, as "$freeze" and "$thaw" set it and the engine
// keeps it up.
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"

void MissionScript::FreezePlayer()
{
    if (auto* avatar = dynamic_cast<ClientAvatar*>(GetPlayerClient()))
        avatar->Freeze();
}

void MissionScript::BlockPlayerMovement()
{
    if (auto* avatar = dynamic_cast<ClientAvatar*>(GetPlayerClient()))
        avatar->SetMovementFreeze(true);
}

void MissionScript::ThawPlayer()
{
    if (auto* avatar = dynamic_cast<ClientAvatar*>(GetPlayerClient()))
        avatar->Thaw();
}
