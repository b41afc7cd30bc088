// Fuzzes the readers of "vertexpool" chunks: the input is a chunk file whose chunks are offered in turn to a
// pool of every format, the deform pool also copying what it reads to an uber writer; every vertex that a
// pool holds is read back.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/mesh/VertexPool.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Counts what the deform pool copies: one count, then four writes a vertex.
class CountingWriter final : public UberMeshWriter {
public:
    void WriteInt(int32_t value) override { counts += value; }
    int32_t WriteBytes(const void*, int32_t count) override { return count; }
    void WriteString(const char*) override {}
    void WritePosition(float, float, float) override { ++vertices; }
    int64_t counts = 0;
    int64_t vertices = 0;
};

constexpr int kMaxChunks = 64;
volatile uint32_t g_touched = 0;

void ReadEveryChunk(const uint8_t* data, size_t size, int32_t format)
{
    // Exactly sized, so that an over-read shows under the sanitizers.
    auto copy = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    ChunkReader reader(InternedName("fuzz.msh"), std::move(copy), static_cast<uint32_t>(size), true);
    VertexPool* pool = VertexPool::Create(format);
    if (!pool)
        __builtin_trap();
    CountingWriter writer;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const int32_t bytes = format == VertexFormat::kDeform
                                  ? static_cast<DeformVertexPool*>(pool)->LoadDeform(reader, &writer, 1, 2)
                                  : pool->Load(reader, 1, 2);
        const int32_t count = pool->GetVertexCount();
        if (count < 0 || count > VertexPool::kMaxVertices || bytes != count * pool->GetVertexSize())
            __builtin_trap();
        const auto* vertices = static_cast<const uint8_t*>(pool->GetVertices());
        if (count > 0 && !vertices)
            __builtin_trap();
        uint32_t sum = 0;
        for (int32_t i = 0; i < count * pool->GetVertexSize(); ++i)
            sum += vertices[i];
        float x = 0, y = 0, z = 0;
        for (int32_t i = 0; i < count; ++i)
            if (!pool->GetPosition(i, x, y, z))
                __builtin_trap();
        g_touched = sum;
        if (!reader.NextChunk())
            break;
    }
    if (writer.counts != writer.vertices)
        __builtin_trap(); // the copy stays in step with its counts
    VertexPool::Destroy(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    static MyMem memory(16 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    static VertexBufferManager manager;
    if (size > 0xFFFFFFFFu)
        return 0;
    SetLogSink(&sink);
    VertexBufferManager::Install(&manager);
    for (int32_t format : {VertexFormat::kLit, VertexFormat::kUnlit, VertexFormat::kThin, VertexFormat::kRaw,
                           VertexFormat::kFat, VertexFormat::kDeform})
        ReadEveryChunk(data, size, format);
    if (manager.GetReferencesInUse() != 0)
        __builtin_trap();
    return 0;
}
