// A moving object's portal regions: the hull test, the universe query and the two remembered slots.
#include "game_engine/core/PortalMembership.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/spatial/ConvexHull.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalRegion.h"
#include "game_engine/spatial/Universe.h"

PortalMembership::PortalMembership() : handle{this, EHT_PORTAL_MEMBERSHIP}
{
}

PortalMembership::~PortalMembership()
{
    handle.object = nullptr;
}

LeafNode* PortalMembership::CellLeaf() const
{
    // Leaves live in the memory manager's pool: a released one keeps a released handle, a reused one another
    // id, and neither may be asked about a hull of the leaf that was there before.
    if (!cell || !leaf || leaf->handle.type != EHT_LEAF_NODE || leaf->handle.object != leaf ||
        leaf->id != leafId)
        return nullptr;
    return leaf;
}

int32_t PortalMembership::Update(const Vector3d& position)
{
    if (lastPosition.DistanceSquared(position) < kMinimumMoveSquared)
        return currentCode;
    lastPosition = position;

    if (LeafNode* placed = CellLeaf()) {
        Vector3d local;
        placed->GetInverseMatrix().TransformPoint(position, local);
        if (cell->ContainsPoint(local)) {
            ActiveSlot().position = position;
            return Finish(position);
        }
    }

    cell = nullptr;
    leaf = nullptr;
    leafId = 0;
    PortalRegion* region = nullptr;
    LeafNode* found = nullptr;
    Universe* universe = Universe::Get();
    currentCode = universe ? universe->GetPortalCode(position, &region, &found) : kOutside;
    if (region && found) {
        cell = region->currentHull;
        leaf = found;
        leafId = found->id;
    }

    if (currentCode == slotA.code) {
        slotA.position = position;
        activeSlot = 1;
    } else if (currentCode == slotB.code) {
        slotB.position = position;
        activeSlot = 0;
    } else if (slotA.ExpireIfMoved(position)) {
        slotA.Set(currentCode, position);
        activeSlot = 1;
    } else {
        slotB.Set(currentCode, position);
        activeSlot = 0;
    }
    return Finish(position);
}

int32_t PortalMembership::Finish(const Vector3d& position)
{
    OtherSlot().ExpireIfMoved(position);
    if (meshSequence)
        meshSequence->SetOutside(IsOutside());
    return currentCode;
}
