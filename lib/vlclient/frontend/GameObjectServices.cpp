// The front end's object services over the object manager and the client avatars' key-map lists.
#include "vlclient/frontend/GameObjectServices.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/ClientAvatar.h"

// Forwards observer registrations to an object manager and answers the other questions from the
// objects themselves. The manager is looked up anew in each registration call: one given at
// construction wins, otherwise the current instance serves. A registration made while there is no
// manager is dropped, not kept for later.
GameObjectManager* GameObjectManagerServices::Manager() const
{
    return m_manager != nullptr ? m_manager : GameObjectManager::Instance();
}

void GameObjectManagerServices::StartObservingEvent(GameObjectObserver* observer, int32_t eventId)
{
    if (GameObjectManager* manager = Manager())
        manager->StartObservingEvent(observer, eventId);
}

void GameObjectManagerServices::StopObservingEvent(GameObjectObserver* observer, int32_t eventId)
{
    // Without a fixed manager this reaches the instance that exists now, which need not be the one
    // that took the registration.
    if (GameObjectManager* manager = Manager())
        manager->StopObservingEvent(observer, eventId);
}

void GameObjectManagerServices::StartObservingObject(GameObjectObserver* observer, GameObject* object,
                                                     int32_t eventId)
{
    if (GameObjectManager* manager = Manager())
        manager->StartObservingObject(observer, object, eventId);
}

void GameObjectManagerServices::StopObservingObject(GameObjectObserver* observer, GameObject* object,
                                                    int32_t eventId)
{
    if (GameObjectManager* manager = Manager())
        manager->StopObservingObject(observer, object, eventId);
}

bool GameObjectManagerServices::IsKindOf(GameObject* object, int32_t type)
{
    return object != nullptr && object->IsKindOf(type);
}

ClientGameObject* GameObjectManagerServices::GetClientObject(GameObject* object)
{
    return object != nullptr ? object->mClientObject : nullptr;
}

std::span<const int32_t> GameObjectManagerServices::GetActiveStack(ClientGameObject* client)
{
    // The cast gives null both for a null client and for one that is not a ClientAvatar, so both
    // end in the empty span. The span only views the ids and must not outlive their storage.
    auto* avatar = dynamic_cast<ClientAvatar*>(client);
    return avatar != nullptr ? avatar->GetKeymapList() : std::span<const int32_t>();
}
