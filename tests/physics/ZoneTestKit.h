// Engine services whose collision zones are scripted by the test: each zone hands out the cylinders, boxes,
// spheres and triangles given to it and records what the physics asks of it; the sphere-pack query answers
// with the objects given.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/spatial/CollisionZone.h"
#include "physics/PhysicsEngineServices.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

// Plays the engine's collision services from data the test supplies and keeps a record of the
// requests. CreateCollisionZone makes a Zone, lets onCreate fill it and returns the address of its
// handle; later calls bring that handle back and ZoneOf finds the Zone by comparing addresses.
// Apart from a release, calls on a zone need a handle made by this object. Setting triangles
// raises the dirty flag, acquiring and asking report it, and GetWorld lowers it. Shape getters
// return pointers into the Zone's own vectors, so the test must not change those while the physics
// still reads them.
class FakeZoneServices final : public PhysicsEngineServices {
public:
    struct Zone {
        // The address of this member is the zone's identity towards the physics, so a Zone has to
        // stay where it was made.
        EngineHandle handle{nullptr, EHT_COLLISION_ZONE};
        bool released = false;
        // Region calls: "size 25", "box -10 -10 -5 10 10 3 0.5 0.5".
        std::vector<std::string> regions;
        std::vector<int32_t> states;
        std::vector<Vector3d> acquired;
        int clears = 0;
        int renders = 0;
        float waterOffset = 0.0f;
        bool dirty = false;
        Vector3d lastQuery;
        std::vector<ZoneCylinder> cylinders;
        std::vector<ZoneBox> boxes;
        std::vector<ZoneSphere> spheres;
        // Three corners per triangle; the zone hands them out as collision triangles.
        std::vector<Vector3d> corners;
        // These point at the corners and the normal of this same Zone. Copying a Zone or resizing
        // corners directly would leave them pointing at the wrong place; go through SetTriangles.
        std::vector<CollisionTri> triangles;
        // Shared by all triangles of the zone through a pointer, so changing it tilts every one of
        // them at once.
        Vector3d normal{0.0f, 0.0f, 1.0f};
        float groundHeight = 0.0f;
        std::vector<Vector3d> groundQueries;
        std::vector<int32_t> groundKeys;

        // The triangles from the corners (three a triangle).
        void SetTriangles(std::vector<Vector3d> points)
        {
            // The corners must be in their final storage before their addresses are taken below.
            corners = std::move(points);
            triangles.clear();
            // Corners left over after the last full triple are dropped: seven points give
            // triangles at 0 and 3, and at 6 the test 8 < 7 fails. Adding to i rather than
            // subtracting from size() also keeps an empty list from wrapping round.
            for (size_t i = 0; i + 2 < corners.size(); i += 3)
                triangles.push_back({{&corners[i], &corners[i + 1], &corners[i + 2]}, &normal, nullptr, 0});
            // Set for an empty list too, so taking the triangles away counts as a change.
            dirty = true;
        }
    };

    // Zones are kept, released or not, so tests can read them after the physics gave them back.
    Zone* ZoneOf(EngineHandle* handle)
    {
        // Released zones are found as well; a null or foreign handle matches nothing and gives
        // null.
        for (auto& zone : zones)
            if (&zone->handle == handle)
                return zone.get();
        return nullptr;
    }
    // The live zones made so far.
    std::vector<Zone*> LiveZones()
    {
        // Listed in the order of creation. The pointers stay good after a release, since zones are
        // not erased.
        std::vector<Zone*> live;
        for (auto& zone : zones)
            if (!zone->released)
                live.push_back(zone.get());
        return live;
    }

    // PhysicsEngineServices: no debug shapes, no bones.
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    void DebugCross(const Vector3d&, uint32_t, float) override {}
    void DebugBox(const Vector3d&, const Vector3d&, const Matrix&, uint32_t, float) override {}
    int32_t GetBoneIndex(EngineHandle*, InternedName) override { return 0; }
    bool GetBonePosition(EngineHandle*, int32_t, Vector3d&) override { return false; }
    bool GetBoneQuaternion(EngineHandle*, int32_t, Quaternion&) override { return false; }
    void SetBoneOffset(EngineHandle*, int32_t, const Vector3d&) override {}
    void SetQuat(EngineHandle*, int32_t, const Quaternion&) override {}
    void SetBoneRotation(EngineHandle*, int32_t, const EulerAngles16&) override {}

    EngineHandle* CreateCollisionZone() override
    {
        // A refusal leaves no trace: no zone is added and onCreate is not called.
        if (refuseZones)
            return nullptr;
        zones.push_back(std::make_unique<Zone>());
        Zone& zone = *zones.back();
        zone.handle.object = &zone;
        // Runs when the zone is already in the list and its handle is linked, but before the
        // physics has seen the handle.
        if (onCreate)
            onCreate(zone);
        return &zone.handle;
    }
    void ReleaseCollisionZone(EngineHandle* handle) override
    {
        // The zone is only marked, so its records can still be read. An unknown handle is ignored
        // here.
        if (Zone* zone = ZoneOf(handle))
            zone->released = true;
    }
    void SetAcquireRegion(EngineHandle* handle, float size) override
    {
        // The first word tells which overload was called; a size of 25.0f is recorded as "size
        // 25".
        ZoneOf(handle)->regions.push_back("size " + Text(size));
    }
    void SetAcquireRegion(EngineHandle* handle, const Vector3d& a, const Vector3d& b, float v1,
                          float v2) override
    {
        ZoneOf(handle)->regions.push_back("box " + Text(a.x) + " " + Text(a.y) + " " + Text(a.z) + " " +
                                          Text(b.x) + " " + Text(b.y) + " " + Text(b.z) + " " + Text(v1) +
                                          " " + Text(v2));
    }
    void SetCollisionZoneState(EngineHandle* handle, int32_t flags) override
    {
        ZoneOf(handle)->states.push_back(flags);
    }
    void ClearCollisionZone(EngineHandle* handle) override { ++ZoneOf(handle)->clears; }
    bool AcquireCollisionZone(EngineHandle* handle, const Vector3d& point) override
    {
        Zone* zone = ZoneOf(handle);
        zone->acquired.push_back(point);
        zone->lastQuery = point;
        // Reports the flag without lowering it, so repeated acquisitions keep answering true until
        // GetWorld has fetched the triangles.
        return zone->dirty;
    }
    void RenderCollisionZone(EngineHandle* handle) override { ++ZoneOf(handle)->renders; }
    bool IsCollisionZoneDirty(EngineHandle* handle) override { return ZoneOf(handle)->dirty; }
    Vector3d GetLastQueryLocation(EngineHandle* handle) override { return ZoneOf(handle)->lastQuery; }
    const ZoneCylinder* GetCylinders(EngineHandle* handle, int32_t& count) override
    {
        return Hand(ZoneOf(handle)->cylinders, count);
    }
    const ZoneBox* GetOBBs(EngineHandle* handle, int32_t& count) override
    {
        return Hand(ZoneOf(handle)->boxes, count);
    }
    const ZoneSphere* GetSpheres(EngineHandle* handle, int32_t& count) override
    {
        return Hand(ZoneOf(handle)->spheres, count);
    }
    const CollisionTri* GetWorld(EngineHandle* handle, int32_t& count) override
    {
        Zone* zone = ZoneOf(handle);
        // Fetching the triangles settles the change; the getters for cylinders, boxes and spheres
        // leave the flag alone.
        zone->dirty = false;
        return Hand(zone->triangles, count);
    }
    float GetGroundZ(EngineHandle* handle, const Vector3d& point) override
    {
        Zone* zone = ZoneOf(handle);
        zone->groundQueries.push_back(point);
        return zone->groundHeight;
    }
    float GetGroundZ(EngineHandle* handle, const Vector3d& point, int32_t surface[3], int32_t key) override
    {
        Zone* zone = ZoneOf(handle);
        zone->groundQueries.push_back(point);
        // Only this overload records a key, so groundKeys can be shorter than groundQueries. The
        // first two surface slots get fixed values and the third echoes the key, which lets a test
        // follow it through the caller.
        zone->groundKeys.push_back(key);
        surface[0] = 11;
        surface[1] = 22;
        surface[2] = key;
        return zone->groundHeight;
    }
    void SetWaterOffset(EngineHandle* handle, float offset) override { ZoneOf(handle)->waterOffset = offset; }
    void QuerySpherePacks(const Vector3d& centre, float radius, uint32_t kinds,
                          std::vector<void*>& values) override
    {
        queries.push_back({centre, radius, kinds});
        // The whole list is handed out whatever the centre, radius and kinds, and replaces what
        // the caller's vector held. Filtering is not imitated; the arguments are kept in queries
        // for the test to check.
        values = spherePacks;
    }

    struct Query {
        Vector3d centre;
        float radius;
        uint32_t kinds;
    };
    // Each Zone has its own allocation, so handles and triangle pointers survive the growth of the
    // container.
    std::deque<std::unique_ptr<Zone>> zones;
    bool refuseZones = false;
    // Called for every zone made, to script it before the physics reads it.
    std::function<void(Zone&)> onCreate;
    std::vector<void*> spherePacks;
    std::vector<Query> queries;

private:
    static std::string Text(float value)
    {
        char text[32];
        // %g drops trailing zeros and keeps six significant digits, so 0.5f reads "0.5" and -10.0f
        // reads "-10" in the recorded strings.
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    template <typename T> static const T* Hand(const std::vector<T>& list, int32_t& count)
    {
        count = static_cast<int32_t>(list.size());
        // An empty list is handed out as null with a count of 0, so callers must go by the count.
        return list.empty() ? nullptr : list.data();
    }
};

} // namespace physicstest
