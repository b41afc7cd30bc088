// The base of the panes the HUD opens on demand for one game object (inventory, terminals, containers,
// corpses, trade, vehicle access), as the HUD opens, re-shows, closes and deletes them.
#pragma once

#include "vlclient/hud/HUDWindow.h"

#include <cstdint>

class GameObject;
class ItemTransactionResponseMessage;

class HUDObjectPane : public HUDWindow {
public:
    // What a pane records for itself: the kind of request that made it.
    enum PaneKind : int32_t { kInventory = 0, kObject = 1, kTrade = 2, kVehicleAccess = 3 };

    HUDObjectPane(int32_t paneKind, GameObject* paneObject) : kind(paneKind), object(paneObject) {}

    // Binds and lays the pane out with its page at the position (HUD-page coordinates); false when the pane
    // cannot be shown.
    virtual bool Open(const UIPoint& position) = 0;
    // The HUD is closing the pane.
    virtual void OnClose() {}
    // While an open pane wants the mouse, the HUD keeps the mouse and the cursor.
    virtual bool WantsMouse() { return true; }
    // The server's answer to an item transaction at the pane's terminal: the vehicle terminal's own reply,
    // and that of the other terminals.
    virtual void OnVehicleTransactionResponse(const ItemTransactionResponseMessage& /*response*/) {}
    virtual void OnTransactionResponse(const ItemTransactionResponseMessage& /*response*/) {}

    int32_t kind = 0;
    // The object the pane was opened on; null once it went away.
    GameObject* object = nullptr;
    // The pane was closed because the server said so.
    bool closedByServer = false;
};
