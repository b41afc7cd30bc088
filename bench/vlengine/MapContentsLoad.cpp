// Loading a contents file of 10,000 objects and 2,000 names through the file database, beside reading the
// same bytes with fread and copying the records with memcpy.
#include "../tests/testkit/DiskFileDatabase.h"

#include "support/BenchMain.h"
#include "support/QuietLog.h"
#include "vlengine/MapContents.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes one contents file and times two ways of getting its records back into memory. The fixture
// fills a MapContents, writes it to its folder and refreshes the file database, so both benchmarks
// read the same file. One loads it by map name through MapContents, the other opens the stored
// path directly as a reference for the raw cost.
struct Fixture {
    Fixture()
    {
        MapContents contents("benchmap");
        for (int i = 0; i < 2000; ++i)
            contents.names.emplace_back(("object_name_" + std::to_string(i)).c_str());
        for (int i = 0; i < 10000; ++i) {
            MapObjectRecord record;
            // Each name serves five objects: records 1, 2001, 4001, 6001 and 8001 share index 1.
            record.nameIndex = uint16_t(i % 2000);
            record.instanceIndex = int16_t(i % 3);
            record.position = {float(i), float(i * 2), 3.0f};
            contents.objects.push_back(record);
        }
        contents.Write(files.directory.Path());
        // The database member was constructed before this file existed, so the refresh has to
        // follow the write.
        files.Refresh();
        path = files.directory.File("contents_benchmap.mpo");
    }
    bench_support::QuietLog quiet;
    testkit::DiskFileDatabase files;
    std::string path;
};

// The contents file of the running benchmark.
Fixture& Shared()
{
    static bench_support::PerBenchmark<Fixture> fixture;
    return fixture.Get();
}

void ContentsLoad(benchmark::State& state)
{
    Shared();
    for (auto _ : state) {
        MapContents contents("benchmap");
        benchmark::DoNotOptimize(contents.Load());
        benchmark::DoNotOptimize(contents.objects.data());
    }
}
BENCHMARK(ContentsLoad)->Unit(benchmark::kMillisecond);

void FreadAndMemcpy(benchmark::State& state)
{
    const std::string& path = Shared().path;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        std::vector<MapObjectRecord> records(10000);
        // Takes the records from the file's tail, 40 bytes for each of 10,000, so 400000 must
        // change with the fixture's object count or the record's size.
        std::memcpy(records.data(), bytes.data() + bytes.size() - 400000, 400000);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(FreadAndMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
