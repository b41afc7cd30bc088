// The dynamic-light factory's frame step (16 timed lights and 128 posted ones, the nearest seven chosen)
// beside a brute-force choice of the same seven by sorting every candidate's distance; the factory's time
// as a share of the sort's is reported as "ratio_to_sort".
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int kPosted = DynamicLightFactory::kMaxPosted;
constexpr int kTimed = DynamicLightFactory::kTimedLights;

std::vector<Vector3d> Places(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::vector<Vector3d> places;
    for (int i = 0; i < count; ++i)
        places.push_back({coordinate(random), coordinate(random), coordinate(random)});
    return places;
}

double g_sortSeconds = 0; // per frame

void BM_NearestSevenBySort(benchmark::State& state)
{
    const std::vector<Vector3d> places = Places(kPosted + kTimed);
    std::vector<std::pair<float, int>> distances(places.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < places.size(); ++i) {
            const Vector3d& p = places[i];
            distances[i] = {p.x * p.x + p.y * p.y + p.z * p.z, int(i)};
        }
        std::partial_sort(distances.begin(), distances.begin() + 7, distances.end());
        benchmark::DoNotOptimize(distances.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_sortSeconds = seconds / double(state.iterations());
}
BENCHMARK(BM_NearestSevenBySort);

void BM_DynamicLightFrame(benchmark::State& state)
{
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    LightFactory lights;
    RenderCore core;
    DynamicLightFactory factory;
    Light* lamp = lights.GetLight(InternedName("lamp"), true);
    const std::vector<Vector3d> places = Places(kPosted + kTimed);
    std::vector<DynamicLight*> posted;
    for (int i = 0; i < kPosted; ++i)
        posted.push_back(factory.CreateDynamicLight(InternedName("lamp"), places[size_t(i)]));
    for (int i = 0; i < kTimed; ++i)
        factory.CreateTimedLight(lamp->GetHandle(), places[size_t(kPosted + i)], 1.0e9f);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (DynamicLight* light : posted)
            factory.PostDynamicLight(light);
        factory.Update(0.0f);
        benchmark::DoNotOptimize(factory.GetSentCount());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_sortSeconds > 0)
        state.counters["ratio_to_sort"] = seconds / double(state.iterations()) / g_sortSeconds;
}
BENCHMARK(BM_DynamicLightFrame);

} // namespace
