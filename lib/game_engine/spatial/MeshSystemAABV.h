// An axis-aligned bounding-volume tree over the placed mesh items of a portal system: it skips groups of
// items outside the view and leads segment and box queries to the items near them.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/AABVNode.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class GeometryCallback;
class MeshItem;
class PortalRecordReader;
class PortalRecordWriter;
class PortalSystemState;
struct AABB;
struct Matrix;
struct MeshBoxQuery;
struct RaytraceTask;

// A tree is built (and written at once) when its portal system is saved; the trees in use are read back from
// the chunk or the uber mesh record. Its record: the name (chunk form only), the node count, then the nodes
// in pre-order.
class MeshSystemAABV {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsystemaabv;
    // Splitting stops at this depth, below two items, and on boxes smaller than kMinimumExtent.
    static constexpr int32_t kMaxBuildDepth = 12;
    static constexpr float kMinimumExtent = 4.0f;
    // A read tree deeper than this is damaged: the read stops there.
    static constexpr int32_t kMaxReadDepth = 64;

    // Builds the tree over items whose boxes are known and, with a writer, writes its record (named after
    // the owner).
    MeshSystemAABV(InternedName owner, const std::vector<MeshItem*>& items, PortalRecordWriter* writer);
    // Reads a record (named when reading the chunk form) over the portal system's item array; indices at or
    // beyond the count are skipped. A damaged record stops the reader.
    MeshSystemAABV(InternedName owner, int32_t itemCount, MeshItem* const* itemArray,
                   PortalRecordReader& reader, bool named);
    ~MeshSystemAABV();
    MeshSystemAABV(const MeshSystemAABV&) = delete;
    MeshSystemAABV& operator=(const MeshSystemAABV&) = delete;

    // Writes the record (with the name) of the tree held.
    void Write(PortalRecordWriter& out) const;
    void AddItem(MeshItem* meshItem);

    // Draws the items of the leaves the renderer does not reject: the frustum test with portal code 37,
    // the portal-aware test with any other.
    void Render(const Matrix& transform, PortalSystemState* state, int32_t portalCode);
    // Start and end in the portal system's frame.
    void QuerySegment(RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                      PortalSystemState* state);
    // The query's box in the portal system's frame; nothing once the receiver is full.
    void QueryBox(const MeshBoxQuery& query, GeometryCallback& receiver, PortalSystemState* state);

    // The box {min x, y, z, max x, y, z} that drawing tests for a node's bounds under a transform: the
    // bounds of the eight transformed corners, widened from the starting box 1e9 .. -1e9 as each corner is.
    static void WorldBox(const Matrix& transform, const Vector3d& boundsMin, const Vector3d& boundsMax,
                         float box[6]);

    InternedName name;
    int32_t nodeCount = 0;
    int32_t nextFree = 0;
    std::unique_ptr<AABVNode> root;
    // Every item some leaf refers to, once each, in the order first referred to (read trees).
    std::vector<MeshItem*> items;

private:
    void Split(AABVNode& node, int32_t depth);
    AABVNode* MakeChild(const Vector3d& boxMin, const Vector3d& boxMax,
                        const std::vector<MeshItem*>& parentItems);
    void WriteNode(PortalRecordWriter& out, AABVNode& node, int32_t& leafItemNumber) const;
    bool ReadNode(PortalRecordReader& in, AABVNode& node, int32_t depth, int32_t itemCount,
                  MeshItem* const* itemArray);
    AABVNode* TakePoolNode();
    void RenderNode(const AABVNode& node, const Matrix& transform, PortalSystemState* state,
                    int32_t portalCode);
    void SegmentNode(const AABVNode& node, RaytraceTask& task, const Vector3d& start, const Vector3d& end,
                     PortalSystemState* state);
    void BoxNode(const AABVNode& node, const MeshBoxQuery& query, GeometryCallback& receiver,
                 PortalSystemState* state);
    static void DeleteBuilt(AABVNode* node);

    // Nodes of a built tree are owned one by one; those of a read tree come from the pool.
    bool m_built = false;
    std::deque<AABVNode> m_pool;
};
