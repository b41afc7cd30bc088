// The physics simulation's wrapper of an engine collision zone: the world geometry gathered around a point,
// and the last ground query with its answer.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct CollisionTri;
struct EngineHandle;
class PhysicsEngineServices;
struct ZoneBox;
struct ZoneCylinder;
struct ZoneSphere;

// Taken from the pool of PhysicsPools with Take and given back with Give, which releases its engine zone. The
// engine zone is made by the first region setter; until then every operation answers 0, false, null or an
// empty list.
class PhysicsZone {
public:
    // Where a fresh record's cached point lies, so that the first query always asks.
    static constexpr float kNoPoint = -1e9f;

    // A fresh record from the pool working through the services, or null when the pool is empty.
    static PhysicsZone* Take(PhysicsEngineServices* engine);
    // Releases the engine zone and gives the record back; null is ignored.
    static void Give(PhysicsZone* zone);

    // The region as a size about the point, or as a box relative to it with two values; both set the state
    // flags from the two options.
    void SetRegionSize(float size, bool optionA, bool optionB);
    void SetRegion(const Vector3d& minimum, const Vector3d& maximum, float value1, float value2, bool optionA,
                   bool optionB);
    // The engine state flags of the two options: 0x80 plus 15 (a on) or 7 (a off), plus 0x40 with b on.
    static int32_t StateFlags(bool optionA, bool optionB);
    // The state bit that has a gather take the water in.
    static constexpr int32_t kGatherWater = 0x08;

    void Clear();
    bool Acquire(const Vector3d& point);
    void ReAcquire(const Vector3d& point);
    void Render();
    bool IsDirty();
    // Asks the engine for the zone's last query point, keeps and returns it.
    const Vector3d& GetLastQueryLocation();
    const ZoneCylinder* GetCylinders(int32_t& count);
    const ZoneSphere* GetSpheres(int32_t& count);
    const ZoneBox* GetOBBs(int32_t& count);
    const CollisionTri* GetWorld(int32_t& count);
    // The ground height at the cached point (set it first), with the surface words and the query key when
    // asked.
    void UpdateGroundZ(bool withSurface);
    void SetWaterOffset(float offset);
    // Sets the engine zone's state word as it is (no zone yet: nothing).
    void SetState(int32_t state);
    // Releases the engine zone; the record keeps its other values.
    void Release();

    // Whether the zone's gathers take the water in (its state has the water bit).
    bool GathersWater() const { return m_zone != nullptr && (m_state & kGatherWater) != 0; }
    // The world box the last gather covered (the region about the point it gathered at).
    void GetGatheredBox(Vector3d& minimum, Vector3d& maximum) const;
    // The height added to the water the zone gathers.
    float GetWaterOffset() const { return m_waterOffset; }

    EngineHandle* Handle() const { return m_zone; }
    bool HasZone() const { return m_zone != nullptr; }

    Vector3d cachedPoint{kNoPoint, kNoPoint, kNoPoint};
    float groundHeight = 0.0f;
    int32_t surface[3] = {0, 0, 0};
    int32_t queryKey = 0;

private:
    bool MakeZone();

    PhysicsEngineServices* m_engine = nullptr;
    EngineHandle* m_zone = nullptr;
    Vector3d m_lastQuery;
    int32_t m_state = 0;
    Vector3d m_regionMinimum;
    Vector3d m_regionMaximum;
    Vector3d m_gatheredAt;
    float m_waterOffset = 0.0f;
};
