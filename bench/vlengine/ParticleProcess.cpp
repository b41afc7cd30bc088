// One frame's update of 12,000 rain particles, on the scalar and the packed path, beside a plain loop over
// the same parallel arrays that the compiler vectorises on its own (no respawns). Reports ns per particle and
// the heap allocations per frame (expected 0).
#include "HeapAllocationCounter.h"

#include "vlengine/ParticleSource.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kParticles = 12000;
constexpr float kStep = 1.0f / 60.0f;

void Report(benchmark::State& state, long allocations)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(state.iterations()) * kParticles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
}

void BM_ParticleProcess(benchmark::State& state)
{
    ParticleSource source;
    source.SetPosition({0, 0, 100}); // above the ground, so every respawn succeeds
    source.Create(kParticles, ParticleSystem::kRain, state.range(0) != 0, false);
    source.Update(0.0f);
    const long before = g_heapAllocations;
    for (auto _ : state) {
        source.Update(kStep);
        benchmark::ClobberMemory();
    }
    Report(state, g_heapAllocations - before);
    state.SetLabel(source.GetUseSse() ? "packed" : "scalar");
}
BENCHMARK(BM_ParticleProcess)->Arg(0)->Arg(1);

// The reference: the same arrays moved and aged by a loop with nothing else in it.
void BM_PlainLoop(benchmark::State& state)
{
    std::vector<float> px(kParticles), py(kParticles), pz(kParticles, 100.0f), vx(kParticles, 0.1f),
        vy(kParticles, 0.05f), vz(kParticles, -8.5f), life(kParticles, 1e9f);
    const long before = g_heapAllocations;
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            px[i] += vx[i] * kStep;
            py[i] += vy[i] * kStep;
            pz[i] += vz[i] * kStep;
            life[i] -= kStep;
        }
        benchmark::ClobberMemory();
    }
    Report(state, g_heapAllocations - before);
}
BENCHMARK(BM_PlainLoop);

} // namespace
