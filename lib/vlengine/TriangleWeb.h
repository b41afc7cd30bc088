// The terrain triangles within 40 units of a low viewer, drawn as a mesh that fades in as the viewer comes
// within 12 units of the ground, so the ground shows right under the viewer.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <cstdint>
#include <memory>

struct EngineHandle;
class GroundHeightCache;
class MapQuery;
class WorldEngine;
class WorldHost;

class TriangleWeb final : public GeometryCallback {
public:
    static constexpr float kRadius = 40.0f;
    // The vertex format of terrain triangles, the only ones taken.
    static constexpr int32_t kTerrainKind = 2;

    // The host (may be null) holds the rebuild bit of the render flag word.
    TriangleWeb(MapQuery& query, WorldEngine& engine, WorldHost* host);
    ~TriangleWeb() override;

    // Terrain triangles from the map query's walk go into the mesh.
    void OnPrimitive8(int32_t kind, const char* const* meshName, EngineHandle* material, const void* v0,
                      const void* v1, const void* v2, float value) override;

    // Draws the web for a viewer, rebuilding it after 8 units of horizontal movement.
    void Draw(const Vector3d& viewer);
    // A new "map00" mesh of the terrain triangles around the centre.
    void Build(const Vector3d& centre, float radius);
    // An empty "map00" mesh.
    void Reset();

    EngineHandle* Mesh() const { return m_mesh; }
    int32_t TriangleCount() const { return m_triangleCount; }
    float FallbackHeight() const { return m_fallbackHeight; }
    const Vector3d& BuildCentre() const { return m_buildCentre; }

private:
    void NewMesh();

    MapQuery& m_query;
    WorldEngine& m_engine;
    WorldHost* m_host;
    EngineHandle* m_mesh = nullptr;
    float m_fallbackHeight = 0.0f;
    Vector3d m_buildCentre{1.0e9f, 1.0e9f, 0.0f};
    float m_radius = 0.0f;
    float m_radiusSquared = 0.0f;
    Vector3d m_collectCentre;
    float m_fixupX = 0.0f;
    float m_fixupY = 0.0f;
    int32_t m_triangleCount = 0;
    Vector3d m_probePoint{1.0e9f, 1.0e9f, 1.0e9f};
    std::unique_ptr<GroundHeightCache> m_heights;
};
