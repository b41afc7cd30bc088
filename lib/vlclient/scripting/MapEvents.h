// The events that teach the navigation tools: waypoints placed and reached, the overhead map turned to a
// continent, zoomed and watched, the radar's range, and the map's facility information staged without a
// server (hot spots and building status).
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <cstdint>
#include <string>

// Places the player's waypoint in the current zone: on the ground (kind 4), or with a height (kind 11).
class SetWaypointEvent : public ScriptEvent {
public:
    static constexpr int32_t kGroundWaypoint = 4;
    static constexpr int32_t kHeightWaypoint = 11;

    bool Update() override;
    std::string Describe() override;

    Vector3d position;
    int32_t zoneId = 0;
};

// Without a radius: waits until the player has a ground waypoint. With one: waits until the player is within
// it of the waypoint (a ground one in the plane, one with a height in three dimensions), then removes both.
class WaitWaypointEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    float radiusSquared = 2.0f;
};

class SelectContinentEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t continentId = 0;
};

// Waits until the player has opened the continent's map (selected, and out of the global view).
class WaitUntilSelectedContinentEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t continentId = 0;
};

// Waits until the overhead map shows the zoom level.
class MapZoomEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    int32_t zoomLevel = 0;
};

// Waits until the radar shows the range.
class RadarRangeEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    float radarRange = 0.0f;
};

// The first key location marks the current zone's hot spots: three decoys up to 1000 above it in both
// coordinates, then the location itself. The second shows nothing.
class SetKeyLocationEvent : public ScriptEvent {
public:
    static constexpr float kDecoySpread = 1000.0f;

    bool Update() override;
    std::string Describe() override { return std::string(); }

    bool second = false;
    Vector3d position;
};

// Gives every building of the current zone that carries the name the owner and resource level, as the
// server's status would, and powers its generator, resources and spawn tubes up.
class BuildingInfoEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override { return std::string(); }

    std::string buildingName;
    int32_t empire = -1;
    int32_t resourceLevel = 0;
};
