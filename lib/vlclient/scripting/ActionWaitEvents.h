// The waits that hold a lesson until the player has acted in the game (used an object, opened or closed a
// page, walked off, looked at or destroyed targets, hacked, dropped an item, saved a favourite, let a vehicle
// settle, jumped, sent a chat line, changed the view), and the lock list of the game actions an offline
// player may perform. Each holds the walk itself, without a time limit.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "ui/core/UIString.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <cstdint>
#include <list>
#include <string>

// Sets the engine's awaited use in Begin and waits until the game's use handler has cleared it.
class WaitOnUseEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t objectType = 0;
    int32_t useKind = 0;
};

// Adds (once) or removes the pair {name, value} of the engine's action locks in Begin. Names compare with
// case.
class ChangeActionLockEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override { return false; }
    std::string Describe() override { return std::string(); }

    std::string lockName;
    int32_t lockValue = 0;
    bool unlock = false;
};

// Waits until a page of the HUD is shown (the overhead map: in the named view) or hidden.
class WaitOnShowEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    std::string pagePath;
    bool shown = false;
    std::string view;
};

// Waits until the player is at least the distance from where the wait began.
class MoveFromLocationEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override { return std::string(); }

    float distance = 0.0f;
    Vector3d startPosition;
    bool started = false;
};

// Waits until the player's soldier is in a jump.
class WaitOnJumpEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }
};

// Waits until the player sends a chat line: the chat's input history changes from what it held when the
// wait began.
class WaitOnChatEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override { return std::string(); }

    size_t linesAtBegin = 0;
    UIString lastAtBegin;
};

// Waits until the view is the third-person view behind the player (thirdPerson) or his own eyes (not).
class WaitOnThirdPersonEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    bool thirdPerson = true;
};

// Waits until the player has inspected each listed object within range, one a frame.
class WaitUntilFacingEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::list<uint32_t> remainingGuids;
    float maxDistanceSquared = 100.0f;
};

// Waits until every listed object is dead or gone; the player's empty weapon is refilled meanwhile.
class WaitUntilDestroyedEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::list<uint32_t> remainingGuids;
};

// Waits until an object of the class (ignoring case) was hacked in the offline game, and consumes that hack.
class WaitUntilHackedEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string targetName;
};

// Waits while the player carries an item of the class ("ALL": any item) outside the knife and tool holsters
// (and, in heavy armour, outside the holsters altogether).
class LoseEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    std::string itemName;
};

// Waits until the number of saved favourites changes.
class SaveFavoriteEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t favoriteCount = 0;
};

// Waits until the vehicle stands undeployed (or, accepting it, fully deployed).
class DeployVehicleEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    bool acceptDeployed = false;
    uint16_t vehicleGuid = 0;
};
