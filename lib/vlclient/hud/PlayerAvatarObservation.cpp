// Moving a pane's registrations with the player's avatar.
#include "vlclient/hud/PlayerAvatarObservation.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"

// Moves one observer's registrations from avatar to avatar, with m_avatar and m_observingAll
// recording what is registered so that each start is undone once and a repeated stop does nothing.
void PlayerAvatarObservation::ObserveAvatar(GameObject* object, std::span<const int32_t> avatarEvents)
{
    StopObservingAvatar();
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    // Replaced only after the stop above, which needs the old table to leave the previous avatar.
    m_avatarEvents = avatarEvents;
    if (GameObjectManager* manager = GameObjectManager::Instance()) {
        manager->MoveObjectObservation(&m_observer, nullptr, object, m_avatarEvents);
        // Recorded only once registered; without a manager there is nothing to undo later.
        m_avatar = object;
    }
}

void PlayerAvatarObservation::StopObservingAvatar()
{
    if (m_avatar == nullptr)
        return;
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->MoveObjectObservation(&m_observer, m_avatar, nullptr, m_avatarEvents);
    m_avatar = nullptr;
}

void PlayerAvatarObservation::StartObservingAll()
{
    if (m_observingAll)
        return;
    // Keeps the manager's answer, so a failed registration is tried again on the next call.
    if (GameObjectManager* manager = GameObjectManager::Instance())
        m_observingAll = manager->StartObservingEvent(&m_observer, kEventControlledObjectChanged);
}

void PlayerAvatarObservation::StopObservingAll()
{
    if (!m_observingAll)
        return;
    if (GameObjectManager* manager = GameObjectManager::Instance())
        manager->StopObservingEvent(&m_observer, kEventControlledObjectChanged);
    m_observingAll = false;
}
