// Mesh-item bounding-volume trees: building and writing, reading, drawing and queries.
#include "game_engine/spatial/MeshSystemAABV.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/mesh/ClipBox.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/ConvexHull.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/PortalRecordReader.h"
#include "game_engine/spatial/PortalRecordWriter.h"
#include "game_engine/spatial/PortalSpace.h"

#include <algorithm>
#include <cmath>

namespace {

// Bytes of the smallest node record: the flags and the bounds.
constexpr uint32_t kNodeBytes = 25;

// Builds, stores, reloads and walks a binary tree of boxes over mesh items, so that drawing and
// spatial queries can skip whole groups of items. Building halves a node's box along its longest
// axis and hands each half the items that overlap it, so one item may sit in several leaves.
// Writing emits the nodes in pre-order with flag bits for the children that follow, and reading
// relies on that order. The three walks share one shape: recurse into child A, loop on to child B,
// and call the items at a leaf.
bool Overlaps(const Vector3d& aMin, const Vector3d& aMax, const Vector3d& bMin, const Vector3d& bMax)
{
    // The comparisons are inclusive, so boxes that only touch count as overlapping: x ranges 4..8
    // and 8..16 meet at 8.
    return aMax.x >= bMin.x && aMin.x <= bMax.x && aMax.y >= bMin.y && aMin.y <= bMax.y && aMax.z >= bMin.z &&
           aMin.z <= bMax.z;
}

// Returns a reference, so a call can stand on the left of an assignment; Split moves one face of a
// box that way.
float& Axis(Vector3d& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

// The root starts with all the items and the union of their boxes. nodeCount starts at 1 for it,
// because MakeChild counts only the nodes it creates.
MeshSystemAABV::MeshSystemAABV(InternedName owner, const std::vector<MeshItem*>& buildItems,
                               PortalRecordWriter* writer)
    : name(owner), nodeCount(1), root(std::make_unique<AABVNode>()), m_built(true)
{
    root->items = buildItems;
    for (MeshItem* item : buildItems) {
        GrowBounds(root->boundsMin, root->boundsMax, item->boxMin);
        GrowBounds(root->boundsMin, root->boundsMax, item->boxMax);
        EngineLogPrintf(
            GetEngineLog(),
            "MeshItemAABV: Item (%s) (base name)(%s) Bound: (%0.2f,%0.2f,%0.2f) (%0.2f,%0.2f,%0.2f)\n",
            item->name.Text(), item->baseName.Text(), item->boxMin.x, item->boxMin.y, item->boxMin.z,
            item->boxMax.x, item->boxMax.y, item->boxMax.z);
    }
    // Splitting has to come before writing: it settles the node count and which leaf holds which
    // item.
    Split(*root, 0);
    if (writer) {
        EngineLogPrintf(GetEngineLog(), "Saving AABV Tree: %s.abv\n", name.Text());
        Write(*writer);
    }
}

// m_built stays false here, since the children come from the pool. An early return leaves root
// null, and drawing and queries then visit nothing.
MeshSystemAABV::MeshSystemAABV(InternedName owner, int32_t itemCount, MeshItem* const* itemArray,
                               PortalRecordReader& reader, bool named)
    : name(owner)
{
    if (named) {
        // The stored name is read only to step over it; the tree keeps the owner's name.
        std::string stored;
        if (!reader.Text(stored, false))
            return;
    }
    int32_t count = 0;
    // A node takes at least 25 bytes, so a count of 10 is refused unless 250 bytes remain. A count
    // of zero leaves an empty tree without stopping the reader.
    if (!reader.Count(count, kNodeBytes) || count == 0)
        return;
    nodeCount = count;
    root = std::make_unique<AABVNode>();
    root->boundsMin = root->boundsMax = {};
    // A constructor has no result, so a failed read shows in the stopped reader. root keeps the
    // nodes read up to that point.
    if (!ReadNode(reader, *root, 0, itemCount, itemArray))
        reader.Stop();
}

MeshSystemAABV::~MeshSystemAABV()
{
    // Only a built tree has separately allocated children. Those of a read tree belong to m_pool,
    // and deleting them here would free them twice. The root itself goes with its unique_ptr in
    // both cases.
    if (m_built && root) {
        DeleteBuilt(root->childA);
        DeleteBuilt(root->childB);
    }
}

void MeshSystemAABV::DeleteBuilt(AABVNode* node)
{
    if (!node)
        return;
    DeleteBuilt(node->childA);
    DeleteBuilt(node->childB);
    delete node;
}

// Makes the node a leaf, or gives it up to two children and treats each of them the same way.
// Items remain only in leaves.
void MeshSystemAABV::Split(AABVNode& node, int32_t depth)
{
    const Vector3d extent = node.boundsMax - node.boundsMin;
    int axis = 0;
    // Ties go to the earlier axis: extents 8, 8, 8 split x, and 4, 8, 8 split y.
    if (extent.y > extent.x)
        axis = 1;
    if (extent.z > extent.x && extent.z > extent.y)
        axis = 2;
    Vector3d e = extent;
    const float longest = Axis(e, axis);
    // The root is at depth 0, so no node lies deeper than 12. A longest side of exactly 4 is still
    // split. The depth and size limits also end the recursion where items overlap both halves
    // every time and their number never drops.
    if (node.items.size() < 2 || depth >= kMaxBuildDepth || longest < kMinimumExtent) {
        node.flags |= AABVNode::kLeaf;
        return;
    }
    // Records the axis by shifting kSplitX up 0, 1 or 2 bits for x, y or z.
    node.flags |= uint8_t(AABVNode::kSplitX << axis);
    Vector3d centre = node.boundsMin + (node.boundsMax - node.boundsMin).Scaled(0.5f);
    Vector3d aMax = node.boundsMax, bMin = node.boundsMin;
    // Both boxes share the centre plane: x from 0 to 16 gives 0..8 and 8..16, and an item at 6..10
    // goes into both.
    Axis(aMax, axis) = Axis(centre, axis);
    Axis(bMin, axis) = Axis(centre, axis);
    node.childA = MakeChild(node.boundsMin, aMax, node.items);
    node.childB = MakeChild(bMin, node.boundsMax, node.items);
    // Must follow both MakeChild calls, which read this list; clearing it sooner would leave child
    // B without items.
    node.items.clear();
    if (node.childA)
        Split(*node.childA, depth + 1);
    if (node.childB)
        Split(*node.childB, depth + 1);
}

// Collects the parent's items that overlap the given half. The caller owns the returned node; null
// means that no item reached the half, and nodeCount is then unchanged.
AABVNode* MeshSystemAABV::MakeChild(const Vector3d& boxMin, const Vector3d& boxMax,
                                    const std::vector<MeshItem*>& parentItems)
{
    auto child = std::make_unique<AABVNode>();
    for (MeshItem* item : parentItems)
        if (Overlaps(item->boxMin, item->boxMax, boxMin, boxMax)) {
            GrowBounds(child->boundsMin, child->boundsMax, item->boxMin);
            GrowBounds(child->boundsMin, child->boundsMax, item->boxMax);
            child->items.push_back(item);
        }
    if (child->items.empty())
        return nullptr;
    ++nodeCount;
    // Cuts the items' joint box back to the half, so the child can be smaller than its half but
    // not reach outside it. Items at x 6..10 and 12..14 in the half 8..16 give 8..14.
    child->boundsMin = {std::max(child->boundsMin.x, boxMin.x), std::max(child->boundsMin.y, boxMin.y),
                        std::max(child->boundsMin.z, boxMin.z)};
    child->boundsMax = {std::min(child->boundsMax.x, boxMax.x), std::min(child->boundsMax.y, boxMax.y),
                        std::min(child->boundsMax.z, boxMax.z)};
    return child.release();
}

void MeshSystemAABV::Write(PortalRecordWriter& out) const
{
    out.Text(name.Text());
    out.Int(nodeCount);
    int32_t leafItemNumber = 0;
    if (root)
        WriteNode(out, *root, leafItemNumber);
}

// Writes the node, then child A's whole subtree, then child B's. The child flags are set on the
// held node although the method is const, and they must be set before the flag byte goes out,
// since ReadNode learns from them which children follow.
void MeshSystemAABV::WriteNode(PortalRecordWriter& out, AABVNode& node, int32_t& leafItemNumber) const
{
    if (node.childA)
        node.flags |= AABVNode::kHasChildA;
    if (node.childB)
        node.flags |= AABVNode::kHasChildB;
    out.U8(node.flags);
    out.Vector(node.boundsMin);
    out.Vector(node.boundsMax);
    if (node.flags & AABVNode::kLeaf) {
        // A leaf adds two bytes for the number of items and two for each item, so three items make
        // 25 + 2 + 6 = 33 bytes. Reading looks the stored indices up in the item array.
        out.U16(uint16_t(node.items.size()));
        for (const MeshItem* item : node.items) {
            out.U16(uint16_t(item->index));
            EngineLogPrintf(GetEngineLog(), "Saving leaf item: %d = Index: %d Name: %s\n", leafItemNumber++,
                            item->index, item->name.Text());
        }
        if (node.items.empty())
            EngineLogPrintf(GetEngineLog(), "Invalid empty leaf node!!\n");
    }
    if (node.childA)
        WriteNode(out, *node.childA, leafItemNumber);
    if (node.childB)
        WriteNode(out, *node.childB, leafItemNumber);
}

// Returns null once nodeCount nodes are taken, so the child flags of a damaged record cannot make
// the pool grow without limit.
AABVNode* MeshSystemAABV::TakePoolNode()
{
    if (nextFree >= nodeCount)
        return nullptr;
    ++nextFree;
    // A deque leaves its elements in place when it grows at the end. ReadNode holds references to
    // parent nodes while children are added, and a vector could move them.
    m_pool.emplace_back();
    AABVNode* node = &m_pool.back();
    node->boundsMin = node->boundsMax = {};
    return node;
}

bool MeshSystemAABV::ReadNode(PortalRecordReader& in, AABVNode& node, int32_t depth, int32_t itemCount,
                              MeshItem* const* itemArray)
{
    // The record's flags decide how deep the recursion goes, so the stack needs this limit.
    if (depth >= kMaxReadDepth)
        return false;
    if (!in.Bytes(&node.flags, 1) || !in.Vector(node.boundsMin) || !in.Vector(node.boundsMax))
        return false;
    if (node.flags & AABVNode::kLeaf) {
        uint8_t bytes[2];
        if (!in.Bytes(bytes, 2))
            return false;
        const uint16_t count = RecordU16(bytes);
        if (count == 0)
            EngineLogPrintf(GetEngineLog(), "Invalid empty leaf node!!\n");
        for (uint16_t i = 0; i < count; ++i) {
            if (!in.Bytes(bytes, 2))
                return false;
            const uint16_t index = RecordU16(bytes);
            // The index bytes are already consumed, so skipping an item keeps the reader aligned.
            // With an itemCount of 10, index 9 is looked up and index 10 is skipped.
            if (int32_t(index) >= itemCount || !itemArray[index])
                continue;
            MeshItem* item = itemArray[index];
            AddItem(item);
            node.items.push_back(item);
        }
    }
    if (node.flags & AABVNode::kHasChildA) {
        node.childA = TakePoolNode();
        if (!node.childA || !ReadNode(in, *node.childA, depth + 1, itemCount, itemArray))
            return false;
    }
    if (node.flags & AABVNode::kHasChildB) {
        node.childB = TakePoolNode();
        if (!node.childB || !ReadNode(in, *node.childB, depth + 1, itemCount, itemArray))
            return false;
    }
    return true;
}

void MeshSystemAABV::AddItem(MeshItem* meshItem)
{
    if (std::find(items.begin(), items.end(), meshItem) == items.end())
        items.push_back(meshItem);
}

void MeshSystemAABV::Render(const Matrix& transform, PortalSystemState* state, int32_t portalCode)
{
    if (root)
        RenderNode(*root, transform, state, portalCode);
}

// Each world axis is a sum of one product per local axis and the translation, added in the order the transform
// adds them; rounded addition never decreases when an operand grows, so the smallest corner is the sum of the
// smaller products and the largest that of the larger. Where a bound or an element is not finite the corners
// are transformed one by one.
void MeshSystemAABV::WorldBox(const Matrix& transform, const Vector3d& boundsMin, const Vector3d& boundsMax,
                              float box[6])
{
    const float lower[3] = {boundsMin.x, boundsMin.y, boundsMin.z};
    const float upper[3] = {boundsMax.x, boundsMax.y, boundsMax.z};
    bool finite = true;
    for (int out = 0; out < 3; ++out) {
        float low = 0.0f, high = 0.0f;
        for (int in = 0; in < 3; ++in) {
            // A negative element swaps the roles of the bounds: x from -1 to 2 times -3 gives 3
            // and -6, so the upper bound supplies the smaller product.
            const float a = lower[in] * transform.m[in][out];
            const float b = upper[in] * transform.m[in][out];
            low = in == 0 ? std::min(a, b) : low + std::min(a, b);
            high = in == 0 ? std::max(a, b) : high + std::max(a, b);
        }
        low += transform.m[3][out];
        high += transform.m[3][out];
        finite = finite && std::isfinite(low) && std::isfinite(high);
        box[out] = low < 1.0e9f ? low : 1.0e9f;
        box[out + 3] = high > -1.0e9f ? high : -1.0e9f;
    }
    if (finite)
        return;
    // Reached when a sum came out infinite or NaN; the result replaces all six values stored by
    // the loop above.
    Vector3d low{1.0e9f, 1.0e9f, 1.0e9f}, high{-1.0e9f, -1.0e9f, -1.0e9f};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks the maximum on one axis: corner 5 is binary 101, so
        // maximum x, minimum y, maximum z.
        const Vector3d local{(corner & 1) ? boundsMax.x : boundsMin.x, (corner & 2) ? boundsMax.y : boundsMin.y,
                             (corner & 4) ? boundsMax.z : boundsMin.z};
        Vector3d world;
        transform.TransformPoint(local, world);
        GrowBounds(low, high, world);
    }
    box[0] = low.x, box[1] = low.y, box[2] = low.z;
    box[3] = high.x, box[4] = high.y, box[5] = high.z;
}

void MeshSystemAABV::RenderNode(const AABVNode& node, const Matrix& transform, PortalSystemState* state,
                                int32_t portalCode)
{
    const AABVNode* at = &node;
    while (at) {
        // Without a renderer no box is rejected and the walk reaches every leaf.
        if (RenderCore* core = RenderCore::Get()) {
            float box[6];
            WorldBox(transform, at->boundsMin, at->boundsMax, box);
            const int answer =
                portalCode == PortalSpace::kUndefined
                    ? core->FrustumTestBox(box)
                    : core->VisibilityTestBox(box, uint32_t(portalCode), PortalSpace::kUndefined);
            // An answer of 3 rejects the box and the whole subtree with it; building keeps child
            // boxes inside their parent's.
            if (answer == 3)
                return;
        }
        if (at->flags & AABVNode::kLeaf) {
            for (MeshItem* item : at->items)
                item->Render(transform, state, portalCode);
            return;
        }
        if (at->childA)
            RenderNode(*at->childA, transform, state, portalCode);
        at = at->childB;
    }
}

void MeshSystemAABV::QuerySegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                                  PortalSystemState* state)
{
    // Advanced once per query, before the walk, in which an item that overlaps a split can be met
    // in several leaves.
    MeshItem::NextVisitStamp();
    if (root)
        SegmentNode(*root, task, start, end, state);
}

// Tests a child's box before going down, so the root's own box is not tested. Child A comes before
// B whatever the segment's direction, so items are not met in order of distance.
void MeshSystemAABV::SegmentNode(const AABVNode& node, RaytraceTask& task, const Vector3d& start,
                                 const Vector3d& end, PortalSystemState* state)
{
    const AABVNode* at = &node;
    while (at) {
        if (at->flags & AABVNode::kLeaf) {
            for (MeshItem* item : at->items)
                item->IntersectSegment(task, start, end, state);
            return;
        }
        // Descends when the start lies in the child, or when the segment reaches its box.
        auto reaches = [&](const AABVNode& child) {
            const ClipBox box(child.boundsMin, child.boundsMax);
            const int32_t startCode = box.Outcode(start, true);
            if (startCode == 0)
                return true;
            // A shared bit means both ends lie beyond the same face: for a box with x 0..8, ends
            // at x 10 and 12 cannot reach it.
            if (startCode & box.Outcode(end, true))
                return false;
            Vector3d clippedStart, clippedEnd;
            // Other segments may still pass by a corner, so clipping decides. Only its verdict is
            // used, not the clipped ends.
            return box.ClipSegment(start, end, clippedStart, clippedEnd, true) != ClipBox::kRejected;
        };
        if (at->childA && reaches(*at->childA))
            SegmentNode(*at->childA, task, start, end, state);
        if (!at->childB || !reaches(*at->childB))
            return;
        at = at->childB;
    }
}

void MeshSystemAABV::QueryBox(const MeshBoxQuery& query, GeometryCallback& receiver, PortalSystemState* state)
{
    if (receiver.IsFull())
        return;
    MeshItem::NextVisitStamp();
    if (root)
        BoxNode(*root, query, receiver, state);
}

void MeshSystemAABV::BoxNode(const AABVNode& node, const MeshBoxQuery& query, GeometryCallback& receiver,
                             PortalSystemState* state)
{
    const AABVNode* at = &node;
    // Checked on entering each node, so a receiver filled in child A's subtree also ends the walk
    // before child B.
    while (at && !receiver.IsFull()) {
        if (at->flags & AABVNode::kLeaf) {
            for (MeshItem* item : at->items)
                item->IntersectBox(query, receiver, state);
            return;
        }
        if (at->childA &&
            Overlaps(at->childA->boundsMin, at->childA->boundsMax, query.box.minimum, query.box.maximum))
            BoxNode(*at->childA, query, receiver, state);
        if (!at->childB ||
            !Overlaps(at->childB->boundsMin, at->childB->boundsMax, query.box.minimum, query.box.maximum))
            return;
        at = at->childB;
    }
}
