// What the collision structures read of a mesh system: its name, flags, bounds and offsets, the walk over
// its triangles by index, and the lookups that turn a triangle's indices into corners and a material.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"

#include <cstdint>

class GeometryCallback;
class Material;
class MeshSection;

// The material facts of a mesh section that the collision tests consult.
struct MeshSectionMaterial {
    Material* material = nullptr; // the section's material; null when it has none
    int32_t surfaceType = 0;      // the material's surface type code (0 "default")
    uint32_t flags = 0;           // the material's flags word
};

// Implemented by the mesh system. Sections are handed out as opaque pointers that stay valid while the mesh
// system lives.
class MeshSystemView {
public:
    // Mesh system flags the collision structures read.
    enum Flags : uint32_t {
        kUsesCollisionRepresentation = 0x80,
        kNoMeshBsp = 0x2000,
    };

    virtual ~MeshSystemView() = default;

    virtual const char* GetName() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual AABB GetBounds() const = 0;
    // Subtracted from x and y of what was stored, so the system sits at its own origin.
    virtual float GetOffsetX() const = 0;
    virtual float GetOffsetY() const = 0;

    // Every triangle of every section to OnIndexedTriangle (mesh number, section index, three vertex
    // indices); the sections of the level-of-detail portal spaces are left out.
    virtual void WalkIndexedTriangles(GeometryCallback& receiver) = 0;
    // The section at that index of the mesh with that number; null when there is none.
    virtual const MeshSection* FindSection(int32_t meshId, int32_t sectionIndex) = 0;
    // The positions of three vertices of the section; false when an index lies beyond its vertices.
    virtual bool GetTrianglePositions(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                      Vector3d corners[3]) = 0;
    virtual MeshSectionMaterial GetSectionMaterial(const MeshSection* section) = 0;
    // The name of the mesh that holds the section.
    virtual const char* GetSectionMeshName(const MeshSection* section) = 0;
    // Hands one triangle of the section to OnPrimitive8 with its full vertices, the positions transformed by
    // firstTransform and then by secondTransform, each where it is given.
    virtual void WalkTransformedTriangle(const MeshSection* section, int32_t i0, int32_t i1, int32_t i2,
                                         GeometryCallback& receiver, const Matrix* firstTransform,
                                         const Matrix* secondTransform) = 0;
};
