// The world quadtree: placed mesh-system instances (leaves) indexed over a rectangle of the x-y plane for
// drawing, ground height, box and ray queries, portal location, look-ups and the world editor.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

class GeometryCallback;
class LeafNode;
class MeshState;
class PortalRegion;
class QuadTreeNode;
struct RaytraceTask;

// The receiver of QuadTree::FindMeshState: one call per mesh state of every placed instance.
class MeshStateReceiver {
public:
    virtual ~MeshStateReceiver() = default;
    virtual void OnMeshState(MeshState* state) = 0;
};

// What the last draw of a tree did, for the statistics and the tests.
struct QuadTreeRenderStats {
    int32_t nodesClassified = 0;
    int32_t leavesClassified = 0;
    int32_t leavesDrawn = 0;
};

// The world keeps three: objects and terrain over 0..8192 (depth 8 and 5) and water over -2048..10240
// (depth 5). Nodes and leaves come from the memory manager's pools. A walk over leaves marks each with the
// walk's number (a process-wide counter that decreases per walk; drawing uses the frame number), so a leaf
// filed in several nodes is visited once.
class QuadTree {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Quadtree;

    // The root over the rectangle; leaves are filed in nodes of maxDepth (the root has depth 0).
    QuadTree(float minX, float minY, float maxX, float maxY, int32_t maxDepth);
    // Gives every node and leaf back to its pool.
    virtual ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    // Appends a leaf to the result list of the walk that collects.
    virtual void CollectLeaf(LeafNode* leaf);

    EngineHandle* GetHandle() { return &m_handle; }
    // The tree behind a handle of type 9; null for anything else.
    static QuadTree* FromHandle(const EngineHandle* handle);

    // Places the named mesh system: null when there is no such mesh system. The next automatic id is
    // raised to the id.
    LeafNode* AddQuadTree(InternedName meshSystemName, int32_t id, const Vector3d& position,
                          const Vector3d& scale, const int32_t rotation[3]);
    // The same with the next automatic id, scale 1 and no rotation; an unknown name is logged.
    LeafNode* AddQuadTree(InternedName meshSystemName, const Vector3d& position);
    // Removes the first leaf with the id from every node and from the leaves, and destroys it; false when
    // the tree holds none.
    bool DeleteFromQuadTree(int32_t id);

    // Draws what the camera sees: each node's box is classified until a node is wholly visible, below
    // which nothing is classified again; each leaf is drawn once per frame.
    void RenderQuadTree();
    // The triangle under (x, y) of the point: the corners in world space, and the point's z moved onto the
    // triangle's plane. False, the point unchanged, when no leaf has one there.
    bool GetQuadTreeTri(Vector3d& point, Vector3d corners[3]);
    // Hands what lies in the box to the receiver, each leaf once, stopping once the receiver is full.
    void GetMeshCallbacks(const AABB& box, GeometryCallback& receiver, int32_t gatherFlags);
    // Tests the task's segment against the leaves it may meet; the hit leaf's id goes to the task.
    void RayQuery(RaytraceTask& task);
    // The leaf whose portal system has a region holding the point, or null; the region and its space code
    // go to the outputs that are given, and the region is kept as the last located one.
    LeafNode* LocatePortal(const Vector3d& point, PortalRegion** region = nullptr,
                           int32_t* spaceCode = nullptr);
    static PortalRegion* GetLastLocatedRegion() { return s_lastRegion; }

    // Every leaf once, in node order.
    void TraverseQuadTree(std::vector<LeafNode*>& result);
    // Every mesh state of every placed instance, in leaf and entry order.
    void FindMeshState(MeshStateReceiver& receiver);
    // The item states of the leaf with the id; null when there is none or it has no state.
    MeshState* GetMeshState(int32_t id);
    // The item states of the leaf of that mesh system whose position is nearest to the point (the
    // first of equals); null when there is none, or when a leaf of that name has no state.
    MeshState* LocateObject(InternedName meshSystemName, const Vector3d& point);
    LeafNode* FindLeaf(int32_t id) const;

    // The world editor.

    // The lowest editor id (10,000 upward) that no leaf uses; 110,000 when every one is used.
    int32_t NextEditorId() const;
    // Places the mesh system at the next free editor id and selects it; null for an unknown name.
    LeafNode* AddEditorObject(InternedName meshSystemName, const Vector3d& position, const Vector3d& scale,
                              const int32_t rotation[3]);
    // Places the selected object's mesh system again at the next free editor id and selects the copy.
    LeafNode* CopySelected(const Vector3d& position, const Vector3d& scale, const int32_t rotation[3]);
    // Selects the leaf with the id (false, nothing selected, when there is none).
    bool Select(int32_t id);
    // Selects the leaf nearest to the point among editor objects, or among map objects (ids below 5000).
    LeafNode* SelectNearest(const Vector3d& point, bool editorObjects);
    // Removes the selected object and places it again, refiled, with the same mesh system and id.
    bool MoveSelected(const Vector3d& position, const Vector3d& scale, const int32_t rotation[3]);
    // Changes the selected object's placement without refiling.
    bool SetSelectedPlacement(const Vector3d& position, const Vector3d& scale, const int32_t rotation[3]);
    bool DeleteSelected();
    // Removes that very leaf (not the first of its id) and destroys it; false when the tree does not hold it.
    bool DeleteLeaf(LeafNode* leaf);
    // Nothing is selected afterwards.
    void ClearSelection() { Deselect(); }
    LeafNode* GetSelected() const { return m_selection; }
    // The selected object's mesh-system name; "null" when nothing is selected.
    const char* GetSelectedName() const;
    // Writes one "vle_exactobject" line per editor object, in leaf order, to a temporary file renamed over
    // the named one; false when it can't be written.
    bool SaveEditorObjects(const char* fileName) const;
    // Appends the "vle_exactobject" line of one leaf.
    static void FormatEditorObject(const LeafNode& leaf, std::string& out);

    const std::vector<LeafNode*>& GetLeaves() const { return m_leaves; }
    QuadTreeNode* GetRoot() const { return m_root; }
    int32_t GetMaxDepth() const { return m_maxDepth; }
    int32_t GetNextId() const { return m_nextId; }
    const QuadTreeRenderStats& GetRenderStats() const { return m_renderStats; }

private:
    void ReleaseNode(QuadTreeNode* node);
    void RemoveFromNodes(QuadTreeNode* node, const LeafNode* leaf);
    // Takes the leaf out of every node and the leaves, and destroys it.
    void RemoveLeaf(LeafNode* leaf);
    void RenderNode(QuadTreeNode& node, int32_t state, int32_t frame);
    void CollectNode(QuadTreeNode& node, int32_t walk);
    void BoxNode(QuadTreeNode& node, const AABB& box, GeometryCallback& receiver, int32_t gatherFlags,
                 int32_t walk);
    void RayNode(QuadTreeNode& node, RaytraceTask& task, int32_t walk);
    void Deselect();
    // Walk numbers count down from -1 and start again there rather than overflow.
    static int32_t NextWalk()
    {
        const int32_t walk = s_walk;
        s_walk = walk == INT32_MIN ? -1 : walk - 1;
        return walk;
    }

    int32_t m_maxDepth;
    int32_t m_nextId = 1;
    QuadTreeNode* m_root = nullptr;
    std::vector<LeafNode*> m_leaves;
    std::vector<LeafNode*>* m_results = nullptr;
    EngineHandle m_handle;
    LeafNode* m_selection = nullptr;
    QuadTreeRenderStats m_renderStats;

    static inline int32_t s_walk = -1;
    static inline PortalRegion* s_lastRegion = nullptr;
};
