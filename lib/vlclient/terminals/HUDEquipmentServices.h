// What the equipment terminal's pane needs of the program beyond the item panes' services: the game and its
// offline flag, the client object manager, the mission script and its offline favourites, and the clock.
#pragma once

#include "vlclient/terminals/ItemPaneServices.h"

#include <cstdint>
#include <string>

class ClientGameObjectManager;

// The program's answers come from the UI controller's game, the mission script engine and the timer; tests
// give their own.
class HUDEquipmentServices : public ItemPaneServices {
public:
    // The game controller exists.
    virtual bool HasGame();
    virtual bool IsOffline();
    // Null without a game.
    virtual ClientGameObjectManager* GetObjectManager();
    virtual void StopMissionScript();
    // The offline game's favourites, kept by the mission script engine.
    virtual void SaveFavorite(int32_t slot, const std::string& name);
    virtual void LoadFavorite(int32_t slot);
    // The clock's milliseconds; its seconds value is the whole seconds of it.
    virtual uint32_t NowMilliseconds();
    uint32_t NowSeconds() { return NowMilliseconds() / 1000; }
};
