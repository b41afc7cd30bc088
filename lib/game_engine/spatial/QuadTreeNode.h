// A node of the world quadtree: its area, the box of what is filed below it, its quadrants and, at the
// deepest level, its leaves.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/mesh/AABB.h"

#include <cstdint>
#include <vector>

class LeafNode;

// Nodes come from the memory manager's pool; the QuadTree gives them back.
class QuadTreeNode {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Quadtreenode;
    // Every node's area spans this in z.
    static constexpr float kAreaMinZ = -10000.0f;
    static constexpr float kAreaMaxZ = 10000.0f;

    // Quadrants: low x and low y; high x and low y; high x and high y; low x and high y.
    enum Quadrant : int32_t { kLowXLowY, kHighXLowY, kHighXHighY, kLowXHighY, kQuadrantCount };

    // An empty node over no area (a free pool record).
    QuadTreeNode();
    // An empty node over the rectangle.
    QuadTreeNode(float minX, float minY, float maxX, float maxY);

    // Files the leaf, whose world box is given, here and below: nothing when the box misses the area
    // (touching counts); the content box grows by the box clipped to the area in x and y; at maxDepth the
    // leaf joins this node's leaves, otherwise each quadrant the box overlaps receives it, its node made
    // when first needed. A leaf is therefore filed in every deepest node whose area its box overlaps.
    void Insert(LeafNode& leaf, const AABB& box, int32_t depth, int32_t maxDepth);
    // The area of a quadrant of this node.
    AABB QuadrantArea(int32_t quadrant) const;
    // Whether the point lies in the area, boundaries included: in x and y, or in all three.
    bool ContainsXY(float x, float y) const;
    bool Contains(float x, float y, float z) const;

    AABB contentBox; // empty (minimum 1e9, maximum -1e9) until a leaf is filed below
    AABB area;
    bool holdsLeaves = false;
    QuadTreeNode* children[kQuadrantCount] = {};
    std::vector<LeafNode*> leaves; // only at the maximum depth
};
