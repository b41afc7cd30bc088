// The dynamic-light factory's frame step (16 timed lights and 128 posted ones, the nearest seven chosen)
// beside a brute-force choice of the same seven by sorting every candidate's distance, the two in turn in
// every iteration; the factory's time as a share of the sort's is reported as "ratio_to_sort".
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

// The reference's frame: every candidate's squared distance, the nearest seven sorted to the front.
struct NearestSevenBySort {
    const std::vector<Vector3d> places = Places(kPosted + kTimed);
    std::vector<std::pair<float, int>> distances = std::vector<std::pair<float, int>>(places.size());

    void Frame()
    {
        for (size_t i = 0; i < places.size(); ++i) {
            const Vector3d& p = places[i];
            distances[i] = {p.x * p.x + p.y * p.y + p.z * p.z, int(i)};
        }
        std::partial_sort(distances.begin(), distances.begin() + 7, distances.end());
        benchmark::DoNotOptimize(distances.data());
    }
};

// The factory's frame: the posted lights posted again and the choice made.
struct DynamicLightFrame {
    MyMem memory{4 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    LightFactory lights;
    RenderCore core;
    DynamicLightFactory factory;
    std::vector<DynamicLight*> posted;

    DynamicLightFrame()
    {
        Light* lamp = lights.GetLight(InternedName("lamp"), true);
        const std::vector<Vector3d> places = Places(kPosted + kTimed);
        for (int i = 0; i < kPosted; ++i)
            posted.push_back(factory.CreateDynamicLight(InternedName("lamp"), places[size_t(i)]));
        for (int i = 0; i < kTimed; ++i)
            factory.CreateTimedLight(lamp->GetHandle(), places[size_t(kPosted + i)], 1.0e9f);
    }
    void Frame()
    {
        for (DynamicLight* light : posted)
            factory.PostDynamicLight(light);
        factory.Update(0.0f);
        benchmark::DoNotOptimize(factory.GetSentCount());
    }
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_NearestSevenBySort(benchmark::State& state)
{
    NearestSevenBySort sort;
    for (auto _ : state)
        sort.Frame();
}
BENCHMARK(BM_NearestSevenBySort);

// The factory's frame and the sort's in every iteration, in turn (the iteration time is both's):
// "ratio_to_sort" is the factory's time over the sort's, summed over the same iterations.
void BM_DynamicLightFrame(benchmark::State& state)
{
    DynamicLightFrame ours;
    NearestSevenBySort sort;
    if (ours.posted.size() != size_t(kPosted) || ours.posted.back() == nullptr) {
        state.SkipWithError("the lights were not made");
        return;
    }
    double oursSeconds = 0, sortSeconds = 0;
    for (auto _ : state) {
        const double start = Now();
        ours.Frame();
        const double middle = Now();
        sort.Frame();
        const double end = Now();
        oursSeconds += middle - start;
        sortSeconds += end - middle;
    }
    state.counters["frame_us"] = oursSeconds / double(state.iterations()) * 1e6;
    if (sortSeconds > 0)
        state.counters["ratio_to_sort"] = oursSeconds / sortSeconds;
}
BENCHMARK(BM_DynamicLightFrame);

} // namespace
