// Vertex pools: welding 100,000 unlit vertices of which half repeat earlier ones, beside a hash-map weld of
// the same vertices; and the vertex buffer manager's per-frame sweep when it does not look at the budget and
// when it walks 30,000 blocks, beside a plain loop over as many records.
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/RenderCore.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstring>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kVertices = 100000;

// Every second vertex repeats one of the distinct vertices made before it.
const std::vector<UnlitVertex>& Stream()
{
    static const std::vector<UnlitVertex> stream = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-100.0f, 100.0f);
        std::vector<UnlitVertex> distinct;
        std::vector<UnlitVertex> vertices;
        for (int i = 0; i < kVertices; ++i) {
            if (i % 2 == 1) {
                vertices.push_back(distinct[random() % distinct.size()]);
                continue;
            }
            const UnlitVertex v{value(random), value(random), value(random), 0.0f,
                                0.0f,          1.0f,          value(random), value(random)};
            distinct.push_back(v);
            vertices.push_back(v);
        }
        return vertices;
    }();
    return stream;
}

void BM_VertexPoolWeld(benchmark::State& state)
{
    const std::vector<UnlitVertex>& vertices = Stream();
    for (auto _ : state) {
        UnlitVertexPool pool;
        for (const UnlitVertex& v : vertices)
            benchmark::DoNotOptimize(pool.AddVertex(v));
        benchmark::DoNotOptimize(pool.GetStagedCount());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VertexPoolWeld)->Unit(benchmark::kMillisecond);

// The reference: a hash map keyed by the vertex's bytes (exact matches only, as the pool's weld).
void BM_HashMapWeld(benchmark::State& state)
{
    const std::vector<UnlitVertex>& vertices = Stream();
    for (auto _ : state) {
        std::unordered_map<std::string_view, int32_t> indices;
        std::vector<UnlitVertex> staged;
        staged.reserve(vertices.size());
        for (const UnlitVertex& v : vertices) {
            const std::string_view key(reinterpret_cast<const char*>(&v), sizeof(v));
            const auto [at, added] = indices.emplace(key, int32_t(staged.size()));
            if (added)
                staged.push_back(v);
            benchmark::DoNotOptimize(at->second);
        }
        benchmark::DoNotOptimize(staged.size());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_HashMapWeld)->Unit(benchmark::kMillisecond);

// 30,000 evictable blocks of 1,000 bytes, all with data and none idle (their last use lies ahead of every
// frame measured), so that a sweep that looks walks every one and frees nothing.
struct SweepSetUp {
    SweepSetUp()
    {
        VertexBufferManager::Install(&manager);
        RenderCounters::frame = 0;
        for (int i = 0; i < VertexBufferManager::kReferenceCount; ++i) {
            VertexBufferReference* block = manager.Allocate(1000, false);
            bool justAllocated = false;
            block->Materialize(justAllocated);
            block->lastUse = INT32_MAX;
            blocks.push_back(block);
        }
    }
    ~SweepSetUp()
    {
        for (VertexBufferReference* block : blocks)
            manager.Release(block);
        VertexBufferManager::Install(nullptr);
    }
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    std::vector<VertexBufferReference*> blocks;
};

void BM_SweepIdleFrame(benchmark::State& state)
{
    SweepSetUp setUp;
    RenderCounters::frame = 1;
    for (auto _ : state) {
        setUp.manager.Sweep(); // within 1,000 frames of the last look
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SweepIdleFrame);

void BM_SweepWalk(benchmark::State& state)
{
    SweepSetUp setUp;
    int32_t frame = 0;
    for (auto _ : state) {
        frame += VertexBufferManager::kSweepInterval + 1;
        RenderCounters::frame = frame;
        setUp.manager.Sweep();
    }
    state.SetItemsProcessed(state.iterations() * VertexBufferManager::kReferenceCount);
}
BENCHMARK(BM_SweepWalk);

// The reference: the same test over a plain array of as many records.
void BM_ArrayWalk(benchmark::State& state)
{
    std::vector<VertexBufferReference> records(VertexBufferManager::kReferenceCount);
    char byte = 0;
    for (VertexBufferReference& record : records) {
        record.data = &byte;
        record.lastUse = INT32_MAX;
    }
    int32_t frame = 0;
    for (auto _ : state) {
        frame += VertexBufferManager::kSweepInterval + 1;
        int freed = 0;
        for (VertexBufferReference& record : records)
            if (record.data && !record.pinned && frame - record.lastUse > VertexBufferManager::kIdleFrames)
                ++freed;
        benchmark::DoNotOptimize(freed);
    }
    state.SetItemsProcessed(state.iterations() * VertexBufferManager::kReferenceCount);
}
BENCHMARK(BM_ArrayWalk);

} // namespace
