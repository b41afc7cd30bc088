// The keeper of the vertex-data blocks of vertex pools, and its per-frame sweep of idle evictable data.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/mesh/VertexBufferReference.h"

#include <cstdint>

// One instance, made at engine start-up through the memory manager and registered while it lives. Its block
// records come from a fixed pool of 30,000, so taking a block never allocates. Blocks that can be rebuilt
// (those of pools decoded from the uber mesh) lose their data when it has been idle for more than 500 frames
// and more than 8,000,000 bytes of block data are allocated; the budget is looked at once every 1,001 frames.
class VertexBufferManager {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Vertexbuffermanager;
    static constexpr int32_t kReferenceCount = 30000;
    static constexpr int32_t kSweepInterval = 1000;
    static constexpr int64_t kResidentBudget = 8'000'000;
    static constexpr int32_t kIdleFrames = 500;

    // Builds the reference pool through the memory manager, which must exist.
    VertexBufferManager();
    // Frees the data of every block still taken.
    ~VertexBufferManager();
    VertexBufferManager(const VertexBufferManager&) = delete;
    VertexBufferManager& operator=(const VertexBufferManager&) = delete;

    // A block of size bytes without data; null, with a log line, when every reference is in use or the size
    // is negative.
    VertexBufferReference* Allocate(int32_t size, bool pinned);
    // Frees the block's data and returns the block to the pool; null is ignored.
    void Release(VertexBufferReference* reference);
    // Once per frame, before the frame counter advances: when more than 1,000 frames have passed since the
    // last sweep that looked, looks at the budget and, when it is exceeded, frees the data of every unpinned
    // block idle for more than 500 frames.
    void Sweep();

    int32_t GetLastSweep() const { return m_lastSweep; }
    int64_t GetTotalBytes() const { return m_totalBytes; }
    int64_t GetPinnedBytes() const { return m_pinnedBytes; }
    int32_t GetReferencesInUse() const { return m_references.GetInUse(); }
    // Bytes of block data currently allocated, across the process.
    static int64_t GetMaterializedBytes();

    // The registered manager, or null.
    static VertexBufferManager* Get();
    // Registers a manager (null removes it); returns the previous one.
    static VertexBufferManager* Install(VertexBufferManager* manager);
    // Builds the engine's manager through the memory manager and registers it; engine start-up calls it once.
    static VertexBufferManager* Create();

private:
    friend struct VertexBufferReference;
    // Frees a block's data, keeping the block.
    static void FreeData(VertexBufferReference& reference);

    int32_t m_lastSweep = 0;
    int64_t m_totalBytes = 0;
    int64_t m_pinnedBytes = 0;
    ObjectPool<VertexBufferReference> m_references;
    bool m_exhaustionReported = false;
};
