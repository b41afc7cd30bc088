// A quadtree leaf: one placed instance of a mesh system.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// Placeholder until the spatial subsystem lands: the cleared fields of the pool's storage.
class LeafNode {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Leafnode;

    int32_t id = 0;
    int32_t frameStamp = 0;
};
