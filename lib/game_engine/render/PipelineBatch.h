// One material's run of quads or polygons, queued in a block lent by a sprite or screen pipeline.
#pragma once

#include <cstdint>

class Material;

// Owned by its user (one per material, say); the pipeline fills in the pointers while it lends a block.
struct PipelineBatch {
    Material* material = nullptr;
    int32_t stamp = -1;             // the pipeline generation of its last activation; -1 when idle
    uint8_t* vertexLimit = nullptr; // once vertexEnd reaches it, the batch is flushed before more is added
    uint8_t* vertexEnd = nullptr;   // next vertex to write
    uint16_t* indexEnd = nullptr;   // next index to write
    uint16_t* indexStart = nullptr; // first index of the block
    uint8_t* vertexStart = nullptr; // first vertex of the block
    void* block = nullptr;          // the lent block, or null
};
