// Surface queries in a cached tile beside an unordered_map lookup, and ground heights inside the cached
// triangle beside one plane evaluation.
#include "../tests/testkit/DiskFileDatabase.h"
#include "../tests/testkit/RecordingWorldEngine.h"

#include "support/BenchMain.h"
#include "support/QuietLog.h"
#include "vlengine/GroundHeightCache.h"
#include "vlengine/GroundPlane.h"
#include "vlengine/MapQuery.h"
#include "vlengine/TerrainSurfaces.h"

#include <benchmark/benchmark.h>

#include <unordered_map>

namespace {

// Times two lookups, each against a bare reference that does the same walk. The fixture writes one
// surface tile, refreshes the file database and loads the map from it, in that order; it also
// fills a hash map with one entry per tile cell. The height pair needs no fixture: both benchmarks
// use the same triangle and the same run of x, so their times compare directly.
struct SurfaceFixture {
    SurfaceFixture()
    {
        TerrainSurfaces::WriteNames(files.directory.File("benchmap"), {"grass", "rock", "base"});
        SurfaceTile tile;
        tile.originX = 256;
        tile.originY = 256;
        // Diagonal stripes of the values 1 to 3, as many as there are names: row 1, column 1 gets
        // 1 + 2 % 3 = 3.
        for (int32_t row = 0; row < 128; ++row)
            for (int32_t column = 0; column < 128; ++column)
                tile.CellAtIndex(column, row)[0] = uint8_t(1 + (row + column) % 3);
        tile.Write(files.directory.File("benchmap0101"));
        files.Refresh();
        surfaces.Load("benchmap");
        for (int32_t i = 0; i < 16384; ++i)
            cells[i] = i;
    }
    bench_support::QuietLog quiet;
    testkit::DiskFileDatabase files;
    TerrainSurfaces surfaces;
    std::unordered_map<int32_t, int32_t> cells;
};

// The surfaces of the running benchmark.
SurfaceFixture& Surfaces()
{
    static bench_support::PerBenchmark<SurfaceFixture> fixture;
    return fixture.Get();
}

void SurfaceAtCachedTile(benchmark::State& state)
{
    TerrainSurfaces& surfaces = Surfaces().surfaces;
    int32_t i = 0;
    for (auto _ : state) {
        int32_t kind = 0;
        // x runs through 256 to 511 and y steps once per 256 queries, so each query stays in the
        // one tile; i = 515 asks for (259, 258).
        benchmark::DoNotOptimize(surfaces.SurfaceAt(256 + (i & 255), 256 + ((i >> 8) & 255), kind));
        ++i;
    }
}
BENCHMARK(SurfaceAtCachedTile);

void UnorderedMapLookup(benchmark::State& state)
{
    const std::unordered_map<int32_t, int32_t>& cells = Surfaces().cells;
    int32_t i = 0;
    for (auto _ : state) {
        // The same walk in cell numbers, two units to a cell: i = 515 is column 1 of row 1, key
        // 129. The keys stay within 0 to 16383, so each lookup finds an entry.
        benchmark::DoNotOptimize(cells.find(((i >> 9) & 127) * 128 + ((i >> 1) & 127)));
        ++i;
    }
}
BENCHMARK(UnorderedMapLookup);

void HeightAtInsideTriangle(benchmark::State& state)
{
    testkit::RecordingWorldEngine engine;
    MapQuery query(&engine);
    EngineHandle* terrain = engine.NewHandle();
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    engine.AddTriangle(terrain, {{0, 0, 10}, {100, 0, 20}, {0, 100, 15}});
    GroundHeightCache cache(query);
    float x = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.HeightAt(x, 20.0f));
        // With y at 20, x + y peaks at 70, short of the triangle's slanted edge at 100, so no
        // query leaves the triangle.
        x = x < 50.0f ? x + 0.25f : 1.0f;
    }
}
BENCHMARK(HeightAtInsideTriangle);

void PlaneEvaluation(benchmark::State& state)
{
    // The plane rises 0.1 per unit of x and 0.05 per unit of y: at (1, 20) the height is 10 + 0.1
    // + 1 = 11.1.
    const Plane plane = GroundPlaneFromTriangle({0, 0, 10}, {100, 0, 20}, {0, 100, 15});
    float x = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GroundPlaneHeight(plane, x, 20.0f));
        x = x < 50.0f ? x + 0.25f : 1.0f;
    }
}
BENCHMARK(PlaneEvaluation);

} // namespace
