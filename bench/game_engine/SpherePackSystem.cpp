// The two-dimensional tree's radius query (radius 100, at most 128 results) over 1,000 to 100,000 sphere
// packs beside a scan of every item with the same test (brute_us, speedup_over_brute = scan time / tree
// time); the tree's rebuild of 4096 sphere packs in a random order; and one frame of the sphere-pack system
// with 4096 listeners, 256 range searches of each type and 1,000 messages sent, measured against its 0.5 ms
// budget (of_budget = frame time / budget) with the allocations inside the frame counted.
#include "game_engine/spatial/SpherePackSystem.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackListener.h"
#include "game_engine/spatial/Tree2D.h"
#include "game_engine/spatial/Universe.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"

#include "support/AllocationCounter.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kQueries = 256;
constexpr float kWorld = 8192.0f;
constexpr float kRadius = 100.0f;
constexpr int32_t kMaxResults = 128;

// The engine memory of the running benchmark; made before its scenes, so it ends after them.
MyMem& Memory()
{
    static bench_support::PerBenchmark<MyMem> memory;
    return memory.Get(64 << 20, MyMem::PoolCapacities{0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Steady clock, so a change of the system time during a run cannot make an interval negative.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// count sphere packs of radius 0.5 to 3 and one of four types, spread evenly over the world and filed in a
// tree in a random order, with the query points.
struct TreeScene {
    // The count also seeds the generator below, so a scene of a given size is the same on every
    // run with the same standard library.
    explicit TreeScene(int newCount) : count(newCount), tree(static_cast<uint32_t>(newCount))
    {
        std::mt19937 random(static_cast<uint32_t>(count));
        std::uniform_real_distribution<float> across(0.0f, kWorld);
        std::uniform_real_distribution<float> radius(0.5f, 3.0f);
        std::uniform_real_distribution<float> height(0.0f, 40.0f);
        std::uniform_int_distribution<int> kind(0, 3);
        for (int i = 0; i < count; ++i) {
            // Each pack points at its record, and the tree is given pointers to the packs. A deque
            // keeps existing elements in place when it grows at the end; a vector would move them
            // and leave those pointers dangling.
            records.emplace_back();
            // Gives one of the bits 1, 2, 4 or 8, so a mask of 0x3 matches about half of the
            // packs.
            records.back().typeFlags = 1u << kind(random);
            packs.emplace_back(nullptr, i + 1, "pack", nullptr, radius(random));
            packs.back().position = {across(random), across(random), height(random)};
            packs.back().listener = &records.back();
        }
        std::vector<SpherePack*> order;
        for (SpherePack& pack : packs)
            order.push_back(&pack);
        std::shuffle(order.begin(), order.end(), random);
        for (SpherePack* pack : order)
            tree.Insert(pack);
        for (int q = 0; q < kQueries; ++q)
            points.push_back({across(random), across(random), 20});
        // Sized once here, so neither the scan nor the tree query has to grow the result array
        // while being timed.
        out.resize(kMaxResults);
    }

    // The same answer from every item: the first kMaxResults that match.
    int Scan(const Vector3d& point, uint32_t mask)
    {
        int found = 0;
        for (const SpherePack& pack : packs) {
            if (!(pack.listener->typeFlags & mask))
                continue;
            const Vector3d d = point - pack.position;
            const float reach = kRadius + pack.radius;
            // Compares squares to avoid a square root, and counts height as well as x and y. A
            // pack of radius 3 has a reach of 103, so it matches below 10609; one at exactly that
            // distance does not.
            if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach) {
                // found is still below kMaxResults here, because the loop ends as soon as the
                // count reaches it. The last slot written is 127.
                pack.GetContext(out[static_cast<size_t>(found)]);
                if (++found == kMaxResults)
                    break;
            }
        }
        return found;
    }

    // Members are destroyed in reverse order, so the tree goes before the packs it points to, and
    // the packs before their records. Keep that order when adding members.
    int count;
    std::deque<SearchMessenger> records;
    std::deque<SpherePack> packs;
    Tree2D tree;
    std::vector<Vector3d> points;
    std::vector<SpherePackContext> out;
};

TreeScene& TreeSceneOf(int count)
{
    static bench_support::PerBenchmark<TreeScene> scene;
    return scene.Get(count);
}

// The scan is timed by hand before the benchmark loop, so it adds nothing to the time the library
// reports. The tree gets its own clock as well, because the speedup is worked out inside this
// function.
void BM_Tree2DFindInRadius(benchmark::State& state)
{
    TreeScene& scene = TreeSceneOf(static_cast<int>(state.range(0)));
    const uint32_t mask = 0x3;
    // Scanning 100,000 packs is slow, so the largest scene uses the first 32 points only. The
    // total is divided by samples, which keeps the figure a time per query in both cases.
    const int samples = scene.count > 50000 ? 32 : kQueries;
    auto since = std::chrono::steady_clock::now();
    for (int q = 0; q < samples; ++q)
        benchmark::DoNotOptimize(scene.Scan(scene.points[static_cast<size_t>(q)], mask));
    const double scanSeconds = Seconds(since) / samples;

    int q = 0;
    int64_t queries = 0;
    int64_t found = 0;
    // Restarted here, so that the scan above does not count towards the tree's time.
    since = std::chrono::steady_clock::now();
    for (auto _ : state) {
        found += scene.tree.FindInRadius(mask, scene.points[static_cast<size_t>(q)], kRadius,
                                         scene.out.data(), kMaxResults, 0);
        q = (q + 1) % kQueries;
        ++queries;
    }
    // The lower bound of 1 avoids a division by zero if the loop made no pass.
    const double treeSeconds = Seconds(since) / static_cast<double>(std::max<int64_t>(queries, 1));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<int64_t>(queries, 1));
    state.counters["brute_us"] = scanSeconds * 1e6;
    // A scan of 200 us beside a tree query of 4 us gives 50; a value below 1 would mean that the
    // scan was faster.
    state.counters["speedup_over_brute"] = scanSeconds / treeSeconds;
}

// The system's rebuild: clear, then 4096 insertions in an order drawn with the process-wide generator.
void BM_Tree2DRebuild(benchmark::State& state)
{
    TreeScene& scene = TreeSceneOf(SpherePackSystem::kTreeCapacity);
    std::vector<SpherePack*> listed;
    for (SpherePack& pack : scene.packs)
        listed.push_back(&pack);
    // Given its full size before timing, so the assignment at the start of each pass copies
    // pointers into storage it already has.
    std::vector<SpherePack*> list(listed.size());
    for (auto _ : state) {
        // Each pass overwrites entries of list as it draws, so it must start again from the
        // untouched copy.
        list = listed;
        scene.tree.Clear();
        for (int32_t remaining = static_cast<int32_t>(list.size()); remaining > 0; --remaining) {
            // Picks among the first remaining entries, which are the ones not yet inserted. The
            // generator must not return a negative number, as the remainder would then be a
            // negative index.
            const int32_t pick = platform::Rand() % remaining;
            scene.tree.Insert(list[static_cast<size_t>(pick)]);
            // Fills the gap with the last entry still waiting, so each pack is inserted exactly
            // once without shifting the rest. With 5 remaining and pick 1, entry 4 moves to slot 1
            // and the next draw is from slots 0 to 3.
            list[static_cast<size_t>(pick)] = list[static_cast<size_t>(remaining - 1)];
        }
        benchmark::DoNotOptimize(scene.tree.GetRoot());
    }
}

// Drops log text, so that writing it does not become part of the measured frame.
class NullSink final : public LogSink {
public:
    void Write(int, const char*, const char*, const char*) override {}
};

class CountingListener final : public SpherePackListener {
public:
    void OnSpherePackMessage(int32_t kind, const SpherePackContext*, const int32_t (&)[kWordCount]) override
    {
        // Adds 1 for a kind of zero or more and nothing for a negative one.
        heard += kind >= 0;
    }
    int64_t heard = 0;
};

// 4096 sphere packs with listeners over 2048 x 2048 units (about 30 within 100 units of each), 256 tracking
// searches of each type of radius 100 on the first 768, and one global listener; they wander a little every
// frame.
struct SystemScene {
    SystemScene()
    {
        previousSink = SetLogSink(&sink);
        SpherePackFactory::ResetAutomaticGuids();
        factory = Memory().New<SpherePackFactory>();
        universe.SetStructures(factory->GetHandle(), nullptr, nullptr, nullptr);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(3000.0f, 5048.0f);
        std::uniform_int_distribution<int> kind(0, 3);
        // Stops one short of the capacity to leave room for the global listener added after the
        // loop.
        for (int32_t i = 0; i < SpherePackSystem::kListenerCapacity - 1; ++i) {
            SpherePack* pack =
                factory->CreateSpherePack({across(random), across(random), 10}, 1.0f, nullptr, 0, "pack");
            system.SetSpherePackListener(pack, &listener, SearchMessenger::kReportRange, 0,
                                         1u << kind(random));
            packs.push_back(pack);
        }
        // 0xF joins the four type bits 1, 2, 4 and 8 given to the packs above.
        system.SetSpherePackListener(nullptr, &listener, SearchMessenger::kGlobal, 0xF, 0);
        // The type cycles through 1, 2 and 3 as i grows, so each type gets exactly kSearchCapacity
        // searches, each on a different pack.
        for (int32_t i = 0; i < 3 * SpherePackSystem::kSearchCapacity; ++i)
            system.SetSpherePackRangeSearch(packs[static_cast<size_t>(i)], 0xF, kRadius, 1 + i % 3);
        // Runs about one second of game time before measuring. What the listener hears in these
        // frames is left out, since the benchmark reads its starting count after the scene is
        // built.
        for (int frame = 0; frame < 64; ++frame)
            system.Update(1.0f / 60.0f);
    }
    // The system is reset while the packs it was given still exist, and the universe lets go of
    // the factory before the factory is deleted. The old log sink comes back last, so messages
    // from these steps are still dropped.
    ~SystemScene()
    {
        system.Reset();
        universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
        Memory().Delete(factory);
        SetLogSink(previousSink);
    }

    // Declared first so that the engine memory exists before the members below are constructed.
    MyMem& memory = Memory();
    NullSink sink;
    LogSink* previousSink = nullptr;
    RenderCore renderer;
    Universe universe;
    RaytraceFactory rays{64, 256, 256, 32, 32, 8};
    SpherePackSystem system;
    SpherePackFactory* factory = nullptr;
    CountingListener listener;
    std::vector<SpherePack*> packs;
};

void BM_SpherePackSystemFrame(benchmark::State& state)
{
    SystemScene scene;
    constexpr int32_t kMessages = 1000;
    constexpr double kBudgetSeconds = 0.0005;
    const int32_t words[SpherePackListener::kWordCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    size_t next = 0;
    int frame = 0;
    long allocations = 0;
    const int64_t heardBefore = scene.listener.heard;
    const auto since = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A few objects move.
        for (int i = 0; i < 16; ++i) {
            // The stride of 97 spreads the 16 packs through the list: from next = 0 they are packs
            // 0, 97 and so on up to 1455. next moves on with the messages, so later frames start
            // elsewhere.
            SpherePack* pack = scene.packs[(next + static_cast<size_t>(i) * 97) % scene.packs.size()];
            Vector3d moved = pack->position;
            moved.x += (frame & 1) ? 3.0f : -3.0f;
            pack->SetPosition(moved);
        }
        // Read after the moves, so only allocations made by sending and by the update are counted.
        // The frame time below does include the moves.
        const long before = bench_support::AllocationCount();
        for (int32_t m = 0; m < kMessages; ++m) {
            // 131 has no common factor with the 4095 packs, so next visits each of them before it
            // repeats. The first message pairs pack 65 with pack 131; both arguments are the same
            // pack only when next is 0.
            next = (next + 131) % scene.packs.size();
            scene.system.SpherePackSendMessage(scene.packs[next / 2], scene.packs[next], 1000, words);
        }
        scene.system.Update(1.0f / 60.0f);
        allocations += bench_support::AllocationCount() - before;
        ++frame;
    }
    // kAvgIterations makes the library divide the total by the number of passes, which turns it
    // into a figure per frame.
    state.counters["delivered_per_frame"] = benchmark::Counter(
        static_cast<double>(scene.listener.heard - heardBefore), benchmark::Counter::kAvgIterations);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    const double frameSeconds =
        Seconds(since) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["budget_us"] = kBudgetSeconds * 1e6;
    // A frame of 0.4 ms gives 0.8; above 1 the frame is over its budget.
    state.counters["of_budget"] = frameSeconds / kBudgetSeconds;
}

BENCHMARK(BM_Tree2DFindInRadius)
    ->Arg(1000)
    ->Arg(4096)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tree2DRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpherePackSystemFrame)->Unit(benchmark::kMicrosecond);

} // namespace
