// A node of a mesh-item bounding-volume tree.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>
#include <vector>

class MeshItem;

// A record: flags (1 byte), bounds (6 floats), and for a leaf the item count and item indices (16 bits each).
struct AABVNode {
    enum Flags : uint8_t {
        kLeaf = 0x01,
        kSplitX = 0x02,
        kSplitY = 0x04,
        kSplitZ = 0x08,
        kHasChildA = 0x10,
        kHasChildB = 0x20,
    };

    uint8_t flags = 0;
    Vector3d boundsMin{1.0e9f, 1.0e9f, 1.0e9f};
    Vector3d boundsMax{-1.0e9f, -1.0e9f, -1.0e9f};
    // A leaf's items; while building, the items that overlap the node.
    std::vector<MeshItem*> items;
    AABVNode* childA = nullptr; // the lower half along the split axis
    AABVNode* childB = nullptr;
};
