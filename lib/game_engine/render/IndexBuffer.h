// One device index buffer of 16-bit indices: a mesh section's indices or one of the renderer's dynamic
// buffers.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>

namespace platform {
class IndexBuffer;
}
class IndexBufferMap;
class MeshSection;

// Made and kept by the renderer's IndexBufferMap. The record survives device resets: a buffer in the managed
// pool keeps its device buffer, one in the default pool gets a new, empty one when the device is restored.
class IndexBuffer {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Indexbuffer;

    // Locks the whole buffer (flags 0) and remembers the pointer; null without a device buffer. A buffer
    // already locked returns the remembered pointer.
    uint16_t* Lock();
    // Unlocks when locked; nothing otherwise.
    void Unlock();
    // Releases this record through the map that made it.
    void Release();

    // The map's running number, also the key.
    int32_t id = 0;
    int32_t spare = 0;
    platform::IndexBuffer* device = nullptr;
    uint16_t* locked = nullptr;
    int32_t indexCount = 0;
    // The owning section's start offset inside its shared vertex buffer, and its vertex count; set by each
    // upload of that buffer.
    int32_t baseVertex = 0;
    int32_t vertexCount = 0;
    // index count / 3, for lists.
    int32_t triangleCount = 0;
    MeshSection* owner = nullptr;
    float spareValue = -1.0f;
    // Whether the device buffer lives in the managed pool.
    bool managed = false;

private:
    friend class IndexBufferMap;
    IndexBufferMap* m_map = nullptr;
};
