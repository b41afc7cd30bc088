// The world's spatial structures as the engine's queries reach them: the terrain, objects and water
// quadtrees, the sphere-pack factory, and the generic terrain.
#pragma once

#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/GroundTriangle.h"

#include <cstdint>
#include <vector>

struct EngineHandle;
class LeafNode;
class PortalRegion;
class PortalSystemState;
class QuadTree;
class SpherePackFactory;
struct RaytraceTask;

// Made once at engine start-up, empty until a map gives it its structures (by handle) and emptied when the
// map is left. The generic terrain is a flat plane at height 0 over -8192..16384 that stands in for missing
// terrain geometry in the gather walk. As a GeometryCallback it collects ground triangles for itself.
class Universe : public GeometryCallback, public EngineSingleton<Universe> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Universe;

    // Gather flags of the structures (the others go on to the mesh systems).
    enum GatherFlags : int32_t {
        kGatherTerrain = 0x01,
        kGatherObjects = 0x02,
        kGatherWater = 0x08,
        kNoGenericTerrain = 0x20,
    };
    // Kinds of GetQuadTreeTri.
    enum QuadTreeKind : int32_t { kTerrainTree = 1, kObjectsTree = 2, kWaterTree = 8 };
    // Triangles steeper than this are not collected; of the collected ones, those below kGroundNormalZ are
    // not stood on.
    static constexpr float kCollectNormalZ = 0.01f;
    static constexpr float kGroundNormalZ = 0.1f;

    Universe() = default;
    ~Universe() override;
    Universe(const Universe&) = delete;
    Universe& operator=(const Universe&) = delete;

    // Stores the four handles (any may be null) and publishes the terrain quadtree process-wide.
    void SetStructures(EngineHandle* spherePackFactory, EngineHandle* terrain, EngineHandle* objects,
                       EngineHandle* water);
    EngineHandle* GetSpherePackFactoryHandle() const { return m_spherePackFactory; }
    EngineHandle* GetTerrainHandle() const { return m_terrain; }
    EngineHandle* GetObjectsHandle() const { return m_objects; }
    EngineHandle* GetWaterHandle() const { return m_water; }
    SpherePackFactory* GetSpherePackFactory() const;
    QuadTree* GetTerrainQuadTree() const;
    QuadTree* GetWaterQuadTree() const;
    // The objects quadtree, or null; a handle of another type or without object is logged.
    QuadTree* GetObjectsQuadTree() const;
    // The terrain quadtree of the current universe, or null.
    static QuadTree* GetCurrentTerrain() { return s_currentTerrain; }

    // The gather walk: the receiver's limit becomes maxCount and its count 0; then what lies in the box
    // (point + boxMinimum to point + boxMaximum) goes to it from the objects (flag 0x02), water (0x08) and
    // terrain (0x01) quadtrees, the terrain's preceded by the two generic terrain triangles unless 0x20 is
    // set. The generic triangles are offered whatever the box and the receiver's count.
    void GatherGeometry(GeometryCallback& receiver, const Vector3d& point, const Vector3d& boxMinimum,
                        const Vector3d& boxMaximum, int32_t gatherFlags, int32_t maxCount);
    // The height under the point: of the walkable triangles of the objects and terrain within 1 unit in x
    // and y and 1000 in z, the one whose plane at (x, y) is nearest to the point's z; 0 and normal (0, 0, 1)
    // when there is none. found, when given, tells the two apart (flat ground at height 0 is ground).
    float GetGroundHeight(const Vector3d& point, Vector3d* normal = nullptr, bool* found = nullptr);
    // Traces the task's ray through the structures its kinds name (0x01 terrain, 0x02 objects, 0x08 water,
    // 0x04 sphere packs), filling the task's nearest hit and its result slots.
    void RayQuery(RaytraceTask& task, int32_t kinds);
    // The portal code of a point: (leaf id x 1024) | the region's space code of the objects leaf whose portal
    // system holds it, the region and leaf going to the outputs that are given; 14 (outside) otherwise.
    int32_t GetPortalCode(const Vector3d& point, PortalRegion** region = nullptr, LeafNode** leaf = nullptr);
    // The triangle under the point in the quadtree of the kind (1 terrain, 2 objects, 8 water); false for any
    // other kind or a missing tree.
    bool GetQuadTreeTri(int32_t kind, Vector3d& point, Vector3d corners[3]);
    // The instance state of the objects leaf with the id, or null.
    PortalSystemState* GetMeshStates(int32_t leafId);
    // The point's z on the terrain's triangle under it; 0 when there is none.
    float GetTerrainHeight(const Vector3d& point);
    // Collects the objects' and terrain's walkable triangles in the box into the ground-triangle list
    // (emptied first); returns their number.
    int32_t GatherGroundTriangles(const AABB& box);
    const std::vector<GroundTriangle>& GetGroundTriangles() const { return m_groundTriangles; }

    // Collects a triangle whose normal's z is above kCollectNormalZ.
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c) override;

private:
    EngineHandle* GenericTerrainMaterial();

    EngineHandle* m_terrain = nullptr;
    EngineHandle* m_objects = nullptr;
    EngineHandle* m_water = nullptr;
    EngineHandle* m_spherePackFactory = nullptr;
    std::vector<GroundTriangle> m_groundTriangles;
    EngineHandle* m_genericTerrain = nullptr;
    bool m_genericTerrainLooked = false;

    static inline QuadTree* s_currentTerrain = nullptr;
};
