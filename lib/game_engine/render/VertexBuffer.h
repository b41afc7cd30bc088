// One device vertex buffer: a shared buffer packed with the vertices of many mesh sections, or a game buffer.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class VertexBuffer;
}
class MeshSection;
class VertexBufferMap;

// Made and kept by the renderer's VertexBufferMap; the engine interface hands out the embedded handle of game
// buffers (type 13). A shared buffer holds one vertex format; it is rewritten whole, with a discarding lock,
// whenever its set of sections changed. The record outlives device resets: its device buffer is released
// before a reset and made again afterwards (a shared buffer then uploads again, a game buffer comes back
// zero-filled).
class VertexBuffer {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Vertexbuffer;

    EngineHandle* GetHandle() { return &handle; }

    // Locks the whole buffer with a discarding lock and remembers the pointer; null without a device buffer.
    // A buffer already locked returns the remembered pointer.
    void* Lock();
    // Unlocks when locked; nothing otherwise.
    void Unlock();
    // The same, then the game buffer's whole-buffer draws use count vertices (kept within the capacity).
    void Unlock(int32_t count);

    // Rewrites a shared buffer: its sections' vertices one after another, each section's start offset and
    // count in its index buffer record; clears dirty. Timed by the performance monitor and counted in the
    // renderer's upload statistic. A buffer that cannot be locked stays dirty.
    void Upload();
    // Takes a section out of this buffer's list, giving back its vertices; the buffer becomes dirty.
    void RemoveSection(MeshSection& section);

    bool IsShared() const { return shared; }

    // The map's running number, also the key.
    int32_t id = 0;
    // Set when sections were added or removed (or the device buffer was made again), cleared by an upload.
    bool dirty = false;
    // Vertices a draw of the whole buffer uses: for a shared buffer the sum of its sections' counts, for a
    // game buffer the draw count.
    int32_t usedVertices = 0;
    int32_t freeVertices = 0;
    int32_t capacity = 0;
    // Bytes per vertex.
    int32_t stride = 0;
    platform::VertexBuffer* device = nullptr;
    void* locked = nullptr;
    uint32_t fvf = 0;
    int32_t format = 0;
    // The sections packed into a shared buffer, in upload order.
    std::vector<MeshSection*> sections;
    EngineHandle handle{nullptr, EHT_VERTEX_BUFFER};
    bool shared = false;

private:
    friend class VertexBufferMap;
    // Appends a section; the caller checked the room.
    void AddSection(MeshSection& section);
    // Detaches a section the buffer holds at position index.
    void DetachSection(size_t index);
};
