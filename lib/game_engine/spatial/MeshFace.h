// A triangle of a mesh BSP resolved from its reference: corners, plane, bounds and material, with the box,
// segment and vertical tests that the tree's queries run on it.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/MeshSystemView.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

class GeometryCallback;
class MeshSection;
class MeshSystemAABB;
struct RaytraceCollider;
struct RaytraceTask;

// Gather flags of the box test: the form in which faces reach the receiver.
enum MeshGatherFlags : int32_t {
    kGatherFullVertices = 0x100,       // OnPrimitive8 with the section's full vertices
    kGatherMarkedFullVertices = 0x200, // the same, only for faces whose material carries kMaterialGatherMark
    kGatherModelTriangles = 0x400,     // OnModelTriangle in model space with the model transform
    kGatherWarpgateDome = 0x10000,     // faces of surface type "warpgate_dome" take part
};

// The face tests read these of a face's material.
enum MeshFaceMaterialCodes : int32_t {
    kSurfaceWarpgateDome = 38,
    kSurfaceNodrawNocollide = 46,
    kSurfaceNocollide = 47,
    kMaterialGatherMark = 0x800, // material flag selected by kGatherMarkedFullVertices
};

// Two transforms go with every query: the animated instance's own transform (applied first) and the model
// transform; either may be null.
struct MeshFace {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshfacecache;

    // Fills the record for the owner's face from its section and three corners: plane, bounds and projection
    // axis are derived, the stamp set to -1.
    void Setup(MeshSystemAABB* newOwner, int32_t newFaceIndex, const MeshSection* newSection,
               const MeshSectionMaterial& newMaterial, const Vector3d newCorners[3]);

    // Whether (x, y) lies inside the face's projection on the xy plane; the corners go out when it does.
    bool ProbeVertical(float x, float y, Vector3d out[3]);
    // Tests the segment (in the mesh system's space) against the face and records a nearer hit in the task.
    void IntersectSegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                          const Matrix* transform, const Matrix* instanceTransform,
                          const RaytraceCollider* collider);
    // Hands the face to the receiver in the form the gather flags ask for, when its bounds overlap the box.
    void Visit(const AABB& box, GeometryCallback& receiver, const Matrix* transform,
               const Matrix* instanceTransform, int32_t flags);
    // One debug wire triangle of the transformed corners.
    void DebugDraw(const Matrix* transform, const Matrix* instanceTransform, uint32_t colour,
                   float value) const;

    // Whether (x, y, z) on the face's plane lies inside it, tested on the face's projection plane.
    bool ContainsPlanePoint(const Vector3d& p) const;

    Vector3d corners[3];
    MeshSystemAABB* owner = nullptr; // null while the record is free
    int32_t faceIndex = -1;          // the owner's face number
    const MeshSection* section = nullptr;
    MeshSectionMaterial material;
    int32_t projectionAxis = 2; // 0 the xz plane, 1 the yz plane, 2 the xy plane
    Plane plane;                // unit normal, distance, and -1 / nz in w
    AABB bounds;
    int32_t queryStamp = -1; // the last query that tested the face

private:
    // False when the running query has tested the face already; marks it tested otherwise.
    bool Stamp();
};

// Applies instanceTransform, then transform, to p (each where given).
Vector3d TransformByBoth(const Vector3d& p, const Matrix* transform, const Matrix* instanceTransform);
