// The box, segment and vertical queries of the mesh BSP, over the pointer tree and the compact tree alike.
#include "game_engine/spatial/MeshSystemAABB.h"

#include "game_engine/mesh/ClipBox.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/spatial/MeshFace.h"
#include "game_engine/spatial/MeshFaceCache.h"
#include "game_engine/spatial/RaytraceTask.h"

namespace {

// The pointer tree: nodes are the nodes themselves.
struct PointerTree {
    using Node = const MeshAABBNode*;

    Node root;

    bool IsLeaf(Node node) const { return node->flags & MeshAABBNode::kLeaf; }
    const AABB& Bounds(Node node) const { return node->bounds; }
    // The child is assigned even when there is none, so callers may look at it only after a true
    // result.
    bool First(Node node, Node& child) const { return (child = node->first) != nullptr; }
    bool Second(Node node, Node& child) const { return (child = node->second) != nullptr; }
    int32_t FaceCount(Node node) const { return static_cast<int32_t>(node->faces.size()); }
    int32_t Face(Node node, int32_t i) const { return node->faces[static_cast<size_t>(i)]; }
};

// The compact tree read in place: nodes are decoded from their records as they are reached.
struct CompactTree {
    using Node = MeshUberAABBNode;

    // The root's record lies apart from the node records, so no link can name it.
    const uint8_t* rootRecord;
    const uint8_t* nodes;
    const uint8_t* leafFaces;

    Node Root() const { return MeshUberAABBNode::Decode(rootRecord); }
    bool IsLeaf(const Node& node) const { return node.flags & MeshAABBNode::kLeaf; }
    const AABB& Bounds(const Node& node) const { return node.bounds; }
    bool Child(int32_t link, Node& child) const
    {
        // Links count from 1 so that 0 can mean no child: link 1 is the record at offset 0, link 3
        // the one two records further on. The range isn't checked here, as ValidateCompactTree did
        // so on loading.
        if (link == 0)
            return false;
        child =
            MeshUberAABBNode::Decode(nodes + static_cast<size_t>(link - 1) * MeshUberAABBNode::kStoredSize);
        return true;
    }
    bool First(const Node& node, Node& child) const { return Child(node.firstChild, child); }
    bool Second(const Node& node, Node& child) const { return Child(node.secondChild, child); }
    int32_t FaceCount(const Node& node) const { return node.leafFaceCount; }
    int32_t Face(const Node& node, int32_t i) const
    {
        // All leaves share one list of four-byte face numbers, and firstEntry is the leaf's start
        // in it. With firstEntry 10, face 2 of the leaf is read from byte 48.
        return RecordInt32(leafFaces + 4 * (static_cast<size_t>(node.firstEntry) + static_cast<size_t>(i)));
    }
};

// Walks depth first and tests a child's box before going into it; the root's own box isn't tested.
// Being a template over the tree form, it runs the same steps for both, and only the access to
// nodes differs.
template <class Tree> struct BoxWalk {
    const Tree& tree;
    MeshSystemAABB& owner;
    const AABB& box;
    GeometryCallback& receiver;
    const Matrix* transform;
    const Matrix* instanceTransform;
    int32_t flags;

    void Visit(const typename Tree::Node& node)
    {
        if (tree.IsLeaf(node)) {
            const int32_t count = tree.FaceCount(node);
            // The receiver is asked before each face, since the face before may have filled it.
            // Faces that GetFace can't resolve are passed over.
            for (int32_t i = 0; i < count && !receiver.IsFull(); ++i)
                if (MeshFace* face = owner.GetFace(tree.Face(node, i)))
                    face->Visit(box, receiver, transform, instanceTransform, flags);
            return;
        }
        // One variable serves both children: the first subtree is finished by the time Second
        // overwrites it.
        typename Tree::Node child;
        if (tree.First(node, child) && tree.Bounds(child).Overlaps(box))
            Visit(child);
        // The first subtree may have filled the receiver, so it is asked again.
        if (!receiver.IsFull() && tree.Second(node, child) && tree.Bounds(child).Overlaps(box))
            Visit(child);
    }
};

// Goes into every child the segment reaches, in stored order and not by distance. A hit doesn't
// end the walk or shorten the segment, because a later leaf may hold a nearer one; the task sorts
// that out.
template <class Tree> struct SegmentWalk {
    const Tree& tree;
    MeshSystemAABB& owner;
    RaytraceTask& task;
    const Vector3d& start;
    const Vector3d& end;
    const Matrix* transform;
    const Matrix* instanceTransform;
    const RaytraceCollider* collider;

    // Runs the cheap tests first. A start inside the box settles it, and so do two ends beyond the
    // same side: with a box of 0..10 in x, a segment from -5 to -1 can't touch it. Only the
    // remaining cases are clipped.
    bool Reaches(const AABB& bounds) const
    {
        const ClipBox box(bounds.minimum, bounds.maximum);
        const int32_t startCode = box.Outcode(start, true);
        if (startCode == 0)
            return true;
        if (startCode & box.Outcode(end, true))
            return false;
        // The clipped points aren't used; only whether anything of the segment is left counts.
        Vector3d clippedStart;
        Vector3d clippedEnd;
        return box.ClipSegment(start, end, clippedStart, clippedEnd, true) != ClipBox::kRejected;
    }

    void Visit(const typename Tree::Node& node)
    {
        if (tree.IsLeaf(node)) {
            const int32_t count = tree.FaceCount(node);
            for (int32_t i = 0; i < count; ++i)
                if (MeshFace* face = owner.GetFace(tree.Face(node, i)))
                    face->IntersectSegment(task, start, end, transform, instanceTransform, collider);
            return;
        }
        typename Tree::Node child;
        if (tree.First(node, child) && Reaches(tree.Bounds(child)))
            Visit(child);
        if (tree.Second(node, child) && Reaches(tree.Bounds(child)))
            Visit(child);
    }
};

template <class Tree> struct VerticalWalk {
    const Tree& tree;
    MeshSystemAABB& owner;
    float x;
    float y;
    Vector3d* corners;

    // Height plays no part. The edges count as inside, so a point at x = 5 is held by both 0..5
    // and 5..10; a strict test could lose triangles at the plane where a node was split.
    bool Holds(const AABB& bounds) const
    {
        return x >= bounds.minimum.x && x <= bounds.maximum.x && y >= bounds.minimum.y &&
               y <= bounds.maximum.y;
    }

    // True ends the walk at every level at once, so the answer depends on the order of the
    // children and of the faces in a leaf.
    bool Visit(const typename Tree::Node& node)
    {
        if (tree.IsLeaf(node)) {
            const int32_t count = tree.FaceCount(node);
            for (int32_t i = 0; i < count; ++i) {
                MeshFace* face = owner.GetFace(tree.Face(node, i));
                if (face && face->ProbeVertical(x, y, corners))
                    return true;
            }
            return false;
        }
        typename Tree::Node child;
        if (tree.First(node, child) && Holds(tree.Bounds(child)) && Visit(child))
            return true;
        return tree.Second(node, child) && Holds(tree.Bounds(child)) && Visit(child);
    }
};

} // namespace

void MeshSystemAABB::BoxQuery(const AABB& box, GeometryCallback& receiver, const Matrix* transform,
                              const Matrix* instanceTransform, int32_t flags)
{
    if (receiver.IsFull() || !HasTree())
        return;
    // A new stamp has to come before the walk: faces marked by an earlier query count as untested
    // again, while a face listed in several leaves is still tested once in this one.
    MeshFaceCache::BeginQuery();
    if (m_root) {
        const PointerTree tree{m_root};
        BoxWalk<PointerTree>{tree, *this, box, receiver, transform, instanceTransform, flags}.Visit(m_root);
    } else {
        // With no pointer root, the HasTree test above means the compact root is set.
        const CompactTree tree{m_compactRoot, m_compactNodes, m_leafFaces};
        BoxWalk<CompactTree>{tree, *this, box, receiver, transform, instanceTransform, flags}.Visit(
            tree.Root());
    }
}

void MeshSystemAABB::SegmentQuery(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                                  const Matrix* transform, const Matrix* instanceTransform,
                                  const RaytraceCollider* collider)
{
    if (!HasTree())
        return;
    MeshFaceCache::BeginQuery();
    if (m_root) {
        const PointerTree tree{m_root};
        SegmentWalk<PointerTree>{tree, *this, task, start, end, transform, instanceTransform, collider}.Visit(
            m_root);
    } else {
        const CompactTree tree{m_compactRoot, m_compactNodes, m_leafFaces};
        SegmentWalk<CompactTree>{tree, *this, task, start, end, transform, instanceTransform, collider}.Visit(
            tree.Root());
    }
}

bool MeshSystemAABB::VerticalQuery(float x, float y, Vector3d corners[3])
{
    if (!HasTree())
        return false;
    MeshFaceCache::BeginQuery();
    if (m_root) {
        const PointerTree tree{m_root};
        return VerticalWalk<PointerTree>{tree, *this, x, y, corners}.Visit(m_root);
    }
    // The root is decoded into a temporary that lasts until the walk returns.
    const CompactTree tree{m_compactRoot, m_compactNodes, m_leafFaces};
    return VerticalWalk<CompactTree>{tree, *this, x, y, corners}.Visit(tree.Root());
}
