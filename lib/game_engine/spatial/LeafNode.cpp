// Leaves: creation with their world box and instance state, matrices from the shared ring, placement and
// report.
#include "game_engine/spatial/LeafNode.h"

#include "game_engine/spatial/LeafNodeExtra.h"

#include <cstring>

// Ties a placed mesh system instance to its world box, its matrices and its instance state. The
// matrices sit in a ring record that another leaf can take over, so they are reached through
// GetExtra, which fetches a new record when the link is null. The constructor stores the placement
// before it computes the box, because the box needs the world matrix and that is built from the
// placement.
LeafNode::LeafNode() : handle{nullptr, EHT_RELEASED}
{
}

LeafNode::LeafNode(InternedName name, int32_t newId, const Vector3d& newPosition, const Vector3d& newScale,
                   const int32_t newRotation[3])
    : id(newId), position(newPosition), scale(newScale), meshSystemName(name), handle{this, EHT_LEAF_NODE}
{
    rotation[0] = newRotation[0];
    rotation[1] = newRotation[1];
    rotation[2] = newRotation[2];
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
        flags |= kScaled;
    worldBox.Clear();
    meshSystem = MeshSystemInstanceView::Find(name);
    if (!meshSystem)
        return;
    flags |= kHasMeshSystem;
    ComputeWorldBox();
    const bool mayMakePortalSystem = std::strncmp(name.Text(), "map", 3) != 0;
    portalState = meshSystem->CreateInstanceState(mayMakePortalSystem, *this);
}

LeafNode::~LeafNode()
{
    // The ring outlives the leaf, and Next writes through a record's owner when it hands the
    // record out again, so the record must stop pointing here.
    if (extra && extra->owner == this)
        extra->owner = nullptr;
    extra = nullptr;
    if (portalState && meshSystem)
        meshSystem->ReleaseInstanceState(portalState);
    portalState = nullptr;
}

LeafNode* LeafNode::FromHandle(const EngineHandle* handle)
{
    // The type is checked before the cast because it alone tells what object points to. A
    // default-constructed leaf carries EHT_RELEASED and so gives null.
    if (!handle || handle->type != EHT_LEAF_NODE)
        return nullptr;
    return static_cast<LeafNode*>(handle->object);
}

void LeafNode::ComputeWorldBox()
{
    const AABB box = meshSystem->GetBounds();
    const Matrix& world = GetWorldMatrix();
    // Growing from a zero box instead would pull the origin into the result.
    worldBox.SetEmpty();
    // Bits 0, 1 and 2 of corner pick the maximum in x, y and z: 5 is binary 101, so maximum x,
    // minimum y, maximum z. All eight are carried over because a rotation can make any of them the
    // outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3d p{corner & 1 ? box.maximum.x : box.minimum.x,
                         corner & 2 ? box.maximum.y : box.minimum.y,
                         corner & 4 ? box.maximum.z : box.minimum.z};
        Vector3d moved;
        world.TransformPoint(p, moved);
        worldBox.Grow(moved);
    }
}

LeafNodeExtra& LeafNode::GetExtra()
{
    // Next nulls the link of the leaf it displaces, so a link that is still set leads to this
    // leaf's own matrices.
    if (!extra)
        extra = LeafNodeExtra::Next(*this);
    return *extra;
}

const Matrix& LeafNode::GetWorldMatrix()
{
    return GetExtra().world;
}

const Matrix& LeafNode::GetInverseMatrix()
{
    return GetExtra().inverse;
}

MeshInstancePlacement LeafNode::GetPlacement()
{
    LeafNodeExtra& record = GetExtra();
    MeshInstancePlacement placement;
    // Both pointers lead into the ring record, so they describe this leaf only until another leaf
    // takes that record.
    placement.world = &record.world;
    placement.inverse = &record.inverse;
    placement.scale = scale;
    placement.inverseLargestScale = record.inverseLargestScale;
    placement.portalState = portalState;
    placement.id = id;
    placement.leaf = this;
    return placement;
}

void LeafNode::SetTransform(const Vector3d& newPosition, const Vector3d& newScale,
                            const int32_t newRotation[3])
{
    position = newPosition;
    scale = newScale;
    rotation[0] = newRotation[0];
    rotation[1] = newRotation[1];
    rotation[2] = newRotation[2];
    // An owner left set would make Next null this leaf's newer link once the ring came round to
    // the old record.
    if (extra && extra->owner == this)
        extra->owner = nullptr;
    extra = nullptr;
}

void LeafNode::GetLeafNodeInfo(LeafNodeInfo& out)
{
    LeafNodeExtra& record = GetExtra();
    out.name = meshSystem ? meshSystem->GetName().Text() : "null";
    out.id = id;
    if (meshSystem)
        out.meshBox = meshSystem->GetBounds();
    else
        out.meshBox.Clear();
    out.worldBox = worldBox;
    out.position = position;
    out.scale = scale;
    out.rotation[0] = rotation[0];
    out.rotation[1] = rotation[1];
    out.rotation[2] = rotation[2];
    out.world = &record.world;
    out.inverse = &record.inverse;
    out.handle = &handle;
    out.meshSystemHandle = meshSystem ? meshSystem->GetHandle() : nullptr;
}

PortalSystem* LeafNode::GetPortalRegion()
{
    return meshSystem ? meshSystem->GetPortalSystem() : nullptr;
}
