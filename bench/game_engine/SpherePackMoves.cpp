// One frame of 10,000 sphere-pack moves through the engine's member (handle check, then the factory's move),
// beside the same moves made straight on the factory. Sphere packs are spread over the world and step back
// and forth by up to 2 units a frame, so that every move is applied and some change cell.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPacks = 10000;

class QuietHost final : public EngineHost {
public:
    void Error(const char* text, const char* file, int line) override
    {
        std::fprintf(stderr, "engine error: %s (%s:%d)\n", text, file, line);
    }
};

// An engine with one factory of kPacks sphere packs, and two positions for each to move between.
struct World {
    World()
    {
        SetEngineHost(&host);
        static constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        EngineInitParams params;
        params.host = &host;
        params.arenaSize = 16 << 20;
        params.poolCapacities = &kNoPools;
        engine = std::make_unique<Engine3d>(params);
        factory = engine->CreateSpherePackFactory();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(0.0f, 8192.0f);
        std::uniform_real_distribution<float> step(-2.0f, 2.0f);
        for (int i = 0; i < kPacks; ++i) {
            const Vector3d at{across(random), across(random), 10.0f};
            handles.push_back(engine->CreateSpherePack(factory, at, 1.0f, nullptr, i + 1, "pack"));
            positions[0].push_back(at);
            positions[1].push_back({at.x + step(random), at.y + step(random), at.z});
        }
    }
    ~World()
    {
        engine->ReleaseSpherePackFactory(factory);
        engine.reset();
        Engine3d::DestroySingletons();
        SetEngineHost(nullptr);
    }

    QuietHost host;
    std::unique_ptr<Engine3d> engine;
    EngineHandle* factory = nullptr;
    std::vector<EngineHandle*> handles;
    std::vector<Vector3d> positions[2];
};

void BM_SetSpherePackPosFrame(benchmark::State& state)
{
    World world;
    int frame = 0;
    for (auto _ : state) {
        const std::vector<Vector3d>& to = world.positions[++frame & 1];
        for (int i = 0; i < kPacks; ++i)
            benchmark::DoNotOptimize(world.engine->SetSpherePackPos(world.handles[i], to[i]));
    }
    state.SetItemsProcessed(state.iterations() * kPacks);
}

void BM_FactoryMoveFrame(benchmark::State& state)
{
    World world;
    SpherePackFactory* factory = SpherePackFactory::FromHandle(world.factory);
    std::vector<SpherePack*> packs;
    for (EngineHandle* handle : world.handles)
        packs.push_back(SpherePack::FromHandle(handle));
    int frame = 0;
    for (auto _ : state) {
        const std::vector<Vector3d>& to = world.positions[++frame & 1];
        for (int i = 0; i < kPacks; ++i)
            factory->MoveSpherePack(*packs[i], to[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPacks);
}

BENCHMARK(BM_SetSpherePackPosFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FactoryMoveFrame)->Unit(benchmark::kMicrosecond);

} // namespace
