// What every client object answers alike.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/model/GameObject.h"

uint16_t ClientGameObject::GetGuid()
{
    GameObject* object = GetGameObject();
    return object != nullptr ? object->GetGuid() : 0;
}
