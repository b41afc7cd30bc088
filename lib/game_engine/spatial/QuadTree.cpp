// The world quadtree: placing and removing leaves, drawing, the ground, box, ray and portal walks, look-ups
// and the world editor.
#include "game_engine/spatial/QuadTree.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/ClipBox.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/Plane.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/GroundProbe.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/QuadTreeNode.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "platform/sys/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

// The renderer's class of a box seen as an object of the outside: 1 inside the view, 2 crossing, 3 hidden.
int ClassifyOutside(const RenderCore& renderer, const AABB& box)
{
    // The renderer takes the box as six floats, the three minima first and then the three maxima,
    // so this order must be kept.
    const float bounds[6] = {box.minimum.x, box.minimum.y, box.minimum.z,
                             box.maximum.x, box.maximum.y, box.maximum.z};
    return renderer.VisibilityTestBox(bounds, PortalMembership::kOutside, PortalMembership::kNoSpace);
}

// Only x is compared, so a box counts as empty when it is inverted along x. A flat box with equal
// minimum and maximum x is not empty and still gets classified.
bool IsEmpty(const AABB& box)
{
    return box.minimum.x > box.maximum.x;
}

// Whether the segment may meet the box: always when the start is inside; never when both ends lie beyond
// one face, or when the segment clipped to the box is empty.
bool SegmentMayMeet(const AABB& box, const Vector3d& start, const Vector3d& end)
{
    const ClipBox clip(box.minimum, box.maximum);
    // The outcode has a bit for each face the point lies beyond, so zero means the start is inside
    // and no clipping is needed.
    const int32_t startCode = clip.Outcode(start, true);
    if (startCode == 0)
        return true;
    // A shared bit puts both ends beyond the same face, which rules out a crossing. Ends beyond
    // different faces, say one left and one above, share no bit and need the real clip below.
    if (startCode & clip.Outcode(end, true))
        return false;
    Vector3d clippedStart, clippedEnd;
    // The clipped ends are discarded; only whether anything was left of the segment matters here.
    return clip.ClipSegment(start, end, clippedStart, clippedEnd, true) != ClipBox::kRejected;
}

// Gives null for a leaf without portal state, so callers need no check of their own before asking.
MeshState* StateBlock(const LeafNode& leaf)
{
    return leaf.portalState ? leaf.portalState->itemStates : nullptr;
}

} // namespace

QuadTree::QuadTree(float minX, float minY, float maxX, float maxY, int32_t maxDepth)
    : m_maxDepth(maxDepth), m_handle{this, EHT_QUAD_TREE}
{
    // Without the memory manager the root stays null. The walks and look-ups through nodes check
    // for that and then find nothing.
    if (MyMem* memory = MyMem::Get())
        m_root = memory->Take<QuadTreeNode>(minX, minY, maxX, maxY);
}

QuadTree::~QuadTree()
{
    // Nodes go back before leaves. They only refer to leaves, which m_leaves owns, so a leaf filed
    // in several nodes is still returned exactly once.
    MyMem* memory = MyMem::Get();
    ReleaseNode(m_root);
    m_root = nullptr;
    if (memory)
        for (LeafNode* leaf : m_leaves)
            memory->Return(leaf);
    m_leaves.clear();
}

void QuadTree::ReleaseNode(QuadTreeNode* node)
{
    if (!node)
        return;
    // Children go first because their pointers are read from the node, which can't be touched
    // after its return to the pool.
    for (QuadTreeNode* child : node->children)
        ReleaseNode(child);
    if (MyMem* memory = MyMem::Get())
        memory->Return(node);
}

QuadTree* QuadTree::FromHandle(const EngineHandle* handle)
{
    // The type is checked before the cast because the handle's object pointer carries no type of
    // its own. The constructor stores this tree and the matching type together.
    if (!handle || handle->type != EHT_QUAD_TREE)
        return nullptr;
    return static_cast<QuadTree*>(handle->object);
}

void QuadTree::CollectLeaf(LeafNode* leaf)
{
    // Outside a collecting walk m_results is null and the leaf is ignored.
    if (m_results)
        m_results->push_back(leaf);
}

LeafNode* QuadTree::AddQuadTree(InternedName meshSystemName, int32_t id, const Vector3d& position,
                                const Vector3d& scale, const int32_t rotation[3])
{
    // Runs before the name is looked up, so a failed placement raises the number too. Placing id
    // 10000 in a new tree makes 10001 the next automatic id.
    if (id > m_nextId)
        m_nextId = id;
    if (!MeshSystemInstanceView::Find(meshSystemName))
        return nullptr;
    MyMem* memory = MyMem::Get();
    LeafNode* leaf = memory ? memory->Take<LeafNode>(meshSystemName, id, position, scale, rotation) : nullptr;
    if (!leaf)
        return nullptr;
    // The leaf joins the owning list before it is filed in nodes, so look-ups by id or name find
    // it even in a tree without a root.
    m_leaves.push_back(leaf);
    if (m_root)
        m_root->Insert(*leaf, leaf->worldBox, 0, m_maxDepth);
    return leaf;
}

LeafNode* QuadTree::AddQuadTree(InternedName meshSystemName, const Vector3d& position)
{
    // The name is checked here as well so that a failure can be logged; the overload called below
    // returns null silently.
    if (!MeshSystemInstanceView::Find(meshSystemName)) {
        EngineLogPrintf(GetEngineLog(), "Failed to locate mesh system %s to add to this quadtree.\n",
                        meshSystemName.Text());
        return nullptr;
    }
    const int32_t noRotation[3] = {0, 0, 0};
    // The counter itself rises inside the call. It starts at 1, so the first automatic id in a new
    // tree is 2.
    return AddQuadTree(meshSystemName, m_nextId + 1, position, {1.0f, 1.0f, 1.0f}, noRotation);
}

void QuadTree::RemoveFromNodes(QuadTreeNode* node, const LeafNode* leaf)
{
    if (!node)
        return;
    // Every node is searched, rather than just those under the leaf's box, so the leaf is found
    // even if its placement changed after it was filed. One entry per node is erased.
    const auto found = std::find(node->leaves.begin(), node->leaves.end(), leaf);
    if (found != node->leaves.end())
        node->leaves.erase(found);
    for (QuadTreeNode* child : node->children)
        RemoveFromNodes(child, leaf);
}

void QuadTree::RemoveLeaf(LeafNode* leaf)
{
    // Nodes, list and selection must all let go of the leaf before it returns to its pool. The
    // leaf must be in m_leaves, since the result of the search is erased unchecked; callers make
    // sure of that.
    RemoveFromNodes(m_root, leaf);
    m_leaves.erase(std::find(m_leaves.begin(), m_leaves.end(), leaf));
    if (m_selection == leaf)
        m_selection = nullptr;
    if (MyMem* memory = MyMem::Get())
        memory->Return(leaf);
}

bool QuadTree::DeleteFromQuadTree(int32_t id)
{
    // The leaf is found once and that same leaf is taken out of the nodes, so that a second leaf with the
    // id never loses its filing to the first one's removal.
    LeafNode* leaf = FindLeaf(id);
    if (!leaf)
        return false;
    RemoveLeaf(leaf);
    return true;
}

LeafNode* QuadTree::FindLeaf(int32_t id) const
{
    for (LeafNode* leaf : m_leaves)
        if (leaf->id == id)
            return leaf;
    return nullptr;
}

void QuadTree::RenderQuadTree()
{
    // The counts are cleared before the early return, so a draw that does nothing reports zeros
    // and not the previous frame's numbers.
    m_renderStats = {};
    RenderCore* renderer = RenderCore::Get();
    if (!renderer || !m_root)
        return;
    renderer->SetWorldTransform(nullptr);
    // Starting in state 2, crossing, makes the root be classified like any other node. Passing 1
    // would draw the whole tree without a test.
    RenderNode(*m_root, 2, RenderCounters::frame);
}

void QuadTree::RenderNode(QuadTreeNode& node, int32_t state, int32_t frame)
{
    if (IsEmpty(node.contentBox))
        return;
    const RenderCore& renderer = *RenderCore::Get();
    // State 1 from the parent means the whole subtree is in view, so the test is skipped from here
    // down. A crossing parent says nothing certain about this node, which is tested afresh.
    if (state != 1) {
        ++m_renderStats.nodesClassified;
        state = ClassifyOutside(renderer, node.contentBox);
        if (state == 3)
            return;
    }
    if (node.holdsLeaves)
        for (LeafNode* leaf : node.leaves) {
            if (leaf->walkMark == frame)
                continue;
            // Marked before the visibility test, so a hidden leaf filed in four nodes is
            // classified once rather than four times.
            leaf->walkMark = frame;
            // Leaves get their own test only in a crossing node. In a node wholly inside the view
            // they are drawn directly.
            if (state == 2) {
                ++m_renderStats.leavesClassified;
                if (ClassifyOutside(renderer, leaf->worldBox) == 3)
                    continue;
            }
            if (!leaf->meshSystem)
                continue;
            const MeshInstancePlacement placement = leaf->GetPlacement();
            leaf->meshSystem->RenderInstance(placement);
            ++m_renderStats.leavesDrawn;
            if (leaf->flags & LeafNode::kSelected)
                leaf->meshSystem->RenderSelectionMarker(placement);
        }
    for (QuadTreeNode* child : node.children)
        if (child)
            RenderNode(*child, state, frame);
}

// Descends to the one bottom node whose x-y area holds the point, then asks its leaves in filing
// order. The first leaf with a triangle wins; heights of different leaves are not compared.
bool QuadTree::GetQuadTreeTri(Vector3d& point, Vector3d corners[3])
{
    QuadTreeNode* node = m_root;
    while (node && !node->holdsLeaves) {
        QuadTreeNode* next = nullptr;
        for (QuadTreeNode* child : node->children)
            if (child && child->ContainsXY(point.x, point.y)) {
                next = child;
                break;
            }
        // If no child covers the point, next is null, which ends the descent and makes the query
        // return false.
        node = next;
    }
    if (!node)
        return false;
    for (LeafNode* leaf : node->leaves) {
        if (!leaf->meshSystem)
            continue;
        Vector3d local;
        // Mesh systems are queried in their own space, so the point goes through the leaf's
        // inverse matrix and the corners found come back through its world matrix.
        leaf->GetInverseMatrix().TransformPoint(point, local);
        Vector3d found[3];
        if (!leaf->meshSystem->QueryVertical(local, found))
            continue;
        const Matrix& world = leaf->GetWorldMatrix();
        for (int i = 0; i < 3; ++i)
            world.TransformPoint(found[i], corners[i]);
        // The plane is built from the world-space corners, so the height already includes the
        // leaf's scale and rotation.
        const Plane plane = Plane::FromTriangle(corners[0], corners[1], corners[2]);
        point.z = PlaneHeightAt(plane, point.x, point.y);
        return true;
    }
    return false;
}

void QuadTree::GetMeshCallbacks(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags)
{
    // A receiver that is already full ends the query before a walk number is used up.
    if (!m_root || receiver.IsFull())
        return;
    BoxNode(*m_root, box, receiver, gatherFlags, NextWalk());
}

void QuadTree::BoxNode(QuadTreeNode& node, const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                       int32_t walk)
{
    if (!node.contentBox.Overlaps(box))
        return;
    if (node.holdsLeaves)
        for (LeafNode* leaf : node.leaves) {
            if (leaf->walkMark == walk)
                continue;
            // The mark is set whether or not the leaf meets the box, so its other nodes skip it
            // without repeating the test.
            leaf->walkMark = walk;
            if (!leaf->meshSystem || !leaf->worldBox.Overlaps(box))
                continue;
            leaf->meshSystem->QueryBox(box, receiver, gatherFlags, leaf->GetPlacement());
            if (receiver.IsFull())
                return;
        }
    for (QuadTreeNode* child : node.children) {
        if (!child)
            continue;
        BoxNode(*child, box, receiver, gatherFlags, walk);
        // Each level of the recursion checks again, because the return below leaves only one node
        // and the siblings would otherwise still be walked.
        if (receiver.IsFull())
            return;
    }
}

void QuadTree::RayQuery(RaytraceTask& task)
{
    if (m_root)
        RayNode(*m_root, task, NextWalk());
}

void QuadTree::RayNode(QuadTreeNode& node, RaytraceTask& task, int32_t walk)
{
    if (!SegmentMayMeet(node.contentBox, task.start, task.end))
        return;
    if (node.holdsLeaves)
        for (LeafNode* leaf : node.leaves) {
            if (leaf->walkMark == walk)
                continue;
            leaf->walkMark = walk;
            if (!leaf->meshSystem || !SegmentMayMeet(leaf->worldBox, task.start, task.end))
                continue;
            // QuerySegment reports hits through the task, so a changed count is how this leaf is
            // known to have been hit. When several leaves change it, hitLeaf names the last one
            // visited.
            const int32_t hitsBefore = task.hitCount;
            leaf->meshSystem->QuerySegment(task, leaf->GetPlacement());
            if (task.hitCount != hitsBefore)
                task.hitLeaf = leaf->id;
        }
    for (QuadTreeNode* child : node.children)
        if (child)
            RayNode(*child, task, walk);
}

LeafNode* QuadTree::LocatePortal(const Vector3d& point, PortalRegion** region, int32_t* spaceCode)
{
    QuadTreeNode* node = m_root;
    while (node && !node->holdsLeaves) {
        QuadTreeNode* next = nullptr;
        // Unlike the ground query, this descent also tests z, so a point above or below every
        // child's box finds no leaf.
        for (QuadTreeNode* child : node->children)
            if (child && child->Contains(point.x, point.y, point.z)) {
                next = child;
                break;
            }
        node = next;
    }
    if (!node)
        return nullptr;
    for (LeafNode* leaf : node->leaves) {
        if (!leaf->meshSystem || !leaf->meshSystem->GetPortalSystem())
            continue;
        Vector3d local;
        leaf->GetInverseMatrix().TransformPoint(point, local);
        int32_t code = 0;
        PortalRegion* found = leaf->meshSystem->LocatePortalRegion(local, code);
        if (!found)
            continue;
        // The last region is shared by all trees and changes only on success. A failed search
        // leaves it, and the caller's outputs, as they were.
        s_lastRegion = found;
        if (region)
            *region = found;
        if (spaceCode)
            *spaceCode = code;
        return leaf;
    }
    return nullptr;
}

void QuadTree::CollectNode(QuadTreeNode& node, int32_t walk)
{
    if (node.holdsLeaves)
        for (LeafNode* leaf : node.leaves) {
            if (leaf->walkMark == walk)
                continue;
            leaf->walkMark = walk;
            CollectLeaf(leaf);
        }
    for (QuadTreeNode* child : node.children)
        if (child)
            CollectNode(*child, walk);
}

void QuadTree::TraverseQuadTree(std::vector<LeafNode*>& result)
{
    if (!m_root)
        return;
    // The previous target is put back afterwards, so a collecting walk started inside another
    // doesn't redirect the outer one. Leaves are appended; the result is not cleared first.
    std::vector<LeafNode*>* previous = m_results;
    m_results = &result;
    CollectNode(*m_root, NextWalk());
    m_results = previous;
}

void QuadTree::FindMeshState(MeshStateReceiver& receiver)
{
    std::vector<LeafNode*> leaves;
    // All leaves are gathered before the receiver is called, so walks it starts can't disturb the
    // marks of this one. The receiver must not remove leaves, since the list holds plain pointers
    // to them.
    TraverseQuadTree(leaves);
    for (LeafNode* leaf : leaves) {
        if (PortalSystemState* state = leaf->portalState)
            state->VisitItemStates(
                [&](EngineHandle* handle) { receiver.OnMeshState(MeshState::FromHandle(handle)); });
    }
}

MeshState* QuadTree::GetMeshState(int32_t id)
{
    const LeafNode* leaf = FindLeaf(id);
    return leaf ? StateBlock(*leaf) : nullptr;
}

MeshState* QuadTree::LocateObject(InternedName meshSystemName, const Vector3d& point)
{
    const LeafNode* nearest = nullptr;
    // Distances are squared, so this start value limits the search to about 31,600 units. The
    // strict comparison below keeps the first of two equally near leaves.
    float best = 1.0e9f;
    for (const LeafNode* leaf : m_leaves) {
        if (!(leaf->meshSystemName == meshSystemName))
            continue;
        if (!StateBlock(*leaf))
            return nullptr;
        const float distance = leaf->position.DistanceSquared(point);
        if (distance < best) {
            best = distance;
            nearest = leaf;
        }
    }
    return nearest ? StateBlock(*nearest) : nullptr;
}

int32_t QuadTree::NextEditorId() const
{
    std::vector<int32_t> ids;
    // Ids outside the editor range are left out, since a map id at the front of the sorted list
    // would stop the count at once.
    for (const LeafNode* leaf : m_leaves)
        if (leaf->id >= LeafNode::kFirstEditorId && leaf->id <= LeafNode::kEditorIdLimit)
            ids.push_back(leaf->id);
    std::sort(ids.begin(), ids.end());
    // Ids used twice count once, so that the result is always an id no leaf uses.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    int32_t counter = LeafNode::kFirstEditorId;
    // Counts along the sorted ids until one doesn't match. With 10000, 10001 and 10003 used, the
    // counter reaches 10002, meets 10003 and stops, giving 10002. With none used the first editor
    // id is returned.
    for (int32_t id : ids) {
        if (id != counter || counter >= LeafNode::kEditorIdLimit)
            break;
        ++counter;
    }
    return counter;
}

void QuadTree::Deselect()
{
    // The flag on the leaf and m_selection must change together: drawing looks at the flag, the
    // editor functions at the pointer.
    if (m_selection)
        m_selection->flags &= ~LeafNode::kSelected;
    m_selection = nullptr;
}

LeafNode* QuadTree::AddEditorObject(InternedName meshSystemName, const Vector3d& position,
                                    const Vector3d& scale, const int32_t rotation[3])
{
    LeafNode* leaf = AddQuadTree(meshSystemName, NextEditorId(), position, scale, rotation);
    if (leaf)
        Select(leaf->id);
    return leaf;
}

LeafNode* QuadTree::CopySelected(const Vector3d& position, const Vector3d& scale, const int32_t rotation[3])
{
    if (!m_selection)
        return nullptr;
    // The copy gets the placement passed in; only the mesh-system name is taken from the selected
    // leaf. If placing fails, the old selection stays.
    return AddEditorObject(m_selection->meshSystemName, position, scale, rotation);
}

bool QuadTree::Select(int32_t id)
{
    // The old selection is dropped before the search, so an unknown id leaves nothing selected.
    Deselect();
    m_selection = FindLeaf(id);
    if (!m_selection)
        return false;
    m_selection->flags |= LeafNode::kSelected;
    return true;
}

LeafNode* QuadTree::SelectNearest(const Vector3d& point, bool editorObjects)
{
    LeafNode* nearest = nullptr;
    float best = 0.0f;
    for (LeafNode* leaf : m_leaves) {
        // The filter depends on the mode: editor objects are recognised by IsEditorObject, map
        // objects by an id below the map limit.
        if (editorObjects ? !leaf->IsEditorObject() : leaf->id >= LeafNode::kMapIdLimit)
            continue;
        const float distance = leaf->position.DistanceSquared(point);
        if (!nearest || distance < best) {
            best = distance;
            nearest = leaf;
        }
    }
    // Returning before Deselect keeps the current selection when no leaf qualifies, which differs
    // from Select.
    if (!nearest)
        return nullptr;
    Deselect();
    m_selection = nearest;
    nearest->flags |= LeafNode::kSelected;
    return nearest;
}

bool QuadTree::MoveSelected(const Vector3d& position, const Vector3d& scale, const int32_t rotation[3])
{
    if (!m_selection)
        return false;
    // Name and id are copied first because RemoveLeaf destroys the leaf they are read from. The
    // new leaf is a different object at the end of the leaf list, so older pointers to it are
    // invalid and its place in leaf order changes.
    const InternedName name = m_selection->meshSystemName;
    const int32_t id = m_selection->id;
    RemoveLeaf(m_selection);
    LeafNode* leaf = AddQuadTree(name, id, position, scale, rotation);
    if (!leaf)
        return false;
    m_selection = leaf;
    leaf->flags |= LeafNode::kSelected;
    return true;
}

bool QuadTree::SetSelectedPlacement(const Vector3d& position, const Vector3d& scale,
                                    const int32_t rotation[3])
{
    if (!m_selection)
        return false;
    // The nodes keep the leaf where it was filed, so walks still reach it through its former
    // place. MoveSelected is the one that files it anew.
    m_selection->SetTransform(position, scale, rotation);
    return true;
}

bool QuadTree::DeleteSelected()
{
    if (!m_selection)
        return false;
    // RemoveLeaf also clears m_selection, so no pointer to the destroyed leaf remains there.
    RemoveLeaf(m_selection);
    return true;
}

bool QuadTree::DeleteLeaf(LeafNode* leaf)
{
    // Only pointers are compared, so the argument isn't read until it is known to belong to this
    // tree. This also meets RemoveLeaf's need for a listed leaf.
    if (!leaf || std::find(m_leaves.begin(), m_leaves.end(), leaf) == m_leaves.end())
        return false;
    RemoveLeaf(leaf);
    return true;
}

const char* QuadTree::GetSelectedName() const
{
    if (!m_selection)
        return "null";
    return m_selection->meshSystem ? m_selection->meshSystem->GetName().Text()
                                   : m_selection->meshSystemName.Text();
}

void QuadTree::FormatEditorObject(const LeafNode& leaf, std::string& out)
{
    const char* name = leaf.meshSystem ? leaf.meshSystem->GetName().Text() : leaf.meshSystemName.Text();
    // The name is the one thing of unbounded length: measure first.
    const char* format = "vle_exactobject %s %d %0.2f %0.2f %0.2f %0.2f %0.2f %0.2f %d %d %d\n";
    auto print = [&](char* buffer, size_t size) {
        return std::snprintf(buffer, size, format, name, leaf.id, static_cast<double>(leaf.position.x),
                             static_cast<double>(leaf.position.y), static_cast<double>(leaf.position.z),
                             static_cast<double>(leaf.scale.x), static_cast<double>(leaf.scale.y),
                             static_cast<double>(leaf.scale.z), leaf.rotation[0], leaf.rotation[1],
                             leaf.rotation[2]);
    };
    // With no buffer, snprintf only returns the length the line needs, without its terminator.
    // Zero or a negative result leaves the output unchanged.
    const int length = print(nullptr, 0);
    if (length <= 0)
        return;
    const size_t at = out.size();
    // One extra character makes room for the terminator snprintf writes, and the last resize drops
    // it again. With 10 characters present and a line of 60, the string grows to 71 and ends at
    // 70.
    out.resize(at + static_cast<size_t>(length) + 1);
    print(out.data() + at, static_cast<size_t>(length) + 1);
    out.resize(at + static_cast<size_t>(length));
}

bool QuadTree::SaveEditorObjects(const char* fileName) const
{
    if (!fileName || !*fileName)
        return false;
    std::string text;
    // The whole text is built in memory and written in one call. With no editor objects the text
    // is empty and is still written, so objects deleted since the last save don't linger in the
    // file.
    for (const LeafNode* leaf : m_leaves)
        if (leaf->IsEditorObject())
            FormatEditorObject(*leaf, text);
    return platform::WriteFileReplacing(fileName, text.data(), text.size());
}
