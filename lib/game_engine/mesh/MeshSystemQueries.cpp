// Mesh-system box queries through the coarse selection (companion, collision representation, triangle tree
// and the portal system's mesh items) and the ray-trace service's tree query.
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalSystem.h"

namespace {

// A companion that names a system already passed would send the selection round for ever.
constexpr int kMaxCompanionSteps = 8;

// The box around the box's eight corners under the transform.
AABB TransformedBox(const AABB& box, const Matrix& transform)
{
    AABB out;
    out.SetEmpty();
    // The bits of corner choose the side on each axis: 5 takes maximum x, minimum y and maximum z.
    // All eight are needed because a rotation can make any of them an extreme.
    for (int corner = 0; corner < 8; ++corner)
        out.GrowTransformed(transform, (corner & 1) ? box.maximum.x : box.minimum.x,
                            (corner & 2) ? box.maximum.y : box.minimum.y,
                            (corner & 4) ? box.maximum.z : box.minimum.z);
    return out;
}

} // namespace

// Follows the companions until one system answers for itself, testing each system's own flags on
// the way. Null means that nothing may answer, which includes a chain longer than the step limit.
MeshSystem* MeshSystem::SelectCoarse(int32_t options)
{
    MeshSystem* system = this;
    for (int step = 0; step < kMaxCompanionSteps; ++step) {
        if ((system->flags & kNoTriangleTree) ||
            ((system->flags & kNoCoarseQueries) && (options & kQueryCoarse)))
            return nullptr;
        const bool companionAnswers = system->coarseCompanion &&
                                      !(options & (kQueryNoCompanion | kQueryNoCompanionFine)) &&
                                      ((system->flags & kAllCoarse) || (options & kQueryCoarse));
        if (!companionAnswers)
            return system;
        system = system->coarseCompanion;
    }
    return nullptr;
}

void MeshSystem::CoarseBoxQuery(const MeshBoxQuery& query, GeometryCallback& receiver)
{
    if (receiver.IsFull())
        return;
    MeshSystem* answering = SelectCoarse(query.options);
    if (!answering)
        return;
    // The collision representation replaces the tree and is emitted without being given the query
    // box.
    if (answering->collision && (answering->flags & kHasCollision) && (query.options & kQueryCollision)) {
        Matrix identity;
        identity.SetIdentity();
        answering->collision->EmitPrimitives(query.transform ? *query.transform : identity, query.scale,
                                             receiver, 0, 0);
        return;
    }
    if (!answering->triangleTree)
        return;
    const AABB box = query.boxTransform ? TransformedBox(query.box, *query.boxTransform) : query.box;
    answering->triangleTree->BoxQuery(box, receiver, query.transform, query.instanceTransform,
                                      query.gatherFlags);
    // The mesh items come from this system's portal system even when a companion's tree answered,
    // and only if the receiver still has room.
    if (!receiver.IsFull() && query.transform && query.portalState && portalSystem &&
        portalSystem->HasMeshItems())
        portalSystem->QueryMeshItems(box, receiver, *query.transform, *query.portalState);
}

void MeshSystem::CoarseQuery(const MeshBoxQuery& query, GeometryCallback& receiver)
{
    MeshBoxQuery swept = query;
    // Both moved corners are taken from query.box, since swept.box changes with the first Grow. A
    // box from 0 to 1 on x moved by 5 becomes 0 to 6.
    swept.box.Grow(query.box.minimum + query.motion);
    swept.box.Grow(query.box.maximum + query.motion);
    CoarseBoxQuery(swept, receiver);
}

// Uses this system's own tree, without companions or the bounds test that SegmentQuery makes
// first.
void MeshSystem::TreeQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                           const Matrix* transform, const Matrix* instanceTransform,
                           const RaytraceCollider* collider)
{
    if (!(flags & kNoTriangleTree) && triangleTree)
        triangleTree->SegmentQuery(task, start, end, transform, instanceTransform, collider);
}
