// Every waypoint by name, the "wc_create" and "wc_remove" commands, and the per-frame fading and drawing of
// the markers.
#pragma once

#include "utils/CommandHandler.h"
#include "vlengine/Waypoint.h"

#include <map>
#include <memory>

class WorldEngine;

class WaypointCommands : public CommandHandler {
public:
    enum Command { kCreate, kRemove };
    // Closer than this (horizontally) the marker shows and the far effect fades.
    static constexpr float kFadeDistance = 150.0f;

    // The process's waypoints (made and deleted by the world controller), or null.
    static WaypointCommands* Instance();

    explicit WaypointCommands(WorldEngine* engine);
    ~WaypointCommands() override;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // False when the name exists.
    bool AddWaypoint(InternedName name, const Vector3d& position, int32_t flags, uint32_t colour);
    // The same with the decals that the waypoint ends when it goes (flag kEndsDecals).
    bool AddWaypoint(InternedName name, const Vector3d& position, int32_t flags, uint32_t colour,
                     InternedName decalName, const Vector3d& decalPosition);
    // False when absent.
    bool RemoveWaypoint(InternedName name);
    bool HasWaypoint(InternedName name) const;
    void SetWaypointColour(InternedName name, uint32_t colour);
    // Once a frame while a map is loaded: number icons, fading far effects and near markers.
    void UpdateAll(float dt);
    void RemoveAll();

    const Waypoint* Find(InternedName name) const;
    size_t Count() const { return m_waypoints.size(); }

private:
    std::unique_ptr<Waypoint> Build(InternedName name, const Vector3d& position, int32_t flags,
                                    uint32_t colour);
    void Release(Waypoint& waypoint);
    void Create(const std::vector<std::string>& args);
    void Remove(const std::vector<std::string>& args);

    WorldEngine* m_engine;
    // Ordered by the name pointer (the names are interned).
    std::map<InternedName, std::unique_ptr<Waypoint>> m_waypoints;
};
