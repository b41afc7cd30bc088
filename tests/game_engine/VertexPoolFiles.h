// Chunk files written by our own chunk writer and vertex pools, and sample vertices of every pool format.
#pragma once

#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/mesh/VertexPool.h"
#include "testkit/TempDir.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace vertexfiles {

using Bytes = std::vector<uint8_t>;

// The bytes of a chunk file with a root, whose chunks the body writes.
inline Bytes WriteChunkFile(const std::function<void(ChunkWriter&)>& body)
{
    testkit::TempDir dir;
    const std::string path = dir.File("pool.msh");
    {
        ChunkWriter writer;
        writer.Open(path, true);
        body(writer);
        writer.Close();
    }
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A reader over a copy of the bytes, past the root chunk.
inline std::unique_ptr<ChunkReader> ReadChunkFile(const Bytes& bytes)
{
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    if (!bytes.empty())
        std::memcpy(data.get(), bytes.data(), bytes.size());
    return std::make_unique<ChunkReader>(InternedName("pool.msh"), std::move(data),
                                         static_cast<uint32_t>(bytes.size()), true);
}

// Distinct sample vertices: every field of vertex i differs from vertex i - 1's.
inline void Sample(LitVertex& v, int i)
{
    v = {1.5f * i, -2.0f * i, 0.25f * i, 0xFF000000u | uint32_t(i * 0x010203), 0.1f * i, 1.0f - 0.1f * i};
}
inline void Sample(UnlitVertex& v, int i)
{
    v = {1.5f * i, -2.0f * i, 0.25f * i, 0.6f, 0.8f, 0.0f, 0.1f * i, 0.5f};
    v.nz = 0.01f * i;
}
inline void Sample(ThinVertex& v, int i)
{
    v = {1.5f * i, -2.0f * i, 0.25f * i, 0.1f * i, 0.2f * i};
}
inline void Sample(RawVertex& v, int i)
{
    v = {1.5f * i, -2.0f * i, 0.25f * i};
}
inline void Sample(FatVertex& v, int i)
{
    v = {1.5f * i, -2.0f * i, 0.25f * i, 0.0f, 0.0f, 1.0f, 0.1f * i, 0.2f * i, 0.3f * i, 0.4f * i};
}
inline void Sample(DeformVertex& v, int i)
{
    v = {};
    v.x = 1.5f * i, v.y = -2.0f * i, v.z = 0.25f * i;
    v.nx = 1.0f, v.ny = 0.0f, v.nz = 0.0f;
    v.u = 0.1f * i, v.v = 0.2f * i;
    v.firstBone = uint8_t(i % 60), v.secondBone = uint8_t((i * 7) % 60);
    v.weight = 0.25f + 0.001f * i;
}

template <class V> V Sample(int i)
{
    V v;
    Sample(v, i);
    return v;
}

// A file with a "meshsection" chunk followed by a pool of count sample vertices written by the pool.
template <class V> Bytes PoolFile(int count)
{
    VertexPoolOf<V> pool;
    for (int i = 0; i < count; ++i)
        pool.AddVertex(Sample<V>(i));
    return WriteChunkFile([&](ChunkWriter& writer) {
        writer.BeginChunk("meshsection", 1, 0);
        writer.EndChunk();
        pool.Write(writer);
    });
}

} // namespace vertexfiles
