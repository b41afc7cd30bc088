// The parts of the client that the world-server client hands received messages and connection events to.
#pragma once

class BattlePlanManager;
class ClientZoneDataManager;
class CommandHandler;
class CommandUplink;
class CommFrontEnd;
class FriendsList;
class HackRules;
class HUD;
class OutfitManager;
class PlayerStatistics;
class SquadManager;
class VorlaneGame;
class WeatherManager;

// Set by whoever builds the client; a part that does not exist (yet) is null, and what would go to it is
// only logged. None is owned.
struct WorldMessageTargets {
    VorlaneGame* game = nullptr;
    HUD* hud = nullptr;
    // Null: the UI controller.
    CommFrontEnd* frontEnd = nullptr;
    // The UI's console-command handler: the only one allowed to run the connecting-progress line.
    CommandHandler* uiCommands = nullptr;
    SquadManager* squads = nullptr;
    FriendsList* friends = nullptr;
    OutfitManager* outfits = nullptr;
    PlayerStatistics* statistics = nullptr;
    CommandUplink* uplink = nullptr;
    ClientZoneDataManager* zoneData = nullptr;
    BattlePlanManager* battlePlans = nullptr;
    // What a hacker can do to a target; without it no hack action is known and no target can be hacked.
    HackRules* hackRules = nullptr;
    // Its weather is switched on or off when a zone has loaded.
    WeatherManager* weather = nullptr;
};
