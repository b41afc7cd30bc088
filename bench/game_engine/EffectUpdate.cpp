// The effect system's per-frame update: UpdateAll over the running pools filled with sprite, emitter, trail
// and mesh effects (the interpreter, the layer drawing into the quad batches and the mesh queue's matrices
// and overrides), with the heap allocations it makes per frame; beside a struct-of-arrays particle loop of
// the same motion and colour work as the reference floor.
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"

#include "EffectBenchStage.h"
#include "HeapAllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Four kinds of effect, each lasting; the emitter's children live a fifth of a second.
const char* const kDefinitions =
    "ef_begin puff\n"
    "ef_lifespan 0.2\nef_always_emit\nef_wind 0 0 1\nef_material flare\n"
    "ef_size 0.2\nef_layer\n"
    "ef_end\n"
    "ef_begin glow\n"
    "ef_material flare\nef_size 0.5\nef_size_change 0.01\nef_color ffffeecc\n"
    "ef_color_ramp_loop\nef_color_ramp1 ffff0000 0.5\nef_color_ramp2 ff00ff00 0.5\n"
    "ef_color_ramp_fixup\nef_angle 0\nef_angle_change 90\nef_layer\n"
    "ef_end\n"
    "ef_begin fountain\n"
    "ef_always_emit\nef_emitter puff 2\nef_material flare\nef_size 0.3\nef_layer\n"
    "ef_end\n"
    "ef_begin rocket\n"
    "ef_wind 1 0 0\nef_point_trail 16 0.2 1 facing\nef_material flare\n"
    "ef_point_width 0.2\nef_color ff8080ff\nef_layer\n"
    "ef_end\n"
    "ef_begin crate\n"
    "ef_mesh crate\nef_color 80808080\nef_initial_orientation 0 0 0\n"
    "ef_orientation_change 0 0 1\nef_layer\n"
    "ef_end\n";

class BenchMeshes final : public MeshFactory {
public:
    MeshSystem* GetMeshSystem(InternedName name, bool& newlyLoaded) override
    {
        newlyLoaded = false;
        return name == InternedName("crate") ? &crate : nullptr;
    }
    MeshSystem crate;
};

struct World : EffectBenchStage {
    World() { parser.ExecuteLines(kDefinitions); }
    ~World() { effects.ReleaseAll(); }
    // Fills the running pools, the kinds in turn, spread over the view; the instances placed.
    int Fill(int count)
    {
        const char* kinds[] = {"glow", "fountain", "rocket", "crate"};
        const int32_t angles[3] = {0, 0, 0};
        int placed = 0;
        for (int i = 0; i < count; ++i) {
            Effector* definition = effects.FindEffector(InternedName(kinds[i % 4]));
            const Vector3d at{float(i % 40) - 20.0f, float(i / 40 % 30) - 15.0f, 40.0f + float(i % 7)};
            if (effects.ExecuteEffector(definition, at, angles))
                ++placed;
        }
        return placed;
    }

    BenchMeshes meshes;
    EffectFactory effects;
};

} // namespace

// The instances asked for; the running pools take 1,400 lasting instances at most (200 + 1,000 + 200), so
// the 2,000 asked fill them and the rest are refused. The emitters' children come and go on top.
static void BM_UpdateAll(benchmark::State& state)
{
    World world;
    const int placed = world.Fill(static_cast<int>(state.range(0)));
    // Warm up past the emitters' first children: the trails, the children's storage blocks, the batches'
    // arrays.
    for (int i = 0; i < 240; ++i) {
        world.effects.UpdateAll({0, 0, 0}, 1.0f / 60.0f);
        world.queue.ResetMatrixRing();
    }
    // Allocations counted over frames of their own, apart from the benchmark loop's bookkeeping.
    constexpr int kCountedFrames = 240;
    const long before = g_heapAllocations.load();
    for (int i = 0; i < kCountedFrames; ++i) {
        world.effects.UpdateAll({0, 0, 0}, 1.0f / 60.0f);
        world.queue.ResetMatrixRing();
    }
    const long allocations = g_heapAllocations.load() - before;
    for (auto _ : state) {
        world.effects.UpdateAll({0, 0, 0}, 1.0f / 60.0f);
        world.queue.ResetMatrixRing();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["instances"] = world.effects.GetLiveEffectCount();
    state.counters["placed"] = placed;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / kCountedFrames;
    state.counters["us/instance"] = benchmark::Counter(
        static_cast<double>(world.effects.GetLiveEffectCount()) * frames,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
    state.SetItemsProcessed(state.iterations() * world.effects.GetLiveEffectCount());
}
BENCHMARK(BM_UpdateAll)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The floor: the same motion, size, angle and colour-ramp arithmetic over arrays, without instructions,
// layers or drawing.
static void BM_ParticleArrays(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<float> x(n), y(n), z(n), vx(n, 1.0f), vz(n, 0.5f), size(n, 0.5f), angle(n), age(n);
    std::vector<uint32_t> colour(n);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            x[i] += vx[i] * dt;
            z[i] += vz[i] * dt;
            size[i] += 0.01f * dt;
            angle[i] += 90.0f * dt;
            age[i] += dt;
            const float t = age[i] - float(int(age[i]));
            const uint32_t g = static_cast<uint32_t>(t * 255.0f);
            colour[i] = 0xFF000000u | (g << 8) | (255u - g) << 16;
        }
        benchmark::DoNotOptimize(colour.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_ParticleArrays)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
