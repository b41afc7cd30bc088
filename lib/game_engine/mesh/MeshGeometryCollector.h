// The geometry receiver that files the triangles of walked mesh systems into a welded triangle collector.
#pragma once

#include "game_engine/spatial/GeometryCallback.h"
#include "utils/InternedName.h"

class WeldedTriangleCollector;

// Takes the mesh-system triangle walk's triangles of unlit vertices (whose one texture pair fills both of
// the collector's pairs) and of fat vertices (two pairs); other vertex formats are ignored. Positions are
// moved by the walked mesh system's x and y offsets. A triangle files under its material's name with
// everything up to the first "+" cut off and further "+" signs dropped, or under "default" without a
// material.
class MeshGeometryCollector final : public GeometryCallback {
public:
    explicit MeshGeometryCollector(WeldedTriangleCollector& output) : m_output(output) {}

    void OnMeshTriangle(int32_t vertexFormat, const char* const* meshName, EngineHandle* material,
                        const void* v0, const void* v1, const void* v2) override;

    // The offsets of the mesh system about to be walked.
    void SetOffsets(float x, float y)
    {
        m_xOffset = x;
        m_yOffset = y;
    }

    // "a+b+c" gives "bc"; a name without "+" stays as it is; no material gives "default".
    static InternedName ExportName(EngineHandle* material);

private:
    WeldedTriangleCollector& m_output;
    float m_xOffset = 0.0f;
    float m_yOffset = 0.0f;
};
