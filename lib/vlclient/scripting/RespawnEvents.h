// The events that stage a soldier's life cycle in an offline mission: the respawn map and the one respawn
// choice the player must take, the respawn choices themselves, the drop-pod map, the drop pod's launch,
// the wait for a drop spot, zone loads and the mission page.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <cstdint>
#include <string>

// Opens the map view (even for a dead player) and the overhead map's respawn selection at the player.
class ShowRespawnEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }
};

// Allows only the respawn choice of the type and waits until the player has taken it.
class WaitOnRespawnEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t respawnType = 0;
};

// Offers or withdraws a respawn choice in the current zone. Types beyond 0..5 do nothing.
class ChangeSpawnPointEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t respawnType = 0;
    bool available = false;
    Vector3d position;
};

// Raises the drop sequence's start (event 145) once and waits for its map stage (147), then opens the map in
// its drop-pod mode for the zone.
class ShowDropPodUiEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t zoneId = 0;
    bool started = false;
};

// Seats the player in a new drop pod in its first frame and launches the pod in its second.
class LaunchDropPodEvent : public ScriptEvent {
public:
    static constexpr uint16_t kDropPodGuid = 12000;

    bool Update() override;
    std::string Describe() override;

    int32_t step = 0;
};

// Withholds the drop zone while the player picks a drop spot, and ends once the spot moved.
class WaitUntilDropZoneEvent : public ScriptEvent {
public:
    void Begin() override;
    bool Update() override;
    std::string Describe() override;

    int32_t zoneId = 0;
    float startX = 0.0f;
    float startY = 0.0f;
};

// Loads the zone's map.
class ZoneEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t zoneId = 0;
};

// Waits until the player is in the zone and no map load is pending.
class WaitUntilZoneEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t zoneId = 0;
};

// Ends the running training and shows the mission page.
class ShowMissionSelectionEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;
};
