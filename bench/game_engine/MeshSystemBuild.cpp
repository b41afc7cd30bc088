// Building a mesh system at run time and loading it back: 100,000 AddTri calls in which half the corners
// repeat an earlier vertex, then CollectMeshSystem, beside meshoptimizer's vertex remap of the same corners
// (the weld alone, hashed); and loading the saved ".msh" file (MB/s) beside a plain read of its chunks.
#include "../tests/game_engine/CollisionTestKit.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "support/BenchMain.h"
#include "support/QuietLog.h"
#include "support/TemporaryWorkingFolder.h"
#include "utils/ChunkReader.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTriangles = 100000;
constexpr int kMaterials = 5; // 20,000 triangles a section keep every pool under 65,536 vertices

class Materials final : public MaterialFactory {
public:
    Materials() : MaterialFactory(Bare{}) { Install(this); }
    Material* GetMaterial(InternedName name) override
    {
        auto& slot = materials[name.Text()];
        if (!slot)
            slot = std::make_unique<Material>();
        return slot.get();
    }
    std::map<const char*, std::unique_ptr<Material>> materials;
};

// The engine parts a mesh system needs, working in a temporary folder.
struct Engine {
    Engine() { VertexBufferManager::Install(&manager); }
    ~Engine() { factory.ReleaseAll(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bench_support::QuietLog sink;
    bench_support::TemporaryWorkingFolder folder{"meshbench"};
    MyMem memory{256 << 20, {0, 64, 16, 8, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    Materials materials;
    collisiontest::DiskChunkFiles files;
    MeshFactory factory;
};

// The engine of the running benchmark.
Engine& TheEngine()
{
    static bench_support::PerBenchmark<Engine> engine;
    return engine.Get();
}

// Every corner of every triangle: half are new vertices, half repeat a vertex of the same section.
const std::vector<UnlitVertex>& Corners()
{
    static const std::vector<UnlitVertex> corners = [] {
        std::mt19937 random(7);
        std::vector<UnlitVertex> all;
        all.reserve(size_t(kTriangles) * 3);
        const int perSection = kTriangles / kMaterials;
        for (int section = 0; section < kMaterials; ++section) {
            const size_t first = all.size();
            for (int corner = 0; corner < perSection * 3; ++corner) {
                const size_t made = all.size() - first;
                if (made > 0 && random() % 2 == 0) {
                    all.push_back(all[first + random() % made]);
                    continue;
                }
                const float x = float(random() % 100000) * 0.01f, y = float(random() % 100000) * 0.01f;
                all.push_back({x, y, float(section), 0, 0, 1, x * 0.1f, y * 0.1f});
            }
        }
        return all;
    }();
    return corners;
}

MeshSystem* Build(const char* name)
{
    MeshSystem* system = TheEngine().factory.CreateMeshSystem(InternedName(name), false);
    const std::vector<UnlitVertex>& corners = Corners();
    static const char* materials[kMaterials] = {"stone", "wood", "grass", "sand", "metal"};
    const int perSection = kTriangles / kMaterials;
    for (int t = 0; t < kTriangles; ++t)
        system->AddTri("ground", materials[t / perSection], VertexFormat::kUnlit, &corners[3 * size_t(t)],
                       &corners[3 * size_t(t) + 1], &corners[3 * size_t(t) + 2]);
    return system;
}

void BM_AddTriAndCollect(benchmark::State& state)
{
    TheEngine();
    for (auto _ : state) {
        MeshSystem* system = Build("bench");
        benchmark::DoNotOptimize(system->CollectMeshSystem());
        TheEngine().factory.ReleaseMeshSystem(system);
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_AddTriAndCollect)->Unit(benchmark::kMillisecond);

// The reference: meshoptimizer welds the same corners, section by section, by hashing.
void BM_MeshoptVertexRemap(benchmark::State& state)
{
    const std::vector<UnlitVertex>& corners = Corners();
    const size_t perSection = size_t(kTriangles / kMaterials) * 3;
    std::vector<unsigned int> remap(perSection);
    for (auto _ : state)
        for (int section = 0; section < kMaterials; ++section)
            benchmark::DoNotOptimize(meshopt_generateVertexRemap(remap.data(), nullptr, perSection,
                                                                 &corners[section * perSection], perSection,
                                                                 sizeof(UnlitVertex)));
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_MeshoptVertexRemap)->Unit(benchmark::kMillisecond);

uint64_t SavedFile()
{
    static const uint64_t bytes = [] {
        MeshSystem* system = Build("saved");
        system->Save(false);
        TheEngine().factory.ReleaseMeshSystem(system);
        return uint64_t(std::filesystem::file_size("saved.msh"));
    }();
    return bytes;
}

void BM_LoadSavedFile(benchmark::State& state)
{
    const uint64_t bytes = SavedFile();
    for (auto _ : state) {
        bool newlyLoaded = false;
        benchmark::DoNotOptimize(TheEngine().factory.GetMeshSystem(InternedName("saved"), newlyLoaded));
        TheEngine().factory.DeleteMeshSystem(InternedName("saved"));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_LoadSavedFile)->Unit(benchmark::kMillisecond);

// The reference: the same file read whole and walked chunk by chunk, nothing decoded.
void BM_ReadChunksOfSavedFile(benchmark::State& state)
{
    const uint64_t bytes = SavedFile();
    for (auto _ : state) {
        ChunkReader reader(InternedName("saved.msh"), true);
        int chunks = 0;
        while (reader.NextChunk())
            ++chunks;
        benchmark::DoNotOptimize(chunks);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_ReadChunksOfSavedFile)->Unit(benchmark::kMillisecond);

} // namespace
