// Decoding uber-bound vertex pools: an unlit and a deformed section of 20,000 vertices each, saved, added to
// an uber mesh file and loaded back, then decoded again and again (vertices/s and MB/s of decoded records),
// beside a plain copy of the same decoded bytes: a floor, not a fair pair (it decodes nothing), so its output
// is labelled so.
#include "../tests/game_engine/CollisionTestKit.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/VertexBufferManager.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "support/BenchMain.h"
#include "support/QuietLog.h"
#include "support/TemporaryWorkingFolder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Integer division gives 6666 triangles, so each section really holds 19,998 vertices.
constexpr int kTriangles = 20000 / 3;

// Stands in for the material factory while the meshes are built and loaded, making a default
// material for each name on first request.
class Materials final : public MaterialFactory {
public:
    Materials() : MaterialFactory(Bare{}) { Install(this); }
    Material* GetMaterial(InternedName name) override
    {
        // The map compares the text pointers, not the characters, so it relies on equal interned
        // names giving the same pointer. A new slot is null and is filled once; later requests
        // return the same material, which the map owns.
        auto& slot = materials[name.Text()];
        if (!slot)
            slot = std::make_unique<Material>();
        return slot.get();
    }
    std::map<const char*, std::unique_ptr<Material>> materials;
};

// The engine parts, working in a temporary folder, and the two systems taken from the uber mesh file.
struct Engine {
    // The order matters: the vertex buffer manager is installed before any mesh is made, and both
    // systems are saved before the uber mesh adds them by name. Releasing everything before the
    // load keeps the freshly built systems from being found in place of the ones read back.
    Engine()
    {
        VertexBufferManager::Install(&manager);
        BuildAndSave();
        {
            // The inner scope ends the writer before a reader is made under the same name.
            UberMesh writer(InternedName("bench_world"));
            writer.Add(InternedName("bench_unlit"));
            writer.Add(InternedName("bench_deform"));
            writer.Save();
        }
        factory.ReleaseAll();
        reader = std::make_unique<UberMesh>(InternedName("bench_world"));
        reader->Load(false);
    }
    ~Engine()
    {
        reader.reset();
        factory.ReleaseAll();
    }
    // The manager and the material factory are installed by address, so a copied engine would not
    // be the one in use.
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Separate triangles of fresh corners, so every vertex is its own.
    void BuildAndSave()
    {
        // A fixed seed keeps the mesh the same from run to run.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> spot(0.0f, 500.0f);
        MeshSystem* unlit = factory.CreateMeshSystem(InternedName("bench_unlit"), false);
        MeshSystem* deform = factory.CreateMeshSystem(InternedName("bench_deform"), false);
        for (int t = 0; t < kTriangles; ++t) {
            UnlitVertex u[3];
            DeformVertex d[3] = {};
            for (int k = 0; k < 3; ++k) {
                const float x = spot(random), y = spot(random), z = spot(random);
                // The triple 0, 0.6, 0.8 has length 1, as 0.36 + 0.64 = 1.
                u[k] = {x, y, z, 0.0f, 0.6f, 0.8f, x * 0.01f, y * 0.01f};
                d[k].x = x, d[k].y = y, d[k].z = z;
                d[k].nz = 1.0f;
                d[k].u = x * 0.01f, d[k].v = y * 0.01f;
                // The two bones always differ and stay between 0 and 29: triangle 28 uses 28 and
                // 29, and triangle 29 wraps to 29 and 0.
                d[k].firstBone = uint8_t(t % 30), d[k].secondBone = uint8_t((t + 1) % 30);
                d[k].weight = 0.75f;
            }
            unlit->AddTri("Body", "Paint", VertexFormat::kUnlit, &u[0], &u[1], &u[2]);
            deform->AddTri("Body", "Skin", VertexFormat::kDeform, &d[0], &d[1], &d[2]);
        }
        // Both systems must be saved before they are released, because the uber mesh is made
        // afterwards from their names alone.
        unlit->Save(false);
        deform->Save(false);
        factory.ReleaseMeshSystem(unlit);
        factory.ReleaseMeshSystem(deform);
    }

    // The pool of the system's one section.
    VertexPool* Pool(const char* systemName)
    {
        // The lookup requires this output, but its value is not used here.
        bool newlyLoaded = false;
        MeshSystem* system = factory.GetMeshSystem(InternedName(systemName), newlyLoaded);
        MeshSection* section = system ? system->FindMesh(InternedName("body"))->GetSection(0) : nullptr;
        return section ? section->vertexPool : nullptr;
    }

    // Members are built from the top down and destroyed from the bottom up. The temporary folder
    // is therefore there before any file is written, and the memory, manager and materials outlive
    // the factory and the reader that come after them.
    bench_support::QuietLog sink;
    bench_support::TemporaryWorkingFolder folder{"uberbench"};
    MyMem memory{256 << 20, {0, 64, 16, 8, 0, 0, 0, 0, 0}};
    VertexBufferManager manager;
    Materials materials;
    collisiontest::DiskChunkFiles files;
    MeshFactory factory;
    std::unique_ptr<UberMesh> reader;
};

// The engine of the running benchmark.
Engine& TheEngine()
{
    static bench_support::PerBenchmark<Engine> engine;
    return engine.Get();
}

// Only the decoding is timed: the pool is found and the output buffer allocated before the loop,
// and each pass writes over the same buffer.
void Decode(benchmark::State& state, const char* systemName)
{
    VertexPool* pool = TheEngine().Pool(systemName);
    // The error marks the benchmark as failed in the report, and the function must return before
    // it enters the loop.
    if (!pool) {
        state.SkipWithError("the system did not come from the uber mesh file");
        return;
    }
    const int32_t count = pool->GetVertexCount();
    // Both factors are widened before the product, so a large pool cannot overflow 32 bits.
    std::vector<uint8_t> records(size_t(count) * size_t(pool->GetVertexSize()));
    for (auto _ : state) {
        pool->DecodeInto(records.data());
        // Makes the compiler treat memory as read at this point, so the decoded bytes have to be
        // written on each pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Counts the size of the decoded output, not of the stored form it is decoded from.
    state.SetBytesProcessed(int64_t(state.iterations() * records.size()));
}

// The floor: copying the decoded records, the least any decode must do.
void Copy(benchmark::State& state, const char* systemName)
{
    VertexPool* pool = TheEngine().Pool(systemName);
    if (!pool) {
        state.SkipWithError("the system did not come from the uber mesh file");
        return;
    }
    const int32_t count = pool->GetVertexCount();
    std::vector<uint8_t> decoded(size_t(count) * size_t(pool->GetVertexSize()));
    // Decoded once before timing, so the loop measures nothing but the copy.
    pool->DecodeInto(decoded.data());
    std::vector<uint8_t> copy(decoded.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), decoded.data(), decoded.size());
        benchmark::ClobberMemory();
    }
    state.SetLabel("floor: copies the decoded records, decodes nothing");
    state.SetItemsProcessed(state.iterations() * count);
    // The same byte count per pass as in Decode for the same system, so the two rates can be set
    // side by side.
    state.SetBytesProcessed(int64_t(state.iterations() * decoded.size()));
}

// The library calls a registered function with the state alone, so small functions such as this
// one supply the system name.
void BM_DecodeUnlitPool(benchmark::State& state)
{
    Decode(state, "bench_unlit");
}
BENCHMARK(BM_DecodeUnlitPool)->Unit(benchmark::kMicrosecond);

void BM_DecodeDeformPool(benchmark::State& state)
{
    Decode(state, "bench_deform");
}
BENCHMARK(BM_DecodeDeformPool)->Unit(benchmark::kMicrosecond);

void BM_CopyDecodedUnlitRecords(benchmark::State& state)
{
    Copy(state, "bench_unlit");
}
BENCHMARK(BM_CopyDecodedUnlitRecords)->Unit(benchmark::kMicrosecond);

void BM_CopyDecodedDeformRecords(benchmark::State& state)
{
    Copy(state, "bench_deform");
}
BENCHMARK(BM_CopyDecodedDeformRecords)->Unit(benchmark::kMicrosecond);

} // namespace
