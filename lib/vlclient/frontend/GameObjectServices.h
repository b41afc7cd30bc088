// What the front end needs of the game object manager, the game objects and the client avatars: observer
// registration, the object type test, the client object and the avatar's key-map stack; and the part of it
// that the object manager answers.
#pragma once

#include "game_objects/model/GameObjectTypes.h"

#include <cstdint>
#include <span>

class ClientGameObject;
class GameObject;
class GameObjectManager;
class GameObjectObserver;

class GameObjectServices {
public:
    virtual ~GameObjectServices() = default;

    // Registration for an event id from every object (GameObjectManager; reference-counted).
    virtual void StartObservingEvent(GameObjectObserver* observer, int32_t eventId) = 0;
    virtual void StopObservingEvent(GameObjectObserver* observer, int32_t eventId) = 0;
    // Registration for an event id of one object (GameObjectManager; reference-counted, stopping does
    // nothing for a null object).
    virtual void StartObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId) = 0;
    virtual void StopObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId) = 0;

    // True for the object's own type, its base types and 0 (GameObject::IsKindOf); false for null.
    virtual bool IsKindOf(GameObject* object, int32_t type) = 0;
    // The object's client object, or null.
    virtual ClientGameObject* GetClientObject(GameObject* object) = 0;
    // The key-map ids the client avatar's key maps are searched in, bottom first (ClientAvatar's
    // ActiveStack); empty when the client object keeps none.
    virtual std::span<const int32_t> GetActiveStack(ClientGameObject* client) = 0;
};

// Observation, type tests and client objects through an object manager; the client avatars supply the
// key-map stacks.
class GameObjectManagerServices : public GameObjectServices {
public:
    explicit GameObjectManagerServices(GameObjectManager& manager) : m_manager(&manager) {}
    // Through whichever object manager exists at each call (the game makes its own once the UI is up);
    // without one, nothing is observed.
    GameObjectManagerServices() = default;

    void StartObservingEvent(GameObjectObserver* observer, int32_t eventId) override;
    void StopObservingEvent(GameObjectObserver* observer, int32_t eventId) override;
    void StartObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId) override;
    void StopObservingObject(GameObjectObserver* observer, GameObject* object, int32_t eventId) override;
    bool IsKindOf(GameObject* object, int32_t type) override;
    ClientGameObject* GetClientObject(GameObject* object) override;
    // The client avatar's key-map list.
    std::span<const int32_t> GetActiveStack(ClientGameObject* client) override;

private:
    GameObjectManager* Manager() const;

    GameObjectManager* m_manager = nullptr;
};
