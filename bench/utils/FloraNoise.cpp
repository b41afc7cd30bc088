// The ground cover's noise and random values: GradientNoise's six-octave fractal sum (as the flora picks use
// it) beside a plain two-dimensional gradient noise summed over the same octaves, and RangeValue draws with a
// seed. Reports nanoseconds per sample.
#include "utils/GradientNoise.h"
#include "utils/RangeValue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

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

// The reference's lattice: a doubled permutation of 256 and 256 unit gradients, made once.
struct PlainLattice {
    int permutation[512];
    float gradient[256][2];
    PlainLattice()
    {
        std::mt19937 random(7);
        std::iota(permutation, permutation + 256, 0);
        std::shuffle(permutation, permutation + 256, random);
        std::copy(permutation, permutation + 256, permutation + 256);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (auto& g : gradient) {
            const float a = angle(random);
            g[0] = std::cos(a);
            g[1] = std::sin(a);
        }
    }
    // Gradient noise at a point: the four corners' gradients dotted with the offsets, blended on an S-curve.
    float Noise(float x, float y) const
    {
        const float fx = std::floor(x), fy = std::floor(y);
        const int x0 = int(fx) & 255, y0 = int(fy) & 255;
        const float rx = x - fx, ry = y - fy;
        const auto corner = [&](int i, int j, float ox, float oy) {
            const float* g = gradient[permutation[permutation[x0 + i] + y0 + j]];
            return g[0] * ox + g[1] * oy;
        };
        const float sx = rx * rx * (3.0f - 2.0f * rx), sy = ry * ry * (3.0f - 2.0f * ry);
        const float a = corner(0, 0, rx, ry) + sx * (corner(1, 0, rx - 1, ry) - corner(0, 0, rx, ry));
        const float b =
            corner(0, 1, rx, ry - 1) + sx * (corner(1, 1, rx - 1, ry - 1) - corner(0, 1, rx, ry - 1));
        return a + sy * (b - a);
    }
};

// The reference: the same six octaves (frequency 12, lacunarity 2, gain 0.5) of plain 2D gradient noise.
void BM_PlainGradientNoiseFbm(benchmark::State& state)
{
    static const PlainLattice lattice;
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.0125f;
        float px = x * 12.0f, py = 3.7f * 12.0f, sum = 0.0f, weight = 1.0f;
        for (int octave = 0; octave < 6; ++octave) {
            sum += lattice.Noise(px, py) * weight;
            px *= 2.0f;
            py *= 2.0f;
            weight *= 0.5f;
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state);
}
BENCHMARK(BM_PlainGradientNoiseFbm);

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
