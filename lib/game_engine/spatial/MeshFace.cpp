// Setting up a resolved face and its box, segment, vertical and drawing operations.
#include "game_engine/spatial/MeshFace.h"

#include "game_engine/mesh/EdgeCrossing.h"
#include "game_engine/render/DebugWireQueue.h"
#include "game_engine/render/Material.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/RaytraceTask.h"

#include <cmath>

// Prepares a resolved triangle and runs the box, segment and vertical queries on it. Setup derives
// the plane, bounds and projection axis that the tests read, so it has to come first. Each query
// method starts with Stamp, so a face reached repeatedly within one query is handled only the
// first time. The tests use the untransformed corners; TransformByBoth then carries hit points and
// plain triangles through the instance transform and the model transform.
Vector3d TransformByBoth(const Vector3d& p, const Matrix* transform, const Matrix* instanceTransform)
{
    Vector3d result = p;
    Vector3d moved;
    if (instanceTransform) {
        instanceTransform->TransformPoint(result, moved);
        result = moved;
    }
    if (transform) {
        transform->TransformPoint(result, moved);
        result = moved;
    }
    return result;
}

namespace {

EngineHandle* HandleOf(const MeshSectionMaterial& material)
{
    return material.material ? material.material->GetHandle() : nullptr;
}

} // namespace

void MeshFace::Setup(MeshSystemAABB* newOwner, int32_t newFaceIndex, const MeshSection* newSection,
                     const MeshSectionMaterial& newMaterial, const Vector3d newCorners[3])
{
    owner = newOwner;
    faceIndex = newFaceIndex;
    section = newSection;
    material = newMaterial;
    // A record filled again for another face must not keep its old stamp, or the running query
    // would take the new face for one already tested.
    queryStamp = -1;
    const Vector3d& a = corners[0] = newCorners[0];
    const Vector3d& b = corners[1] = newCorners[1];
    const Vector3d& c = corners[2] = newCorners[2];

    Vector3d normal = Cross(b - a, c - b);
    const float length = normal.Length();
    // A degenerate triangle gets a zero normal and a zero d. Both segment distances then come out
    // as 0, so IntersectSegment finds no crossing.
    normal = length < 1e-6f ? Vector3d{} : normal.Scaled(1.0f / length);
    plane.nx = normal.x;
    plane.ny = normal.y;
    plane.nz = normal.z;
    plane.d = -Dot(normal, c);
    plane.w = normal.z != 0.0f ? -1.0f / normal.z : 0.0f;

    bounds.SetEmpty();
    bounds.Grow(a);
    bounds.Grow(b);
    bounds.Grow(c);
    // The projection must not flatten the face to a line. Faces tilted less than 60 degrees from
    // level use xy; steeper ones drop x or y, whichever they span less. A wall spanning 4 in y and
    // 1 in x gets axis 1, the yz plane.
    if (std::fabs(normal.z) > 0.5f)
        projectionAxis = 2;
    else if (bounds.maximum.y - bounds.minimum.y >= bounds.maximum.x - bounds.minimum.x)
        projectionAxis = 1;
    else
        projectionAxis = 0;
}

bool MeshFace::Stamp()
{
    const int32_t query = MeshFaceCache::CurrentQuery();
    if (queryStamp == query)
        return false;
    // Marked before the caller runs its tests, so a face that fails them is not tried again in the
    // same query either.
    queryStamp = query;
    return true;
}

bool MeshFace::ContainsPlanePoint(const Vector3d& p) const
{
    bool (*crosses)(const Vector3d&, const Vector3d&, const Vector3d&);
    switch (projectionAxis) {
    case 0:
        crosses = CrossesEdgeXZ;
        break;
    case 1:
        crosses = CrossesEdgeYZ;
        break;
    case 2:
        crosses = CrossesEdgeXY;
        break;
    default:
        return false;
    }
    const Vector3d& a = corners[0];
    const Vector3d& b = corners[1];
    const Vector3d& c = corners[2];
    // An odd count of crossed edges means inside: 1 gives true, 0 or 2 false. Counting parity
    // makes the answer independent of the corners' winding.
    return (crosses(p, a, b) + crosses(p, b, c) + crosses(p, c, a)) % 2 == 1;
}

bool MeshFace::ProbeVertical(float x, float y, Vector3d out[3])
{
    if (!Stamp())
        return false;
    const Vector3d p{x, y, 0.0f};
    const Vector3d& a = corners[0];
    const Vector3d& b = corners[1];
    const Vector3d& c = corners[2];
    // The parity rule of ContainsPlanePoint, but in xy whatever the projection axis is. On a miss,
    // out is left untouched.
    if ((CrossesEdgeXY(p, a, b) + CrossesEdgeXY(p, b, c) + CrossesEdgeXY(p, c, a)) % 2 == 0)
        return false;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return true;
}

void MeshFace::IntersectSegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                                const Matrix* transform, const Matrix* instanceTransform,
                                const RaytraceCollider* collider)
{
    if (!Stamp())
        return;
    if (material.surfaceType == kSurfaceNodrawNocollide || material.surfaceType == kSurfaceNocollide)
        return;
    if (material.surfaceType == kSurfaceWarpgateDome && !(task.traceFlags & kRaytraceWarpgateDome))
        return;
    const float d0 = plane.Value(start);
    const float d1 = plane.Value(end);
    // The ends must lie on different sides, with a distance of 0 counted as behind: 2 and 0 pass,
    // 0 and -1 do not. Crossings from either side count. Passing also means that d0 and d1 differ,
    // which the division below relies on.
    if (!((d0 > 0.0f && d1 <= 0.0f) || (d0 <= 0.0f && d1 > 0.0f)))
        return;
    const Vector3d e = end - start;
    // The dot product equals d1 - d0. With d0 = 2 and d1 = -6, t is -2 / -8 = 0.25, a quarter of
    // the way along the segment.
    const float t = -d0 / Dot(e, plane.Normal());
    const Vector3d hit = start + e.Scaled(t);
    if (!ContainsPlanePoint(hit))
        return;
    // Measured before the transforms, so the task's best distance has to be in the mesh system's
    // space too.
    const float distanceSquared = start.DistanceSquared(hit);
    // At equal distance the earlier hit stays. The negated form also turns away a distance that is
    // not a number.
    if (!(distanceSquared < task.bestDistanceSquared))
        return;
    const Vector3d worldHit = TransformByBoth(hit, transform, instanceTransform);
    if (collider) {
        if (collider->guid == task.ignoreGuid)
            return;
        // Asked only about hits that would be the new nearest, and before this method writes to
        // the task, so a refusal does not replace the previous hit.
        if (task.receiver && !task.receiver->AcceptHit(collider->guid, worldHit, task))
            return;
        task.hitInstance = collider->handle;
        task.hitGuid = collider->guid;
    } else {
        task.hitInstance = nullptr;
        task.hitGuid = 0;
    }
    task.RecordHit(worldHit, distanceSquared);
    task.hitWords[0] = task.hitWords[1] = 0;
    // The plane and the corners are handed over untransformed, with the two transforms beside
    // them, whereas the hit point has already been carried through both.
    task.SetHitPlane(plane);
    task.hitTransform = transform;
    task.hitInstanceTransform = instanceTransform;
    task.hitMaterial = HandleOf(material);
    task.SetHitTriangle(corners[0], corners[1], corners[2]);
    task.hitMeshName = owner ? owner->GetMeshSystem()->GetSectionMeshName(section) : nullptr;
}

void MeshFace::Visit(const AABB& box, GeometryCallback& receiver, const Matrix* transform,
                     const Matrix* instanceTransform, int32_t flags)
{
    if (!Stamp())
        return;
    if (material.surfaceType == kSurfaceWarpgateDome && !(flags & kGatherWarpgateDome))
        return;
    // The bounds are untransformed, so the box must be given in the mesh system's space.
    if (!bounds.Overlaps(box))
        return;
    MeshSystemView* meshSystem = owner ? owner->GetMeshSystem() : nullptr;
    // Full vertices take precedence over model triangles when both are asked for. If both
    // full-vertex flags are set, the mark is still required. A face without an owner hands over
    // nothing in this form.
    if (flags & (kGatherMarkedFullVertices | kGatherFullVertices)) {
        if ((flags & kGatherMarkedFullVertices) && !(material.flags & kMaterialGatherMark))
            return;
        if (meshSystem) {
            const MeshFaceRef ref = owner->GetFaceRef(faceIndex);
            meshSystem->WalkTransformedTriangle(section, ref.vertices[0], ref.vertices[1], ref.vertices[2],
                                                receiver, instanceTransform, transform);
        }
        return;
    }
    if (flags & kGatherModelTriangles) {
        // The receiver takes one model transform: the instance's own is folded into it.
        Matrix combined;
        const Matrix* model = transform;
        if (instanceTransform) {
            if (transform)
                Matrix::Multiply(*instanceTransform, *transform, combined);
            else
                combined = *instanceTransform;
            // The combined matrix lives only until this call returns, so a receiver that needs it
            // later must copy the matrix itself. With neither transform given, model stays null.
            model = &combined;
        }
        receiver.OnModelTriangle(material.material, corners[0], corners[1], corners[2], model, nullptr);
        return;
    }
    // The default form passes the material's handle, not the material, and corners that already
    // carry both transforms.
    receiver.OnTriangle(HandleOf(material), TransformByBoth(corners[0], transform, instanceTransform),
                        TransformByBoth(corners[1], transform, instanceTransform),
                        TransformByBoth(corners[2], transform, instanceTransform));
}

void MeshFace::DebugDraw(const Matrix* transform, const Matrix* instanceTransform, uint32_t colour,
                         float value) const
{
    // Without a queue nothing is drawn. Stamp is not called, so drawing a face does not hide it
    // from the running query.
    if (DebugWireQueue* queue = DebugWireQueue::Get())
        queue->AddWireTri(TransformByBoth(corners[0], transform, instanceTransform),
                          TransformByBoth(corners[1], transform, instanceTransform),
                          TransformByBoth(corners[2], transform, instanceTransform), colour, value);
}
