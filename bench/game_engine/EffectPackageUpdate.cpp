// The queued effect packages' frame: UpdateQueuedPackages over 256 packages of four lasting slots each (the
// once-per-frame test, the redefinition check and the interpreter with its sprite drawing), with the heap
// allocations it makes per frame; beside the same instances updated directly between the effects' render
// states as the reference floor.
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageFactory.h"

#include "EffectBenchStage.h"
#include "HeapAllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// World places the rigs in rows of 16, so 256 of them fill a 16 by 16 grid.
constexpr int kPackages = 256;

const char* const kDefinitions =
    "ef_begin glow\n"
    "ef_material flare\nef_size 0.5\nef_color ffffeecc\nef_angle_change 90\nef_layer\n"
    "ef_end\n"
    "efp_begin rig\n"
    "efp_effect lamp glow\nefp_effect beacon glow\nefp_effect flare glow\n"
    "efp_effect light glow\n"
    "efp_end\n";

// The two factories are members, so they already exist when the constructor body parses the
// definitions, and they are destroyed before the base stage. The packages go before the effects,
// in reverse order of declaration.
struct World : EffectBenchStage {
    World()
    {
        parser.ExecuteLines(kDefinitions);
        for (int i = 0; i < kPackages; ++i) {
            EffectPackage* package = packages.CreateEffectPackage(nullptr, InternedName("rig"), nullptr);
            // The grid runs from -8 to 7 in x and y at a fixed depth of 40. Package 37 lands at x
            // = 37 % 16 - 8 = -3 and y = 37 / 16 - 8 = -6, the division being an integer one.
            const Vector3d at{float(i % 16) - 8.0f, float(i / 16) - 8.0f, 40.0f};
            for (int slot = 0; slot < 4; ++slot) {
                package->SetWorldPosition(slot, at);
                package->FadeIn(slot, 0.0f);
                // A slot that got no instance is left out, so the counters report what was really
                // made rather than an assumed 1,024.
                if (Effect* instance = package->GetSlot(slot)->instance)
                    instances.push_back(instance);
            }
            rigs.push_back(package);
        }
    }
    void PackageFrame()
    {
        // The frame number has to move on before the packages are queued, or the once-per-frame
        // test would meet the same number again.
        ++RenderCounters::frame;
        for (EffectPackage* rig : rigs)
            packages.QueueEffectPackage(rig);
        packages.UpdateQueuedPackages({0, 0, 0}, 1.0f / 60.0f);
    }
    void DirectFrame()
    {
        // One pair of state changes brackets the whole loop, so its cost is spread over all
        // instances.
        effects.BeginEffectDrawing(false);
        for (Effect* instance : instances)
            effects.RunUpdate(*instance, {0, 0, 0}, 1.0f / 60.0f);
        effects.EndEffectDrawing(false);
    }

    EffectFactory effects;
    EffectPackageFactory packages;
    std::vector<EffectPackage*> rigs;
    std::vector<Effect*> instances;
};

template <void (World::*Frame)()> void RunFrames(benchmark::State& state)
{
    World world;
    // Two simulated seconds run first, so that storage set up on first use stays out of the count
    // below.
    for (int i = 0; i < 120; ++i)
        (world.*Frame)();
    constexpr int kCountedFrames = 120;
    const long before = g_heapAllocations.load();
    for (int i = 0; i < kCountedFrames; ++i)
        (world.*Frame)();
    const long allocations = g_heapAllocations.load() - before;
    for (auto _ : state)
        (world.*Frame)();
    state.counters["instances"] = double(world.instances.size());
    // Dividing as double keeps fractions: 60 allocations over 120 frames show as 0.5.
    state.counters["allocs/frame"] = double(allocations) / kCountedFrames;
    state.SetItemsProcessed(state.iterations() * int64_t(world.instances.size()));
}

} // namespace

static void BM_UpdateQueuedPackages(benchmark::State& state)
{
    RunFrames<&World::PackageFrame>(state);
}
BENCHMARK(BM_UpdateQueuedPackages)->Unit(benchmark::kMicrosecond);

static void BM_InstancesDirectly(benchmark::State& state)
{
    RunFrames<&World::DirectFrame>(state);
}
BENCHMARK(BM_InstancesDirectly)->Unit(benchmark::kMicrosecond);
