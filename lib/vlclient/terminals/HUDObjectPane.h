// The base of the panes the HUD opens on demand for one game object (inventory, terminals, containers,
// corpses, trade, vehicle access): it binds the pane to its object and closes it when the object goes away.
#pragma once

#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class GameObject;
class ItemTransactionResponseMessage;

// The HUD creates a pane, opens it, keeps at most one open pane per object and deletes closed panes on its
// next update. A pane watches its object for deletion (22) and the start of deconstruction (38); either
// closes the pane and clears `object` in the same notification, so no later code sees a dead object.
class HUDObjectPane : public HUDWindow, public GameObjectObserver {
public:
    // What a pane records for itself: the kind of request that made it.
    enum PaneKind : int32_t { kInventory = 0, kObject = 1, kTrade = 2, kVehicleAccess = 3 };

    HUDObjectPane(int32_t paneKind, GameObject* paneObject) : kind(paneKind), object(paneObject) {}
    // Stops watching the object when it is still there; the observer part then drops what is left.
    ~HUDObjectPane() override;

    // Binds and lays the pane out with its page at the position (HUD-page coordinates); false when the pane
    // cannot be shown. Every pane calls WatchObject first.
    virtual bool Open(const UIPoint& position) = 0;
    // The HUD is closing the pane.
    virtual void OnClose() {}
    // While an open pane wants the mouse, the HUD keeps the mouse and the cursor: every pane does.
    bool WantsMouse() const { return true; }
    // The server's answer to an item transaction at the pane's terminal: the vehicle terminal's own reply,
    // and that of the other terminals.
    virtual void OnVehicleTransactionResponse(const ItemTransactionResponseMessage& /*response*/) {}
    virtual void OnTransactionResponse(const ItemTransactionResponseMessage& /*response*/) {}

    // Events 22 and 38 of the pane's object close the pane; every other event is left to subclasses.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    int32_t kind = 0;
    // The object the pane was opened on; null once it went away.
    GameObject* object = nullptr;
    // The pane was closed because the server said so.
    bool closedByServer = false;

protected:
    // Starts watching the object for events 22 and 38 and lets the pane take the mouse while visible. False
    // without an object or when either registration was refused (both are tried).
    bool WatchObject();

private:
    void StopWatching();
};
