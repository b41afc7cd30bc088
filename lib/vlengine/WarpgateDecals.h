// The warpgates of the loaded map and the short-lived decals left where players and vehicles cross a gate's
// field and on the ground under that point.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <map>
#include <memory>

class WorldEngine;
class WorldHost;

struct WarpgateDecalSite {
    uint32_t key = 0;
    Vector3d position; // the gate's centre
    float timers[4] = {0.0f, 0.025f, 0.05f, 0.075f};
};

class WarpgateDecals {
public:
    // The gate's field: objects within this of the centre are looked at, and a point this near (in x and y)
    // is near a gate.
    static constexpr float kFieldRadius = 235.0f;
    // Gates farther than this from the camera do nothing.
    static constexpr float kCameraRange = 350.0f;
    // The client option bit that switches the decals on.
    static constexpr uint32_t kFeatureBit = 0x20000;
    // Decal slots per gate, and the time between two decals of one slot.
    static constexpr int kSlots = 4;
    static constexpr float kInterval = 0.1f;
    // The surface type of a gate's field.
    static constexpr int32_t kFieldSurface = 38;

    // The process's instance (made by the world controller), or null.
    static WarpgateDecals* Instance();

    WarpgateDecals(WorldEngine* engine, WorldHost* host);
    ~WarpgateDecals();

    // Nothing changes when a site with that key exists.
    void Add(uint32_t key, const Vector3d& position);
    void Remove(uint32_t key);
    void Clear();
    void Update(float dt);
    bool IsNearWarpgate(const Vector3d& point) const;

    const WarpgateDecalSite* Find(uint32_t key) const;
    size_t Count() const { return m_sites.size(); }

private:
    void UpdateSite(WarpgateDecalSite& site, float dt, const Vector3d& camera);

    WorldEngine* m_engine;
    WorldHost* m_host;
    std::map<uint32_t, std::unique_ptr<WarpgateDecalSite>> m_sites;
};
