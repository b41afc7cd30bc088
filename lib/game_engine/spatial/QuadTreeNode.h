// An inner node of a quadtree.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the spatial subsystem lands: the cleared fields of the pool's storage.
class QuadTreeNode {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Quadtreenode;

    int32_t depth = 0;
    int32_t leafCount = 0;
};
