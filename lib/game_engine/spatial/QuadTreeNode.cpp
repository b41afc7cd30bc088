// Filing leaves into quadtree nodes.
#include "game_engine/spatial/QuadTreeNode.h"

#include "game_engine/core/MyMemPools.h"

#include <algorithm>

// Spreads a leaf down a quadtree by its world box: each node cuts its area into four and passes
// the leaf on until the depth limit, where a pointer to it is kept. Insert drives the descent and
// asks QuadrantArea for the bounds of children not yet made; the point tests read the same area
// and change nothing.
QuadTreeNode::QuadTreeNode()
{
    contentBox.SetEmpty();
    area.Clear();
}

QuadTreeNode::QuadTreeNode(float minX, float minY, float maxX, float maxY)
{
    contentBox.SetEmpty();
    area.minimum.Set(minX, minY, kAreaMinZ);
    area.maximum.Set(maxX, maxY, kAreaMaxZ);
}

AABB QuadTreeNode::QuadrantArea(int32_t quadrant) const
{
    // An area from x 0 to 100 has its middle at 50, so kHighXLowY gets x 50 to 100 and the lower
    // half of y. Neighbours share the middle line exactly, which leaves no gap between them.
    const float midX = (area.minimum.x + area.maximum.x) * 0.5f;
    const float midY = (area.minimum.y + area.maximum.y) * 0.5f;
    const bool highX = quadrant == kHighXLowY || quadrant == kHighXHighY;
    const bool highY = quadrant == kHighXHighY || quadrant == kLowXHighY;
    AABB result;
    result.minimum.Set(highX ? midX : area.minimum.x, highY ? midY : area.minimum.y, kAreaMinZ);
    result.maximum.Set(highX ? area.maximum.x : midX, highY ? area.maximum.y : midY, kAreaMaxZ);
    return result;
}

bool QuadTreeNode::ContainsXY(float x, float y) const
{
    return x >= area.minimum.x && x <= area.maximum.x && y >= area.minimum.y && y <= area.maximum.y;
}

bool QuadTreeNode::Contains(float x, float y, float z) const
{
    return ContainsXY(x, y) && z >= area.minimum.z && z <= area.maximum.z;
}

void QuadTreeNode::Insert(LeafNode& leaf, const AABB& box, int32_t depth, int32_t maxDepth)
{
    if (!box.Overlaps(area))
        return;
    // Clipping x 40 to 70 against an area ending at 50 grows the content box by 40 to 50 only. The
    // leaf's z is kept as it is.
    AABB clipped = box;
    clipped.minimum.x = std::max(clipped.minimum.x, area.minimum.x);
    clipped.minimum.y = std::max(clipped.minimum.y, area.minimum.y);
    clipped.maximum.x = std::min(clipped.maximum.x, area.maximum.x);
    clipped.maximum.y = std::min(clipped.maximum.y, area.maximum.y);
    contentBox.Grow(clipped.minimum);
    contentBox.Grow(clipped.maximum);
    if (depth >= maxDepth) {
        leaves.push_back(&leaf);
        holdsLeaves = true;
        return;
    }
    for (int32_t quadrant = 0; quadrant < kQuadrantCount; ++quadrant) {
        QuadTreeNode*& child = children[quadrant];
        if (!child) {
            const AABB quadrantArea = QuadrantArea(quadrant);
            if (!box.Overlaps(quadrantArea))
                continue;
            MyMem* memory = MyMem::Get();
            child = memory ? memory->Take<QuadTreeNode>(quadrantArea.minimum.x, quadrantArea.minimum.y,
                                                        quadrantArea.maximum.x, quadrantArea.maximum.y)
                           : nullptr;
            if (!child) // the pool ran dry: reported as fatal by the memory manager
                continue;
        }
        // The unclipped box goes down, as each child clips for itself. A child that already
        // existed skipped the overlap test above; the early return in Insert turns away a box that
        // misses it.
        child->Insert(leaf, box, depth + 1, maxDepth);
    }
}
