// One vertex-data block handed out by the vertex buffer manager: its size, pin and last use, and its data.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

// The data is allocated zero-filled when first asked for and, unless the block is pinned, may be freed again
// by the manager's sweep when it has not been asked for in a while; its owner then rebuilds it on the next
// access. The links of the manager's free and in-use lists live beside the record, in the pool's slot.
struct VertexBufferReference {
    static constexpr MyMemKind kMyMemKind = MyMemKind::Vertexbufferreference;

    // 1: the data cannot be rebuilt and is never evicted.
    uint8_t pinned = 0;
    // The renderer's frame counter when the data was last asked for.
    int32_t lastUse = 0;
    // Bytes of data (vertex count x vertex size).
    int32_t size = 0;
    // The vertex array, or null until first materialised and again after eviction.
    char* data = nullptr;

    // Stamps the last use with the current frame and returns the data, allocating it zero-filled when absent
    // (justAllocated then reports it). Null only when the memory manager cannot supply the bytes.
    char* Materialize(bool& justAllocated);
};
