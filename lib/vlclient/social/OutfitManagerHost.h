// What the outfit manager reaches outside itself: the player, the HUD, the world client, its data sources,
// the squad manager, the player's experience hints and the string table. The program's host answers from
// the game controller and the UI controller; tests give their own.
#pragma once

#include "utils/UIString.h"

#include <cstdint>
#include <memory>
#include <string_view>

class HUD;
class SquadManager;
class UIDataSource;
class VlComm;

class OutfitManagerHost {
public:
    virtual ~OutfitManagerHost() = default;
    // The character id of the player's avatar; 0 while there is none.
    virtual int32_t GetPlayerCharacterId() = 0;
    // Each null when there is none.
    virtual HUD* GetHud() = 0;
    virtual VlComm* GetComm() = 0;
    virtual SquadManager* GetSquadManager() = 0;
    // A data source of the UI by its path ("/DataSources.OutfitList"), or null.
    virtual UIDataSource* FindDataSource(std::string_view path) = 0;
    // The experience hint of the player's client avatar, when there is one.
    virtual void TriggerXpEvent(const char* name) = 0;
    // The string table's text of a key, "(key)" when it has none.
    virtual UIString Localize(std::string_view key) = 0;
};

// The program's host, over the game controller and the UI controller of the moment.
std::unique_ptr<OutfitManagerHost> CreateProgramOutfitManagerHost();
