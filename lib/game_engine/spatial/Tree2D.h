// The two-dimensional k-d tree over the sphere packs that have listeners, and its nodes.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <memory>

class SpherePack;
struct SpherePackContext;

// One filed sphere pack with the x and y it had when it was filed. The item is cleared when the sphere pack
// goes away; the node stays and keeps splitting space.
struct Tree2DNode {
    SpherePack* item = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    Tree2DNode* left = nullptr;  // coordinates on the node's axis up to the node's own
    Tree2DNode* right = nullptr; // greater coordinates
};

// Splits on x at the root and on y and x in turn below. Items are never moved: positions are those at
// insertion, and queries reach 60 units further than asked so that items that moved a little since, or
// whose own radius reaches into the query sphere, are still visited. The tree is rebuilt by clearing it and
// inserting again; its nodes are allocated once, with the capacity.
class Tree2D {
public:
    enum QueryFlags : uint32_t {
        kPlanar = 0x01, // distances in x and y only
    };
    static constexpr float kMargin = 60.0f;

    explicit Tree2D(uint32_t capacity);
    Tree2D(const Tree2D&) = delete;
    Tree2D& operator=(const Tree2D&) = delete;

    // Empties the tree; the node array stays.
    void Clear();
    // Files the sphere pack by its current x and y; nothing when every node is in use.
    void Insert(SpherePack* item);
    // Clears the item of every node that holds it; the tree keeps its shape.
    void ForgetItem(const SpherePack* item);
    // Writes the context of each filed sphere pack whose listener type flags share a bit with the mask and
    // whose sphere meets the sphere of the radius around the point, in the tree's pre-order walk, stopping
    // at maxCount; returns how many. An empty tree leaves the output alone.
    int32_t FindInRadius(uint32_t typeMask, const Vector3d& point, float radius, SpherePackContext* out,
                         int32_t maxCount, uint32_t flags);
    // Writes the tree's shape through the engine log, each node with the position it was filed at.
    void Dump();

    uint32_t GetCapacity() const { return m_capacity; }
    int32_t GetCount() const { return m_count; }
    const Tree2DNode* GetRoot() const { return m_root; }

private:
    // A subtree still to visit, with its depth.
    struct Pending {
        const Tree2DNode* node;
        int32_t depth;
    };

    Tree2DNode* m_root = nullptr;
    uint32_t m_capacity;
    int32_t m_count = 0;
    std::unique_ptr<Tree2DNode[]> m_nodes;
    // The walks' stack: a walk holds at most one entry per level of the tree, and no tree is deeper than its
    // node count.
    std::unique_ptr<Pending[]> m_pending;
};
