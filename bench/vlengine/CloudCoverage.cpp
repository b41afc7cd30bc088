// The cloud dome's coverage pass (every dome vertex against 20 storm cells, run when the eye has moved more
// than 20 units), beside a plain loop over the same vertices and storms written as flat arrays. Reports
// microseconds per pass.
#include "vlengine/CloudDome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kStorms = 20;

std::vector<ZoneStorm> Storms()
{
    std::vector<ZoneStorm> storms;
    for (int i = 0; i < kStorms; ++i)
        storms.push_back(
            {0.3f + 0.02f * float(i), 0.5f + 0.01f * float(i % 5), uint8_t(100 + i), uint8_t(10 * i)});
    return storms;
}

void Report(benchmark::State& state)
{
    state.counters["us_per_pass"] = benchmark::Counter(
        double(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CloudCoverage(benchmark::State& state)
{
    CloudDome dome;
    dome.BuildShapes();
    dome.SetStormsFromList(Storms());
    float x = 4000.0f;
    for (auto _ : state) {
        x += 21.0f; // past the threshold every frame
        dome.ComputeCoverage({x, 4200.0f, 0.0f});
        benchmark::DoNotOptimize(dome.GetDomeMesh().vertices[0].colour);
    }
    state.SetLabel(std::to_string(dome.GetDomeMesh().vertexCount) + " vertices x " + std::to_string(kStorms) +
                   " storms");
    Report(state);
}
BENCHMARK(BM_CloudCoverage);

// The reference: the same vertices and storms copied into flat arrays, the same test of each storm's reach
// before its distance, the same distances and maximum.
void BM_PlainCoverageLoop(benchmark::State& state)
{
    CloudDome dome;
    dome.BuildShapes();
    dome.SetStormsFromList(Storms());
    const ShapeMesh& mesh = dome.GetDomeMesh();
    std::vector<float> vx(mesh.vertexCount), vy(mesh.vertexCount);
    std::vector<uint32_t> colour(mesh.vertexCount);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        vx[i] = mesh.vertices[i].x * 2.8f;
        vy[i] = mesh.vertices[i].y * 2.8f;
    }
    std::vector<float> sx, sy, sr;
    for (int s = 0; s < dome.GetStormCount(); ++s) {
        sx.push_back(dome.GetStorms()[s].x);
        sy.push_back(dome.GetStorms()[s].y);
        sr.push_back(dome.GetStorms()[s].radius);
    }
    float x = 4000.0f;
    for (auto _ : state) {
        x += 21.0f;
        for (size_t i = 0; i < vx.size(); ++i) {
            const float px = vx[i] + x, py = vy[i] + 4200.0f;
            float g = 0.0f;
            for (size_t s = 0; s < sx.size(); ++s) {
                const float dx = px - sx[s], dy = py - sy[s];
                if (std::fabs(dx) >= sr[s] + 600.0f || std::fabs(dy) >= sr[s] + 600.0f)
                    continue;
                const float d = std::sqrt(dx * dx + dy * dy);
                g = std::max(g, std::clamp(1.0f - (d - sr[s]) / 600.0f, 0.0f, 1.0f));
            }
            colour[i] = uint32_t(g * 255.0f + 0.5f) << 24;
        }
        benchmark::DoNotOptimize(colour.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(vx.size()) + " vertices x " + std::to_string(sx.size()) + " storms");
    Report(state);
}
BENCHMARK(BM_PlainCoverageLoop);

} // namespace
