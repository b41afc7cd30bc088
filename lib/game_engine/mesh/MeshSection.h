// One drawable section of a mesh: one material, one vertex format, its vertex pool and its indices.
#pragma once

#include "game_engine/core/MyMemKind.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class Allocator;
class ChunkReader;
class ChunkWriter;
class CustomMaterial;
class GeometryCallback;
class IndexBuffer;
class Material;
class MeshRecordReader;
class SkinOwner;
class UberMeshReader;
class UberMeshWriter;
class VertexBuffer;
class VertexPool;
struct Matrix;

// Indices are a triangle list (primitive 0) or a triangle strip (primitive 1). Strips are read by one rule
// everywhere: triangle k is (i[k], i[k+1], i[k+2]) for even k and (i[k+2], i[k+1], i[k]) for odd k, and a
// triangle with two equal indices is skipped.
//
// A section built at run time keeps its indices in the build list and its vertices staged in its pool until
// it is finalised; it is saved from there. A section read from a mesh file has its indices in the mesh
// system's index arena, one read from the uber mesh file in that file's memory.
//
// The records live in the memory manager's pool: the default record is the empty one the pool keeps, and
// the fields stay public for the device buffers and the draw paths that read them.
class MeshSection {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Meshsection;

    enum Flags : uint32_t {
        kConvertToStrip = 0x1, // turned into a strip when saved (every section built at run time)
        kStrip = 0x2,          // the stored indices are a strip
        kDeformed = 0x4,       // drawn through the material's deformed-vertex batch
        kOwnsIndices = 0x8,    // the index block belongs to the section
    };
    enum Primitive : int32_t { kList = 0, kStripPrimitive = 1 };
    // A pool's vertices are addressed by 16-bit indices.
    static constexpr int32_t kMaxVertices = 65536;

    MeshSection() = default;
    // A new section to build into: flag kConvertToStrip, a list, empty bounds and an empty pool of the
    // format (none for a format without pools).
    MeshSection(const char* meshName, const char* materialName, int32_t vertexFormat, int32_t portalSpace,
                int32_t sectionIndex, int32_t meshNumber);
    // Takes the section out of its shared vertex buffer, releases its index buffer and frees its pool.
    ~MeshSection();
    MeshSection(const MeshSection&) = delete;
    MeshSection& operator=(const MeshSection&) = delete;

    // Reads the next "meshsection" chunk and the "vertexpool" chunk right after it, with the positions less
    // dx and dy, taking index room from the arena and copying every value to the uber writer when one is
    // given. False, with a log line, when the chunk is cut short, names a vertex format without a place in
    // the table, holds more indices than its bytes, does not fit the arena, or has an index past its pool's
    // vertices; missing is reported through the engine's error path as well.
    bool Read(ChunkReader& reader, Allocator& arena, UberMeshWriter* writer, float dx, float dy,
              const char* meshName);
    // The same record from the uber mesh file: indices used in place, the pool bound to the file's vertex
    // streams.
    bool LoadFromUber(MeshRecordReader& record, UberMeshReader& reader, const char* meshName);
    // Points the indices into the arena again after it moved (sections read from a mesh file).
    void Rebase(const Allocator& arena);

    // Adds a triangle of three vertex records in the section's format, welding equal vertices. False, and
    // nothing added, when its new vertices would pass kMaxVertices or the section has no pool.
    bool AddTriangle(const void* a, const void* b, const void* c);
    // Moves the build list into an owned index block and the staged vertices into the pool's block, less dx
    // and dy; looks the material up again. Returns the triangles.
    int32_t Finalize(float dx, float dy);

    // Writes the "meshsection" chunk and the pool's chunk from the build list and the staged vertices, first
    // turning the list into a strip when kConvertToStrip is set and the strip pays.
    void Save(ChunkWriter& writer);
    // Renumbers an unlit or fat strip's vertices in the order the strip first uses them, dropping the others.
    void OptimizeVertices();

    // Queues the section for drawing (or adds it to its material's deformed batch).
    void Render(const Matrix* transform, CustomMaterial* custom);
    // Adds the section to its material's deformed batch whatever its flags.
    void RenderBatched(const Matrix* transform, CustomMaterial* custom, uint8_t deformationFlag,
                       const SkinOwner* owner);

    // Draws the section now with the override material, or its own.
    void RenderImmediate(const Matrix* transform, Material* overrideMaterial);
    // Queued when the box of its transformed bounds is not outside the view (portal codes as given).
    void RenderCulled(const Matrix* transform, CustomMaterial* custom);
    void RenderCulledPass(const Matrix* transform, CustomMaterial* custom, uint32_t portalCode);
    // "TriangleStrip : unlitvertex : 4 vertices : 128 bytes.", interned.
    const char* GetInfo() const;
    // Every triangle's positions to OnTriangle with the material's handle, when the section has a material.
    void WalkPositionTriangles(GeometryCallback& receiver);

    // The vertices in the format's layout, brought back into memory (and decoded again when they had been
    // evicted); null without a pool or while the pool has no block.
    const void* GetVertexData();
    // Releases the index-buffer record; the device buffers call it when they evict the section.
    void ReleaseIndexBuffer();
    // The indices in use: the build list while building, else the index block.
    std::span<const uint16_t> Indices() const;
    // The three corner indices of every triangle, by the strip rule for strips (degenerate ones skipped).
    template <class F> void ForEachTriangle(F&& visit) const;
    // Looks the material up by the material name.
    void ResolveMaterial();

    // Where the strip conversion comes from; tests install their own. Returns the previous one.
    using StripBuilder = void (*)(std::span<const uint16_t> list, std::vector<uint16_t>& strip);
    static StripBuilder SetStripBuilder(StripBuilder builder);

    const char* name = "null"; // the owning mesh's name, for messages
    const char* materialName = "null";
    Material* material = nullptr;
    int32_t primitive = kList;
    uint32_t flags = 0;
    int32_t meshNumber = 0;
    int32_t sectionIndex = 0;
    int32_t portalSpace = 0;
    int32_t vertexFormat = 0;
    float bounds[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    std::vector<uint16_t> buildIndices;
    int32_t indexCount = 0;
    const uint16_t* indices = nullptr;
    std::vector<int32_t> vertexRemap;
    // Owned: made through VertexPool::Create.
    VertexPool* vertexPool = nullptr;
    // Bytes of vertex data in the pool.
    int32_t vertexBytes = 0;
    int32_t vertexCount = 0;

    // Kept by the device buffers: the shared vertex buffer the section is packed into, its index-buffer
    // record, the frame it was last drawn in, and its start offset and vertex count inside the buffer.
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t lastDrawnFrame = 0;
    int32_t bufferStart = 0;
    int32_t bufferCount = 0;

private:
    // Grows the bounds by a position.
    void Grow(float x, float y, float z);
    // Checks the indices against the pool's vertices.
    bool CheckIndices() const;
    void ConvertToStrip();
    void ChooseAndQueue(const Matrix* transform, CustomMaterial* custom, bool batched,
                        uint8_t deformationFlag, const SkinOwner* owner);

    std::vector<uint16_t> m_ownedIndices;
    int64_t m_arenaOffset = -1; // where the indices lie in the mesh system's arena, or -1
};

template <class F> void MeshSection::ForEachTriangle(F&& visit) const
{
    const std::span<const uint16_t> list = Indices();
    if (primitive == kStripPrimitive) {
        for (size_t k = 0; k + 2 < list.size(); ++k) {
            uint16_t a = list[k], b = list[k + 1], c = list[k + 2];
            if (k & 1)
                std::swap(a, c);
            if (a != b && b != c && a != c)
                visit(a, b, c);
        }
        return;
    }
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        visit(list[k], list[k + 1], list[k + 2]);
}
