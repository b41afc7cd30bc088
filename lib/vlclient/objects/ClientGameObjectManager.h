// The client's object manager, as the game controller runs it: the object manager of the object model with
// the client objects' frame and update set, their removal, the visible list and drawing, and the current
// map's combat flag.
#pragma once

#include "game_objects/model/GameObjectManager.h"
#include "vlclient/objects/UpdateSet.h"
#include "vlclient/objects/VisibleList.h"

class ClientGameObject;
class Engine3d;
struct RenderContext;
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

    // The per-frame update set, of client objects and other parts of the client (the HUD, terminals); a
    // removal takes effect around the walk, so an object may leave from inside its own update.
    void AddUpdatable(Updatable* object) { m_updateSet.Add(object); }
    void RemoveUpdatable(Updatable* object) { m_updateSet.Remove(object); }
    UpdateSet& GetUpdateSet() { return m_updateSet; }
    // A client object joins the update set once (client flag 0x400000), or leaves it when it no longer
    // wants updates.
    void RegisterUpdate(ClientGameObject& object);
    void UnregisterUpdate(ClientGameObject& object);

    // The objects that the engine reports visible. Joining sets the generic object's visible flag (event
    // 39); an object refused a node while all are taken gets the next one that comes free. Leaving clears
    // the visible flag and the drawn flag.
    void AddToVisibleList(ClientGameObject& object);
    void RemoveFromVisibleList(ClientGameObject& object);
    const VisibleList<ClientGameObject>& GetVisibleList() const { return m_visibleList; }
    // A visibility change that the engine reported for the object's sphere pack: state 3 (no longer seen)
    // takes it off the list unless it is always drawn; any other state puts it on.
    void ApplyVisibilityChange(ClientGameObject& object, int32_t state);
    // Draws the listed objects that are drawn, always drawn or the player's, skipping destroyed objects that
    // are hidden (generic flags 0x1 and 0x2); then, only while the engine's debug flags hold 0x8 (physics)
    // or 0x40000 (skeletons), their debug shapes. The engine's mesh lists are flushed after each pass (no
    // flush without an engine).
    void DrawVisibleObjects(const RenderContext& context, uint32_t engineDebugFlags, Engine3d* engine);

    // Whether the current map allows combat; set by the map load.
    bool IsCombatAllowed() const { return m_combatAllowed; }
    void SetCombatAllowed(bool allowed) { m_combatAllowed = allowed; }

private:
    bool m_combatAllowed = false;
    UpdateSet m_updateSet;
    VisibleList<ClientGameObject> m_visibleList;
};
