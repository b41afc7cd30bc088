// What the squad manager reaches outside itself: the player, the HUD, the world client, the squad list data
// source, the voice client, the string table and the outfit and client-avatar hooks. The program's host
// answers from the game controller and the UI controller; tests give their own.
#pragma once

#include "utils/UIString.h"

#include <cstdint>
#include <memory>
#include <string_view>

class HUD;
class UIDataSource;
class VlComm;
class VoiceClient;
class WaypointCommands;

class SquadManagerHost {
public:
    virtual ~SquadManagerHost() = default;
    // The character id of the player's avatar; 0 while there is none.
    virtual int32_t GetPlayerCharacterId() = 0;
    // The player's avatar's looking-for-squad flag.
    virtual void SetLookingForSquad(bool looking) = 0;
    // The experience hint of the client avatar, when the game controller has one.
    virtual void TriggerXpEvent(const char* name) = 0;
    // The outfit manager's button refresh, after the squad's membership changed.
    virtual void RefreshOutfitButton() = 0;
    // Each null when there is none.
    virtual HUD* GetHud() = 0;
    virtual VlComm* GetComm() = 0;
    // "/DataSources.SquadList".
    virtual UIDataSource* FindSquadList() = 0;
    virtual VoiceClient* GetVoiceClient() = 0;
    // The string table's text of a key, "(key)" when it has none.
    virtual UIString Localize(std::string_view key) = 0;
    // The command rank (0..5) of the player's avatar; 0 without one.
    virtual uint32_t GetPlayerCommandRank() { return 0; }
    // The zone the game is in; 0 without a game.
    virtual int32_t GetCurrentZone() { return 0; }
    // The world's waypoint effects, null without a world.
    virtual WaypointCommands* GetWaypointEffects();
};

// The program's host, over the game controller and the UI controller of the moment.
std::unique_ptr<SquadManagerHost> CreateProgramSquadManagerHost();
