// One drawable section of a mesh.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

class IndexBuffer;
class VertexBuffer;
class VertexPool;

// Placeholder until the mesh subsystem lands: the defaults of the pool's storage, and the fields the device
// buffers read and keep.
class MeshSection {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsection;

    MeshSection() = default;
    // Takes the section out of its shared vertex buffer, releases its index buffer and frees its pool.
    ~MeshSection();
    MeshSection(const MeshSection&) = delete;
    MeshSection& operator=(const MeshSection&) = delete;

    // The vertices in the format's layout, brought back into memory (and decoded again when they had been
    // evicted); null without a pool or while the pool has no block.
    const void* GetVertexData();
    // Releases the index-buffer record; the device buffers call it when they evict the section.
    void ReleaseIndexBuffer();

    const char* name = "null";
    const char* materialName = "null";
    // 0 triangle list, 1 triangle strip.
    int32_t primitive = 0;
    int32_t vertexFormat = 0;
    int32_t vertexCount = 0;
    // Bytes of vertex data in the pool.
    int32_t vertexBytes = 0;
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
    // Owned: made through VertexPool::Create.
    VertexPool* vertexPool = nullptr;

    // Kept by the device buffers: the shared vertex buffer the section is packed into, its index-buffer
    // record, the frame it was last drawn in, and its start offset and vertex count inside the buffer.
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t lastDrawnFrame = 0;
    int32_t bufferStart = 0;
    int32_t bufferCount = 0;
};
