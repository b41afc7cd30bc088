// The receiver of every spatial walk: one call per primitive met, of the kind the walk found.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

struct EngineHandle;
class Material;
class MeshSequence;

// Every operation does nothing by default; receivers override the ones they want. A walk given a maximum
// sets primitiveLimit to it and offeredCount to 0 before it starts, and stops once offeredCount reaches the
// limit; receivers that want to be bounded add one to offeredCount per primitive they are offered. User
// words are pointer-sized so that a receiver's records can travel in them.
class GeometryCallback {
public:
    static constexpr int32_t kDefaultPrimitiveLimit = 2048;

    virtual ~GeometryCallback() = default;

    // A cylinder standing on the centre of its base, in world space.
    virtual void OnCylinder(const Vector3d& /*baseCentre*/, float /*height*/, float /*radius*/,
                            uintptr_t /*user1*/, uintptr_t /*user2*/)
    {
    }
    // A box given in its own space under a transform.
    virtual void OnBox(const Matrix& /*transform*/, const Vector3d& /*minimum*/, const Vector3d& /*maximum*/,
                       uintptr_t /*user1*/, uintptr_t /*user2*/)
    {
    }
    virtual void OnSphere(const Vector3d& /*centre*/, float /*radius*/, uintptr_t /*user1*/,
                          uintptr_t /*user2*/)
    {
    }
    // A triangle in model space with its model transform, or the animated instance whose transform to use
    // instead.
    virtual void OnModelTriangle(Material* /*material*/, const Vector3d& /*a*/, const Vector3d& /*b*/,
                                 const Vector3d& /*c*/, const Matrix* /*transform*/,
                                 MeshSequence* /*instance*/)
    {
    }
    // A triangle of a mesh section by vertex indices, while a mesh BSP is built.
    virtual void OnIndexedTriangle(uint16_t /*meshId*/, uint16_t /*sectionIndex*/, uint16_t /*i0*/,
                                   uint16_t /*i1*/, uint16_t /*i2*/)
    {
    }
    // A triangle of a mesh system: three vertices in the section's vertex format.
    virtual void OnMeshTriangle(int32_t /*vertexFormat*/, const char* const* /*meshName*/,
                                EngineHandle* /*material*/, const void* /*v0*/, const void* /*v1*/,
                                const void* /*v2*/)
    {
    }
    // A world-space triangle with its material's handle.
    virtual void OnTriangle(EngineHandle* /*material*/, const Vector3d& /*a*/, const Vector3d& /*b*/,
                            const Vector3d& /*c*/)
    {
    }
    // Full vertices in the section's format (in world space when the query had a transform) and a value of
    // the material.
    virtual void OnPrimitive8(int32_t /*vertexFormat*/, const char* const* /*meshName*/,
                              EngineHandle* /*material*/, const void* /*v0*/, const void* /*v1*/,
                              const void* /*v2*/, float /*materialValue*/)
    {
    }

    // One material name of a mesh system or sequence, from a material listing.
    virtual void OnMaterialName(const char* /*name*/) {}

    bool IsFull() const { return offeredCount >= primitiveLimit; }

    int32_t primitiveLimit = kDefaultPrimitiveLimit;
    int32_t offeredCount = 0;
};
