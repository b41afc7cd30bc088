// Terrain height and water queries of the zone grids, beside a plain lookup in a flat array of the same
// cells.
#include "../tests/testkit/ZoneGridFiles.h"

#include "utils/FileBuffer.h"
#include "vlclient/game/TerrainMap.h"
#include "vlclient/game/WaterHeightManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Points spread over the map, so that the queries walk different cells.
std::vector<std::pair<float, float>> Points()
{
    std::vector<std::pair<float, float>> points;
    // The fixed seed gives every benchmark the same points in the same order, so their times
    // compare like with like.
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        // A linear congruential step that wraps at 32 bits. The shift drops the lowest eight bits,
        // which repeat with short periods in such a generator, and the remainder leaves whole
        // coordinates from 0 to 8191.
        state = state * 214013u + 2531011u;
        const float x = float((state >> 8) % 8192u);
        state = state * 214013u + 2531011u;
        points.emplace_back(x, float((state >> 8) % 8192u));
    }
    return points;
}

void TerrainHeight(benchmark::State& state)
{
    TerrainMap map;
    map.CreateGeneric();
    // Only the diagonal cells are set here, with heights that run from 0 to 999 and start over.
    for (int32_t i = 0; i < TerrainMap::kCellsPerSide; ++i)
        map.SetCell(i, i, float(i % 1000), false, 0.0f, false);
    const auto points = Points();
    size_t next = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division, which works because there are 4096 points,
        // a power of two.
        const auto& point = points[next++ & 4095];
        benchmark::DoNotOptimize(map.GetHeightAt(point.first, point.second));
    }
}
BENCHMARK(TerrainHeight);

void FlatArrayHeight(benchmark::State& state)
{
    std::vector<uint16_t> cells(size_t(TerrainMap::kCellsPerSide) * TerrainMap::kCellsPerSide, 7);
    const auto points = Points();
    size_t next = 0;
    for (auto _ : state) {
        const auto& point = points[next++ & 4095];
        // Rows follow the second coordinate and columns the first, in cells 4 units wide: the
        // point (8191, 4) falls in column 2047 of row 1.
        const size_t index = size_t(point.second / 4) * TerrainMap::kCellsPerSide + size_t(point.first / 4);
        benchmark::DoNotOptimize(float(cells[index] & 0x3FF));
    }
}
BENCHMARK(FlatArrayHeight);

// A 256 x 256 water grid whose rows hold eight runs each.
void WaterInfo(benchmark::State& state)
{
    testkit::WaterLayer layer;
    layer.palette = {4.0f, 9.0f};
    layer.rows.assign(256, {});
    // Eight runs of 32 fill the 256 cells of a row, alternating between 0 and 1 for the two
    // palette entries.
    for (auto& row : layer.rows)
        for (int run = 0; run < 8; ++run)
            row.push_back(testkit::WaterRun{uint8_t(run & 1), 1, 32});
    const std::string bytes = testkit::WaterFile(8192, 32, layer);
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    FileBuffer file(InternedName("bench.water"), std::move(data), uint32_t(bytes.size()));
    WaterHeightManager water;
    water.Read(file);
    const auto points = Points();
    size_t next = 0;
    for (auto _ : state) {
        const auto& point = points[next++ & 4095];
        float height = 0.0f;
        bool second = false;
        benchmark::DoNotOptimize(water.GetWaterInfoAt(point.first, point.second, height, second));
        // The height comes back through a reference, so it is kept alive separately from the
        // return value.
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(WaterInfo);

void FlatArrayWater(benchmark::State& state)
{
    std::vector<float> cells(256 * 256, 4.0f);
    const auto points = Points();
    size_t next = 0;
    for (auto _ : state) {
        const auto& point = points[next++ & 4095];
        // The largest coordinate, 8191, divided by 32 truncates to 255, so the highest index is
        // 255 * 256 + 255 = 65,535, the last cell.
        benchmark::DoNotOptimize(cells[size_t(point.second / 32) * 256 + size_t(point.first / 32)]);
    }
}
BENCHMARK(FlatArrayWater);

} // namespace
