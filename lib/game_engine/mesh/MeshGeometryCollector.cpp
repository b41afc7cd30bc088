// The mesh geometry receiver: material names for the export, and unlit and fat vertices read as welded ones.
#include "game_engine/mesh/MeshGeometryCollector.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/mesh/WeldedTriangleCollector.h"
#include "game_engine/render/Material.h"

#include <cstring>
#include <string>

InternedName MeshGeometryCollector::ExportName(EngineHandle* material)
{
    // The type test has to precede the cast below, since the handle's object pointer does not
    // itself tell what it points at.
    if (!material || !material->object || material->type != EHT_MATERIAL)
        return InternedName("default");
    const char* name = static_cast<Material*>(material->object)->name.Text();
    if (!name)
        return InternedName("default");
    const char* plus = std::strchr(name, '+');
    if (!plus)
        return InternedName(name);
    std::string kept;
    // Copying starts after the first "+", so a name whose only "+" is its last character, such as
    // "wall+", gives an empty name and not "default".
    for (const char* c = plus + 1; *c; ++c)
        if (*c != '+')
            kept += *c;
    return InternedName(kept.c_str());
}

void MeshGeometryCollector::OnMeshTriangle(int32_t vertexFormat, const char* const*, EngineHandle* material,
                                           const void* v0, const void* v1, const void* v2)
{
    WeldedVertex welded[3];
    const void* vertices[3] = {v0, v1, v2};
    // One missing vertex drops the whole triangle before anything is read from the other two.
    if (!v0 || !v1 || !v2)
        return;
    if (vertexFormat == VertexFormat::kUnlit) {
        for (int i = 0; i < 3; ++i) {
            UnlitVertex v;
            // Copying the bytes into a local vertex avoids relying on the alignment or declared
            // type of the caller's buffer.
            std::memcpy(&v, vertices[i], sizeof(v));
            // The offsets move x and y, while z passes through unchanged. The single texture pair
            // is written twice because a welded vertex has two.
            welded[i] = {v.x + m_xOffset, v.y + m_yOffset, v.z, v.u, v.v, v.u, v.v};
        }
    } else if (vertexFormat == VertexFormat::kFat) {
        for (int i = 0; i < 3; ++i) {
            FatVertex v;
            std::memcpy(&v, vertices[i], sizeof(v));
            welded[i] = {v.x + m_xOffset, v.y + m_yOffset, v.z, v.u, v.v, v.u2, v.v2};
        }
    } else {
        // The vertex layout is unknown here, so nothing is read or filed.
        return;
    }
    m_output.AddTriangle(ExportName(material), welded[0], welded[1], welded[2]);
}
