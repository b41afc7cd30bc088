// The ground cover's noise and random values: GradientNoise's six-octave fractal sum (as the flora picks use
// it) beside stb_perlin's fractal sum over the same octaves, and RangeValue draws with a seed. Reports
// nanoseconds per sample.
#include "utils/GradientNoise.h"
#include "utils/RangeValue.h"

#include <benchmark/benchmark.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace {

void Report(benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter(
        double(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FractalNoise2(benchmark::State& state)
{
    GradientNoise noise(6, 12.0f, 1.0f, 0);
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.0125f;
        float point[2] = {x, 3.7f};
        benchmark::DoNotOptimize(noise.FractalNoise2(point));
    }
    Report(state);
}
BENCHMARK(BM_FractalNoise2);

// The reference: the same six octaves (lacunarity 2, gain 0.5) from stb_perlin, on a plane of 3D noise.
void BM_StbPerlinFbm(benchmark::State& state)
{
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.0125f;
        benchmark::DoNotOptimize(stb_perlin_fbm_noise3(x * 12.0f, 3.7f * 12.0f, 0.5f, 2.0f, 0.5f, 6));
    }
    Report(state);
}
BENCHMARK(BM_StbPerlinFbm);

void BM_RangeValueEvaluate(benchmark::State& state)
{
    RangeValue value;
    value.Parse("200:20<10:200>");
    int32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(value.Evaluate(seed));
    Report(state);
}
BENCHMARK(BM_RangeValueEvaluate);

} // namespace
