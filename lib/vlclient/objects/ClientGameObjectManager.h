// The client's object manager, as the game controller runs it: the object manager of the object model with
// the client objects' frame, their removal and drawing, and the current map's combat flag.
#pragma once

#include "game_objects/model/GameObjectManager.h"

struct ViewState;

class ClientGameObjectManager : public GameObjectManager {
public:
    using GameObjectManager::Update;

    // The client objects' frame: the manager's own update, then every client object that asked for one.
    virtual void Update(float seconds) = 0;
    // Takes the object out of the world and deletes it with its client object; with recursive set its
    // children go with it.
    virtual void RemoveObject(GameObject* object, bool recursive) = 0;
    // Draws the objects of the view around the controlled object (null: none); the free camera draws the
    // controlled object too.
    virtual void RenderObjects(const ViewState& /*view*/, float /*seconds*/, ClientGameObject* /*controlled*/,
                               bool /*freeCamera*/)
    {
    }

    // Whether the current map allows combat; set by the map load.
    bool IsCombatAllowed() const { return m_combatAllowed; }
    void SetCombatAllowed(bool allowed) { m_combatAllowed = allowed; }

private:
    bool m_combatAllowed = false;
};
