// The vertices of one mesh section in one format: welded while built, read from a "vertexpool" chunk, or
// decoded on demand from the uber mesh's streams.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/mesh/VertexFormat.h"

#include <concepts>
#include <cstdint>
#include <set>
#include <vector>

class ChunkReader;
class ChunkWriter;
class UberMeshReader;
class UberMeshWriter;
struct VertexBufferReference;

// A pool is in one of four states. Building: vertices are staged one by one with AddVertex, equal ones
// welded; no block. Finalised: the staged vertices moved into a pinned block. Loaded: read from a chunk into
// a pinned block. Uber-bound: an unpinned block whose data is decoded from the uber mesh's streams the first
// time it is asked for, and again after the vertex buffer manager evicted it.
//
// Sections index their pools with 16-bit indices, so a pool holds at most 65,536 vertices: AddVertex
// refuses a vertex past that, and a chunk or uber binding that names more leaves the pool empty.
//
// The section that owns the pool stores the format code; VertexPoolOf<V> is the pool of each format.
class VertexPool {
public:
    static constexpr int32_t kMaxVertices = 65536;

    // Returns the block to the vertex buffer manager.
    virtual ~VertexPool();
    VertexPool(const VertexPool&) = delete;
    VertexPool& operator=(const VertexPool&) = delete;

    // An empty pool of a format, made through the memory manager under the format's pool kind; null for a
    // format without pools or without a memory manager.
    static VertexPool* Create(int32_t format);
    // Frees a pool made by Create; null is ignored.
    static void Destroy(VertexPool* pool);

    virtual int32_t GetFormat() const = 0;
    int32_t GetVertexSize() const { return VertexFormat::Size(GetFormat()); }
    // Vertices of a finalised, loaded or uber-bound pool; 0 while building.
    int32_t GetVertexCount() const { return m_vertexCount; }
    // Vertices staged while building.
    virtual int32_t GetStagedCount() const = 0;
    VertexBufferReference* GetBlock() const { return m_block; }
    UberMeshReader* GetUberSource() const { return m_uberSource; }
    int32_t GetPositionCursor() const { return m_positionCursor; }
    int32_t GetAttributeCursor() const { return m_attributeCursor; }

    // Moves the staged vertices into a pinned block, less dx on every x and dy on every y; returns the
    // block's bytes, 0 (and no block) when nothing was staged or no block could be had.
    int32_t Finalize(float dx, float dy);
    // Back to the empty building state.
    void Reset();
    // Empties the weld index only; vertices staged afterwards are no longer welded with earlier ones.
    virtual void ClearWeldIndex() = 0;
    // Replaces the staged vertices by the ones order names, in that order, and welds them anew.
    virtual void ReorderStaged(const std::vector<int32_t>& order) = 0;
    // Replaces the block with one of vertex count x vertex size bytes, without data.
    bool AllocateBlock(bool pinned);

    // The first vertex, materialising the block (and decoding an uber-bound pool when its data was just
    // allocated); null without a block.
    void* GetVertices();
    // Decodes an uber-bound pool's vertices into destination (vertex count records); nothing without an
    // uber source.
    void DecodeInto(void* destination);
    // Vertex i: of the block when there is one, else of the staging array; null when i is out of range.
    void* GetVertex(int32_t i);
    // The position of vertex i: of an uber-bound pool from the position table, without materialising; else
    // from the block. False when i is out of range or the pool has no block.
    bool GetPosition(int32_t i, float& x, float& y, float& z);

    // Writes the staged vertices as a "vertexpool" chunk, version 1.0.
    virtual void Write(ChunkWriter& writer) const = 0;
    // Reads the "vertexpool" chunk that must come next in the reader (looked at through the reader's one
    // saved position) into a pinned block, less dx and dy on every position; returns the block's bytes. A missing chunk, another version, a count outside 0 to
    // 65,536 or one the chunk's bytes do not cover leave the pool empty (the last two with a log line).
    // With an uber writer, the count and every vertex read are copied to it.
    int32_t Load(ChunkReader& reader, float dx, float dy, UberMeshWriter* writer = nullptr);
    // Binds the pool to count vertices of the reader's vertex streams at their current cursors, moves the
    // cursors past them and takes an unpinned block without data; nothing is decoded here. False, with the
    // pool empty, for a count outside 0 to 65,536 (the cursors stay) or when no block can be had.
    bool BindUber(UberMeshReader& reader, int32_t count);

protected:
    VertexPool() = default;

    // Load, appending the count and every vertex read to the writer when one is given (a count of 0 when
    // the chunk is unusable, so that the writer's records stay in step).
    int32_t LoadChunk(ChunkReader& reader, UberMeshWriter* writer, float dx, float dy);
    void ReleaseBlock();
    // Logs the first refusal of a vertex past the limit.
    void ReportFull();

    virtual void EmptyStaging() = 0;
    virtual void* StagedData() = 0;
    virtual bool ReadFileRecord(ChunkReader& reader, void* vertex) const = 0;
    virtual void WriteUberRecord(UberMeshWriter& writer, const void* vertex) const = 0;
    virtual void DecodeRecords(UberMeshReader& reader, void* destination, int32_t count) const = 0;

    int32_t m_vertexCount = 0;
    VertexBufferReference* m_block = nullptr;
    UberMeshReader* m_uberSource = nullptr;
    int32_t m_positionCursor = 0;
    int32_t m_attributeCursor = 0;
    bool m_fullReported = false;
};

// The pool of one vertex format V (LitVertex, UnlitVertex, ThinVertex, RawVertex, FatVertex, DeformVertex).
template <class V> class VertexPoolOf final : public VertexPool {
public:
    static constexpr MyMemKind kMyMemKind = V::kPoolKind;

    VertexPoolOf() : m_weld(WeldLess{&m_staging}) {}

    int32_t GetFormat() const override { return V::kFormat; }
    int32_t GetStagedCount() const override { return static_cast<int32_t>(m_staging.size()); }

    // The index of an equal vertex already staged, else of the vertex appended now; -1, with one log line per
    // pool, for a new vertex past 65,536 (the caller drops its triangle).
    int32_t AddVertex(const V& vertex);
    void ClearWeldIndex() override { m_weld.clear(); }
    void ReorderStaged(const std::vector<int32_t>& order) override;

    V* Vertices() { return static_cast<V*>(GetVertices()); }
    V* Vertex(int32_t i) { return static_cast<V*>(GetVertex(i)); }

    void Write(ChunkWriter& writer) const override;

    // The deform pool reads its chunk itself, copying the count and every vertex to the uber writer when one
    // is given; returns the block's bytes.
    int32_t LoadDeform(ChunkReader& reader, UberMeshWriter* writer, float dx,
                       float dy) requires std::same_as<V, DeformVertex>
    {
        return LoadChunk(reader, writer, dx, dy);
    }

private:
    // Orders staging indices by the vertices they name; a vertex not yet staged is looked up as itself.
    struct WeldLess {
        using is_transparent = void;
        const std::vector<V>* staging;
        bool operator()(int32_t a, int32_t b) const;
        bool operator()(int32_t a, const V& b) const;
        bool operator()(const V& a, int32_t b) const;
    };

    void EmptyStaging() override { m_staging.clear(); }
    void* StagedData() override { return m_staging.data(); }
    bool ReadFileRecord(ChunkReader& reader, void* vertex) const override;
    void WriteUberRecord(UberMeshWriter& writer, const void* vertex) const override;
    void DecodeRecords(UberMeshReader& reader, void* destination, int32_t count) const override;

    std::vector<V> m_staging;
    std::set<int32_t, WeldLess> m_weld;
};

using LitVertexPool = VertexPoolOf<LitVertex>;
using UnlitVertexPool = VertexPoolOf<UnlitVertex>;
using ThinVertexPool = VertexPoolOf<ThinVertex>;
using RawVertexPool = VertexPoolOf<RawVertex>;
using FatVertexPool = VertexPoolOf<FatVertex>;
using DeformVertexPool = VertexPoolOf<DeformVertex>;

extern template class VertexPoolOf<LitVertex>;
extern template class VertexPoolOf<UnlitVertex>;
extern template class VertexPoolOf<ThinVertex>;
extern template class VertexPoolOf<RawVertex>;
extern template class VertexPoolOf<FatVertex>;
extern template class VertexPoolOf<DeformVertex>;
