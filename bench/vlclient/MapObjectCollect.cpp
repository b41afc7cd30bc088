// Collecting and ordering the records of 10,000 placed map objects, beside std::stable_sort of the same
// records alone.
#include "../tests/testkit/RecordingWorldEngine.h"

#include "support/BenchMain.h"
#include "vlclient/game/MapObjectLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kRecords = 10000;

// Fills the engine's tree once and keeps one collected list in reverse, so that both benchmarks
// work on the same records.
struct Fixture {
    Fixture()
    {
        tree = engine.NewHandle();
        for (int i = 0; i < kRecords; ++i) {
            QuadTreeLeafInfo info;
            // Only 97 names occur, so each is shared by about 103 records.
            info.name = InternedName(("object_" + std::to_string(i % 97)).c_str());
            // Every fifth record gets id 0, 2000 in all; the others keep their index, so 7 stays
            // 7.
            info.id = uint32_t(i % 5 == 0 ? 0 : i);
            // The multipliers scatter x and y over 0 to 8191; the largest product, 9999 * 104729,
            // still fits in a 32-bit int.
            info.position = {float((i * 7919) % 8192), float((i * 104729) % 8192), float(i % 13)};
            engine.AddLeaf(tree, info);
        }
        MapObjectLoader loader(nullptr, nullptr, &engine);
        loader.CollectRecords(tree, &collected);
        // Reversing keeps the sort benchmark from starting on the order the loader has just
        // produced.
        std::reverse(collected.begin(), collected.end());
    }
    testkit::RecordingWorldEngine engine;
    EngineHandle* tree = nullptr;
    MapObjectRecordList collected;
};

// The tree of the running benchmark.
Fixture& Shared()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get();
}

void CollectRecords(benchmark::State& state)
{
    Fixture& fixture = Shared();
    MapObjectLoader loader(nullptr, nullptr, &fixture.engine);
    for (auto _ : state) {
        // A new list each time, so building and freeing the records is timed too.
        MapObjectRecordList records;
        loader.CollectRecords(fixture.tree, &records);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(CollectRecords)->Unit(benchmark::kMillisecond);

void StableSortAlone(benchmark::State& state)
{
    Fixture& fixture = Shared();
    std::vector<MapObjectLoadRecord*> order;
    // Borrowed pointers: the fixture's list keeps owning the records.
    for (const auto& record : fixture.collected)
        order.push_back(record.get());
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs a fresh unsorted copy; copying the
        // pointers is part of the measured time.
        std::vector<MapObjectLoadRecord*> records = order;
        std::stable_sort(records.begin(), records.end(),
                         [](const MapObjectLoadRecord* a, const MapObjectLoadRecord* b) {
                             return MapObjectLoadOrder(*a, *b);
                         });
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(StableSortAlone)->Unit(benchmark::kMillisecond);

} // namespace
