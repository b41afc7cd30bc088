// The sphere-pack factory's visibility scan, ray walk and sphere query over 1,000 to 100,000 sphere packs
// spread over the world, each beside a brute-force scan of every sphere pack with the same test. Every
// benchmark also times the scan on the same queries and reports it (brute_us) with the speed-up
// (speedup_over_brute = scan time / grid time).
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Sphere.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackRayReceiver.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times three queries of a sphere-pack factory against plain loops over the same packs. SceneOf
// hands out a scene holding the packs, the camera and a fixed list of queries, and Compare runs
// the loop first and the factory second on it, reporting the ratio. The factory lives in the
// engine memory, so that memory has to exist before the scene and outlast it. Each benchmark
// passes Compare two lambdas, which must use the same distances for the ratio to mean anything.
constexpr int kQueries = 256;
constexpr float kWorld = 8192.0f;

// The engine memory of the running benchmark; made before its scene, so it ends after it.
MyMem& Memory()
{
    static bench_support::PerBenchmark<MyMem> memory;
    return memory.Get(64 << 20, MyMem::PoolCapacities{0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// count sphere packs of radius 0.5 to 3 spread evenly over the world, the renderer's camera at its middle
// looking along +y, and the queries drawn once near the camera.
struct Scene {
    explicit Scene(int newCount) : count(newCount)
    {
        // The engine memory has to be in place before the factory is allocated from it.
        Memory();
        SpherePackFactory::ResetAutomaticGuids();
        factory = Memory().New<SpherePackFactory>();
        // Seeding with the count gives the same packs and queries whenever a scene of that size is
        // rebuilt.
        std::mt19937 random(static_cast<uint32_t>(count));
        std::uniform_real_distribution<float> across(0.0f, kWorld);
        std::uniform_real_distribution<float> radius(0.5f, 3.0f);
        std::uniform_real_distribution<float> height(0.0f, 40.0f);
        for (int i = 0; i < count; ++i)
            packs.push_back(factory->CreateSpherePack({across(random), across(random), height(random)},
                                                      radius(random), nullptr, 0, "pack"));
        renderer.SetScreenWidth(1024);
        renderer.SetScreenHeight(768);
        renderer.SetViewport(0, 0, 1023, 767);
        renderer.SetProjection(1.2f, 1.0f, 1.0f, 600.0f);
        renderer.SetCamera(4096, 4096, 20, 4096, 4196, 20, 0, 0, 1);
        // Starts and centres lie within about 400 units of the camera at 4096, so even a ray of
        // 300 units stays between 3400 and 4800, well inside the world.
        std::uniform_real_distribution<float> near(3700.0f, 4500.0f);
        std::uniform_real_distribution<float> heading(0.0f, 6.2831853f);
        for (int q = 0; q < kQueries; ++q) {
            starts.push_back({near(random), near(random), 20});
            const float h = heading(random);
            // A cosine and sine pair has length 1, so the ray length passed later is in world
            // units; the rays run level at height 20.
            directions.push_back({std::cos(h), std::sin(h), 0});
            centres.push_back({near(random), near(random), 20});
        }
        // Must hold at least the 400 entries that the visibility benchmark passes as the limit.
        out.resize(400);
    }
    // The factory came from this memory's New, so it goes back through the same memory, which must
    // still be alive here.
    ~Scene() { Memory().Delete(factory); }

    int count;
    RenderCore renderer;
    SpherePackFactory* factory = nullptr;
    std::vector<SpherePack*> packs;
    std::vector<Vector3d> starts, directions, centres;
    std::vector<SpherePackContext> out;
};

Scene& SceneOf(int count)
{
    // Creates the memory's static holder before the scene's. Function statics are destroyed in
    // reverse order of construction, so the scene can still return its factory at exit.
    Memory();
    static bench_support::PerBenchmark<Scene> scene;
    return scene.Get(count);
}

// Both callbacks add to one total, since a query needs only a result that can be kept from being
// optimized away. The benchmarks make a fresh one for each query, so the total starts at zero.
class Counter final : public SpherePackRayReceiver {
public:
    void OnSpherePackHit(const Vector3d&, const Vector3d&, float, const Vector3d&, EngineHandle*) override
    {
        ++count;
    }
    void OnSpherePackInSphere(const Vector3d&, float, EngineHandle*, int32_t) override { ++count; }
    int64_t count = 0;
};

// The scans: every sphere pack, tested as the grid's cells test it.
int BruteVisibility(Scene& scene)
{
    int visible = 0;
    const Vector3d& eye = scene.renderer.GetCameraOrigin();
    for (SpherePack* pack : scene.packs) {
        // A cheap square cut around the camera comes before the costlier frustum test: with the
        // eye at 4096, only packs from 3696 to 4496 in x and y go further.
        if (std::fabs(pack->position.x - eye.x) > 400 || std::fabs(pack->position.y - eye.y) > 400)
            continue;
        visible +=
            scene.renderer.ClassifySphere(pack->position, pack->radius, nullptr, pack->radiusSquared) != 3;
    }
    return visible;
}

int BruteRay(Scene& scene, const Vector3d& start, const Vector3d& direction, float length)
{
    int hits = 0;
    for (SpherePack* pack : scene.packs) {
        Sphere sphere;
        sphere.centre = pack->position;
        sphere.radius = pack->radius;
        sphere.radiusSquared = pack->radiusSquared;
        Vector3d hit;
        // Adds 1 for a pack the segment meets and 0 otherwise; the hit point is required by the
        // call but not used.
        hits += sphere.IntersectSegment(start, direction, length, &hit);
    }
    return hits;
}

int BruteSphere(Scene& scene, const Vector3d& centre, float radius)
{
    int found = 0;
    for (SpherePack* pack : scene.packs) {
        // Compares squared distances to avoid a square root. A pack of radius 3 and a query of 100
        // give a reach of 103, so the squared distance must be below 10609; spheres that just
        // touch are not counted.
        const float reach = pack->radius + radius;
        found += pack->position.DistanceSquared(centre) < reach * reach;
    }
    return found;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The scan is timed by hand before the library's loop, so it adds nothing to the reported
// iteration time. The library may call a benchmark several times while choosing an iteration
// count, and the scan then runs again each time.
template <class Grid, class Brute> void Compare(benchmark::State& state, Grid gridQuery, Brute bruteQuery)
{
    Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    // Only the 100,000 size takes the short sample, the first 32 of the same queries, to keep the
    // slow scan brief. Dividing by the sample count keeps the figure per query.
    const int samples = scene.count > 50000 ? 32 : kQueries;
    auto since = std::chrono::steady_clock::now();
    for (int q = 0; q < samples; ++q)
        bruteQuery(scene, q);
    const double bruteSeconds = Seconds(since) / samples;

    int q = 0;
    int64_t queries = 0;
    since = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gridQuery(scene, q);
        // Wraps after query 255, so long runs go round the same 256 queries.
        q = (q + 1) % kQueries;
        ++queries;
    }
    // At least 1, so a loop that ran no iterations does not divide by zero.
    const double gridSeconds = Seconds(since) / static_cast<double>(std::max<int64_t>(queries, 1));
    state.counters["brute_us"] = bruteSeconds * 1e6;
    // A scan of 500 microseconds against a query of 5 gives 100; values below 1 mean the scan was
    // faster.
    state.counters["speedup_over_brute"] = bruteSeconds / gridSeconds;
}

// The query index is ignored on both sides: the camera does not move, so each iteration repeats
// the same request.
void BM_SpherePackVisibilityScan(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int) { benchmark::DoNotOptimize(s.factory->GetVisibilityChange(s.out.data(), 400)); },
        [](Scene& s, int) { benchmark::DoNotOptimize(BruteVisibility(s)); });
}

void BM_SpherePackRayWalk(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int q) {
            Counter counter;
            s.factory->RayTrace(s.starts[static_cast<size_t>(q)], s.directions[static_cast<size_t>(q)],
                                300.0f, counter);
            benchmark::DoNotOptimize(counter.count);
        },
        [](Scene& s, int q) {
            benchmark::DoNotOptimize(
                BruteRay(s, s.starts[static_cast<size_t>(q)], s.directions[static_cast<size_t>(q)], 300.0f));
        });
}

void BM_SpherePackQuerySphere(benchmark::State& state)
{
    Compare(
        state,
        [](Scene& s, int q) {
            Counter counter;
            // The radius of 100 must match the one given to the scan below.
            s.factory->QuerySphere(s.centres[static_cast<size_t>(q)], 100.0f, counter);
            benchmark::DoNotOptimize(counter.count);
        },
        [](Scene& s, int q) {
            benchmark::DoNotOptimize(BruteSphere(s, s.centres[static_cast<size_t>(q)], 100.0f));
        });
}

// The world keeps its size, so ten times the packs means about ten times as many near each query
// as well as in the scan.
BENCHMARK(BM_SpherePackVisibilityScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpherePackRayWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpherePackQuerySphere)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
