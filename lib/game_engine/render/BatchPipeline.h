// The batching shared by the sprite and screen pipelines: 32 blocks of vertex and index memory lent to the
// active batches, drawn and given back together.
#pragma once

#include "game_engine/core/ObjectPool.h"
#include "game_engine/render/PipelineBatch.h"
#include "game_engine/render/RenderCore.h"

#include <cstdint>
#include <cstring>

// Block describes one block's layout: its index and vertex arrays, the vertex type, and how many vertices
// may be written before the batch must be flushed.
template <class Block> class BatchPipeline {
public:
    using Vertex = typename Block::Vertex;
    static constexpr int32_t kMaxActive = 32;
    static constexpr int32_t kBlockCount = 32;

    BatchPipeline() { m_blocks.Init(kBlockCount); }

    int32_t GetGeneration() const { return m_generation; }
    int32_t GetActiveCount() const { return m_activeCount; }
    int32_t GetFreeBlocks() const { return m_blocks.GetFree(); }

    // Draws every active batch in activation order, gives their blocks back and starts a new generation.
    void Flush()
    {
        for (int32_t i = 0; i < m_activeCount; ++i)
            FlushBatch(*m_active[i]);
        m_activeCount = 0;
        ++m_generation;
    }

    // Draws the batch's contents, if any, and gives its block back. The vertex limit keeps its old value.
    void FlushBatch(PipelineBatch& batch)
    {
        const auto vertexCount =
            static_cast<uint32_t>((batch.vertexEnd - batch.vertexStart) / sizeof(Vertex));
        if (vertexCount != 0)
            if (RenderCore* renderer = RenderCore::Get())
                renderer->DrawIndexedUser(
                    batch.material, nullptr, 0, static_cast<uint32_t>(batch.indexEnd - batch.indexStart),
                    batch.indexStart, vertexCount, reinterpret_cast<const Vertex*>(batch.vertexStart));
        if (batch.block) {
            m_blocks.Release(static_cast<Block*>(batch.block));
            batch.block = nullptr;
            batch.vertexEnd = batch.vertexStart = nullptr;
            batch.indexEnd = batch.indexStart = nullptr;
            batch.stamp = -1;
        }
    }

    // Lends the batch a block and appends it to the active list, flushing everything first when the list
    // is full or no block is free. False only when the pool has no blocks at all.
    bool Activate(PipelineBatch& batch)
    {
        if (m_activeCount == kMaxActive)
            Flush();
        Block* block = m_blocks.Acquire();
        if (!block && m_activeCount > 0) {
            Flush();
            block = m_blocks.Acquire();
        }
        if (!block)
            return false;
        auto* vertices = reinterpret_cast<uint8_t*>(block->vertices);
        batch.vertexStart = batch.vertexEnd = vertices;
        batch.indexStart = batch.indexEnd = block->indices;
        batch.vertexLimit = vertices + Block::kVertexLimit * sizeof(Vertex);
        batch.block = block;
        batch.stamp = m_generation;
        // A batch flushed at its limit in mid-frame is still listed; listing it twice would fill the list
        // early.
        for (int32_t i = 0; i < m_activeCount; ++i)
            if (m_active[i] == &batch)
                return true;
        m_active[m_activeCount++] = &batch;
        return true;
    }

    // Appends a convex polygon of 3 to 8 vertices as the fan (0, i - 1, i); a quad gives the indices
    // n, n+1, n+2, n, n+2, n+3. A batch at its vertex limit, or whose vertex or index area lacks room for
    // the polygon, is drawn first.
    void AddPolygon(PipelineBatch& batch, const Vertex* polygon, int count)
    {
        if (!polygon || count < 3 || count > 8)
            return;
        const int indexCount = (count - 2) * 3;
        if (batch.block && batch.stamp == m_generation && !HasRoom(batch, count, indexCount))
            FlushBatch(batch);
        if (batch.stamp != m_generation || !batch.block)
            if (!Activate(batch))
                return;
        const auto first = static_cast<uint16_t>((batch.vertexEnd - batch.vertexStart) / sizeof(Vertex));
        std::memcpy(batch.vertexEnd, polygon, sizeof(Vertex) * static_cast<size_t>(count));
        batch.vertexEnd += sizeof(Vertex) * static_cast<size_t>(count);
        for (int i = 2; i < count; ++i) {
            *batch.indexEnd++ = first;
            *batch.indexEnd++ = static_cast<uint16_t>(first + i - 1);
            *batch.indexEnd++ = static_cast<uint16_t>(first + i);
        }
    }

private:
    static bool HasRoom(const PipelineBatch& batch, int vertexCount, int indexCount)
    {
        const auto* block = static_cast<const Block*>(batch.block);
        const auto* vertexAreaEnd =
            reinterpret_cast<const uint8_t*>(block->vertices + Block::kVertexCapacity);
        return batch.vertexEnd < batch.vertexLimit &&
               batch.vertexEnd + sizeof(Vertex) * static_cast<size_t>(vertexCount) <= vertexAreaEnd &&
               batch.indexEnd + indexCount <= block->indices + Block::kIndexCapacity;
    }

    int32_t m_generation = 0;
    int32_t m_activeCount = 0;
    PipelineBatch* m_active[kMaxActive] = {};
    ObjectPool<Block> m_blocks;
};
