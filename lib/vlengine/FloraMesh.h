// A detail-flora mesh captured once from the engine into plain triangle arrays, and the baking of one placed
// instance of it (turned to the ground's slope, scaled, tinted by the terrain colour and lit) into a shared
// vertex array.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

class WorldEngine;

// The vertex layout of captured triangles and of the shared arrays the detail display draws (24 bytes).
struct FloraVertex {
    float x, y, z;
    uint32_t colour; // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(FloraVertex) == 24, "flora vertices are drawn as 24-byte records");

// The light tint of the detail flora, shared by every instance; the detail display sets it from the fog.
struct DetailFloraTint {
    static int32_t red;
    static int32_t green;
    static int32_t blue;
};

// Turns the tilt (angles[1] pitch, angles[2] heading) of a ground normal into the angles of an instance that
// leans with the ground and faces yaw; angles are 16384 units a turn.
void TiltToEulerAngles(int32_t angles[3], int32_t yaw);

class FloraMesh final : public GeometryCallback {
public:
    // The vertex formats whose triangles are captured: both begin with position, normal and texture
    // coordinate. The unlit format's corners are taken in reverse order.
    static constexpr int32_t kUnlitFormat = 2;
    static constexpr int32_t kFatFormat = 6;

    FloraMesh() = default;

    // Captures the mesh system of that name through the engine; false when there is no such mesh (or no
    // engine), which leaves the mesh empty.
    bool Capture(WorldEngine* engine, InternedName name);

    void OnMeshTriangle(int32_t vertexFormat, const char* const* meshName, EngineHandle* material,
                        const void* v0, const void* v1, const void* v2) override;

    // Bakes one instance at position into out and widens bounds (min x, y, z, max x, y, z). True with nothing
    // added on a cell that is missing, base, road or lake bed; false (nothing added) when the instance would
    // take out past maxVertices. Lighting 0 shades by height, otherwise by the turned normals (2 greys the
    // ground colour).
    bool EmitInstance(const Vector3d& position, const Vector3d& groundNormal, float horizontalScale,
                      float verticalScale, std::vector<FloraVertex>& out, float bounds[6],
                      uint32_t maxVertices, int32_t yaw, int32_t lighting) const;

    InternedName Name() const { return m_name; }
    const std::vector<FloraVertex>& Vertices() const { return m_vertices; }
    const std::vector<Vector3d>& Normals() const { return m_normals; }

private:
    InternedName m_name{"null"};
    std::vector<FloraVertex> m_vertices;
    std::vector<Vector3d> m_normals;
};
