// The client object manager's bookkeeping of client objects: the update set and the visible list, with the
// flags that mirror membership on the client and the generic object.
#include "vlclient/objects/ClientGameObjectManager.h"

#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"

namespace {

// The generic object's visible flag follows the client object's place on the visible list.
void MarkVisible(ClientGameObject& object, bool visible)
{
    if (GameObject* generic = object.GetGameObject())
        generic->SetClientActive(visible);
}

} // namespace

void ClientGameObjectManager::RegisterUpdate(ClientGameObject& object)
{
    if ((object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) != 0)
        return;
    m_updateSet.Add(&object);
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, true);
}

void ClientGameObjectManager::UnregisterUpdate(ClientGameObject& object)
{
    if ((object.GetClientFlags() & ClientGameObject::kFlagInUpdateSet) == 0 || object.WantsUpdate())
        return;
    m_updateSet.Remove(&object);
    object.SetClientFlags(ClientGameObject::kFlagInUpdateSet, false);
}

void ClientGameObjectManager::AddToVisibleList(ClientGameObject& object)
{
    if (m_visibleList.Add(object))
        MarkVisible(object, true);
}

void ClientGameObjectManager::RemoveFromVisibleList(ClientGameObject& object)
{
    const bool listed = object.GetVisibleListNode() != nullptr;
    ClientGameObject* next = m_visibleList.Remove(object);
    if (!listed)
        return;
    object.SetClientFlags(ClientGameObject::kFlagDrawn, false);
    MarkVisible(object, false);
    if (next != nullptr)
        MarkVisible(*next, true);
}
