// The game object model's event record and observer interface, as far as the front end reads them.
#pragma once

#include <cstdint>

class GameObject;

// Event ids the front end acts on.
enum : int32_t {
    // The player's controlled object was switched.
    kEventControlledObjectChanged = 0,
    kEventObjectDestroyed = 13,
    // The object's parent changed: an avatar entered or left a vehicle seat or another containing object.
    kEventParentChanged = 21,
    // The object goes away: a destroyed object is finally deleted.
    kEventObjectGoesAway = 22,
};

struct GameObjectEvent {
    // The object that raised the event; null for events without one.
    GameObject* object = nullptr;
    int32_t id = 0;
    // Event 0: the new controlled object, then the previous one (either may be null). Event 21: the
    // payload object in the first.
    GameObject* payload[2] = {nullptr, nullptr};
};

// Receives every event the observer is registered for.
class GameObjectObserver {
public:
    virtual ~GameObjectObserver() = default;
    virtual void NotifyObjectChanged(const GameObjectEvent& event) = 0;
};
