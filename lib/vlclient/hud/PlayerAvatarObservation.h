// A pane's watch on the player's avatar: a set of that avatar's events, and every controlled-object change,
// which tells the pane when the player takes another avatar.
#pragma once

#include <cstdint>
#include <span>

class GameObject;
class GameObjectObserver;

class PlayerAvatarObservation {
public:
    explicit PlayerAvatarObservation(GameObjectObserver& observer) : m_observer(observer) {}

    // Watches those events of the object when it is an avatar (and nothing otherwise), after leaving the
    // last one. The events are the observer's own table, which outlives the watch.
    void ObserveAvatar(GameObject* object, std::span<const int32_t> avatarEvents);
    void StopObservingAvatar();
    // The controlled-object change of every object, registered once.
    void StartObservingAll();
    void StopObservingAll();

    GameObject* GetAvatar() const { return m_avatar; }

private:
    GameObjectObserver& m_observer;
    std::span<const int32_t> m_avatarEvents;
    GameObject* m_avatar = nullptr;
    bool m_observingAll = false;
};
