// The world's geometric questions about the loaded map: ground height and slope under a point, the
// triangles near a point and the portal region of a point; and the quadtrees that make up the engine's
// collision world.
#pragma once

#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/GroundTriangle.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

struct EngineHandle;
class WorldEngine;

// Not reentrant: a query must not start another query.
class MapQuery : public GeometryCallback {
public:
    // Triangles below this nz are not collected; below kMinimumUsedNz they are never used for a height.
    static constexpr float kMinimumCollectedNz = 0.01f;
    static constexpr float kMinimumUsedNz = 0.1f;
    // The flags of the terrain walk for another receiver.
    static constexpr int32_t kTerrainCallbackFlags = 512;

    // The process's instance.
    static MapQuery& Instance();

    explicit MapQuery(WorldEngine* engine = nullptr) : m_engine(engine) {}
    ~MapQuery() override;

    void SetEngine(WorldEngine* engine) { m_engine = engine; }
    WorldEngine* GetEngine() const { return m_engine; }

    // Computes the triangle's plane and, when nz is above 0.01, appends it to the list being filled.
    void OnTriangle(EngineHandle* material, const Vector3d& a, const Vector3d& b, const Vector3d& c) override;

    // The virtual space's triangles, or those of the map objects and then the terrain; answers the list's
    // size.
    int32_t CollectGroundTriangles(const Vector3d& minimum, const Vector3d& maximum,
                                   std::vector<GroundTriangle>& list, int32_t flags);
    int32_t CollectWaterTriangles(const Vector3d& minimum, const Vector3d& maximum,
                                  std::vector<GroundTriangle>& list);
    // The terrain's triangles in the box of radius r and 100 units up and down, handed to another receiver.
    void CollectTerrainTriangles(GeometryCallback& callback, const Vector3d& point, float radius);

    // The height of the upward surface nearest to the point's own height within 1000 units, with the
    // ground's orientation in angles (all 0 when nothing lies under the point); 0 when there is none.
    float HeightAt(const Vector3d& point, int32_t angles[3]);
    // Among the usable triangles the point is over, the plane height nearest the point's z (the first of
    // equal distances wins) and its normal; 0 with the normal untouched when there is none.
    float NearestPlaneHeight(const Vector3d& point, const std::vector<GroundTriangle>& list,
                             Vector3d& normal);
    // The highest plane height above 0 of the usable triangles over (x, y) and its value; 0 and null when
    // none lies above 0.
    float HighestTriangleAt(float x, float y, const std::vector<GroundTriangle>& list, EngineHandle*& value);
    // Even-odd test in x and y with half-open edges; never over a triangle with nz below 0.1.
    static bool IsPointOverTriangle(const GroundTriangle& triangle, float x, float y);
    static float PlaneHeightAt(const GroundTriangle& triangle, float x, float y);

    // The portal region of the virtual space, or else of the map objects, that contains the point.
    EngineHandle* LocatePortal(const Vector3d& point);

    // Each setter hands the engine its collision world again.
    void SetDynamicObjectsTree(EngineHandle* tree);
    void SetMapObjectsTree(EngineHandle* tree);
    void SetTerrainAndWaterTrees(EngineHandle* terrain, EngineHandle* water);
    // Also clears the water tree; the hand-over then names no water.
    void SetVirtualSpaceTree(EngineHandle* tree);
    void RefreshCollisionTrees();
    // The map's release: every tree but the dynamic objects' is forgotten, without telling the engine.
    void ReleaseMapTrees();

    InternedName mapName{"null"};
    EngineHandle* mapObjectsTree = nullptr;
    EngineHandle* terrainTree = nullptr;
    EngineHandle* waterTree = nullptr;
    EngineHandle* dynamicObjectsTree = nullptr;
    EngineHandle* virtualSpaceTree = nullptr;

private:
    void HandOverTrees(bool withWater);
    int32_t Collect(EngineHandle* tree, const Vector3d& minimum, const Vector3d& maximum,
                    std::vector<GroundTriangle>& list, int32_t flags);

    WorldEngine* m_engine = nullptr;
    std::vector<GroundTriangle>* m_output = nullptr;
    std::vector<GroundTriangle> m_triangles;
};
