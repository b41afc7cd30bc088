// The two-dimensional tree: filing, forgetting, radius queries and the dump.
#include "game_engine/spatial/Tree2D.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"

#include <cmath>
#include <cstdio>

// Keeps sphere packs findable by position in a k-d tree whose nodes come from one array, allocated
// here and handed out in order by m_count. Insert links each new node at the bottom and nothing is
// rebalanced, so the shape depends on insertion order. Queries prune by the filed coordinates but
// test items at their current position, which is why ForgetItem may blank an item yet must leave
// its node splitting space. FindInRadius and Dump share the m_pending stack, so one walk has to
// end before another starts on the same tree.
Tree2D::Tree2D(uint32_t capacity)
    : m_capacity(capacity), m_nodes(std::make_unique<Tree2DNode[]>(capacity)),
      m_pending(std::make_unique<Pending[]>(capacity))
{
}

void Tree2D::Clear()
{
    // The old nodes keep their stale contents; Insert overwrites every field of a node before it
    // is linked again.
    m_root = nullptr;
    m_count = 0;
}

void Tree2D::Insert(SpherePack* item)
{
    if (!item || static_cast<uint32_t>(m_count) >= m_capacity)
        return;
    Tree2DNode* added = &m_nodes[m_count++];
    added->item = item;
    added->x = item->position.x;
    added->y = item->position.y;
    added->left = nullptr;
    added->right = nullptr;
    if (!m_root) {
        m_root = added;
        return;
    }
    Tree2DNode* node = m_root;
    for (int32_t depth = 0;; ++depth) {
        const bool onX = (depth & 1) == 0;
        const float own = onX ? node->x : node->y;
        const float other = onX ? added->x : added->y;
        // A reference to the parent's link, so the assignment below attaches the node. Ties go
        // left: an item at x 5 under a root at x 5 lands in the left subtree, and FindInRadius
        // relies on the same rule.
        Tree2DNode*& child = own >= other ? node->left : node->right;
        if (!child) {
            child = added;
            return;
        }
        node = child;
    }
}

void Tree2D::ForgetItem(const SpherePack* item)
{
    if (!item)
        return;
    // The whole array is scanned because Insert does not look for duplicates, so one item may sit
    // in several nodes.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_nodes[i].item == item)
            m_nodes[i].item = nullptr;
}

int32_t Tree2D::FindInRadius(uint32_t typeMask, const Vector3d& point, float radius, SpherePackContext* out,
                             int32_t maxCount, uint32_t flags)
{
    if (!m_root)
        return 0;
    const bool planar = (flags & kPlanar) != 0;
    const float pruning = radius + kMargin;
    int32_t found = 0;
    int32_t pending = 0;
    const Tree2DNode* node = m_root;
    int32_t depth = 0;
    for (;;) {
        // Down the near side, leaving the far side of each split the pruning sphere reaches for later.
        for (; node; ++depth) {
            if (found >= maxCount)
                return found;
            const bool onX = (depth & 1) == 0;
            const float diff = onX ? point.x - node->x : point.y - node->y;
            const Tree2DNode* nearChild;
            const Tree2DNode* farChild;
            // With radius 10 the pruning reach is 70: a point at x 40 against a split at 100 gives
            // diff -60, so left is near and right is kept too; at x 20 diff is -80 and right is
            // skipped.
            if (diff <= 0.0f) {
                nearChild = node->left;
                farChild = pruning > -diff ? node->right : nullptr;
            } else {
                nearChild = node->right;
                farChild = pruning > diff ? node->left : nullptr;
            }
            const SpherePack* item = node->item;
            if (item && item->listener && (item->listener->typeFlags & typeMask)) {
                const float dx = point.x - item->position.x;
                const float dy = point.y - item->position.y;
                const float dz = planar ? 0.0f : point.z - item->position.z;
                const float reach = radius + item->radius;
                if (dx * dx + dy * dy + dz * dz < reach * reach) {
                    item->GetContext(out[found]);
                    if (++found >= maxCount)
                        return found;
                }
            }
            if (farChild)
                m_pending[pending++] = {farChild, depth + 1};
            node = nearChild;
        }
        if (pending == 0)
            return found;
        --pending;
        node = m_pending[pending].node;
        depth = m_pending[pending].depth;
    }
}

void Tree2D::Dump()
{
    EngineLog* log = GetEngineLog();
    EngineLogPrintf(log, "Dumping Contents of 2d Tree Structure.\n");
    if (!m_root)
        return;
    // Pre-order: a node, its left subtree, then its right one; the root has depth 1.
    int32_t pending = 0;
    m_pending[pending++] = {m_root, 1};
    while (pending > 0) {
        const Pending visit = m_pending[--pending];
        const Tree2DNode* node = visit.node;
        char line[128];
        std::snprintf(line, sizeof(line), "Tree Node Depth: %d = (%ld,%ld) %s%s\n", visit.depth,
                      std::lround(node->x), std::lround(node->y), node->left ? "Has Left Node " : "",
                      node->right ? "Has Right Node " : "");
        EngineLogPrintf(log, "%s", line);
        // Right is pushed before left so that left is popped first.
        if (node->right)
            m_pending[pending++] = {node->right, visit.depth + 1};
        if (node->left)
            m_pending[pending++] = {node->left, visit.depth + 1};
    }
}
