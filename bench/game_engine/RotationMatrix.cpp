// Rotation matrices from integer angles through the angle tables, beside the same rotation from sin and cos
// calls, and the way back to angles.
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "utils/SinCosTables.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// A spread of angles so that table lookups do not all hit one cache line.
std::array<EngineAngles, 256> MakeAngles()
{
    std::array<EngineAngles, 256> angles;
    for (int i = 0; i < 256; ++i)
        angles[i] = {i * 977 - 60000, i * 613 + 100, -i * 1531};
    return angles;
}

const std::array<EngineAngles, 256> kAngles = MakeAngles();

} // namespace

static void BM_EngineRotationFromTables(benchmark::State& state)
{
    EngineSinTable::Build();
    Matrix m;
    size_t i = 0;
    for (auto _ : state) {
        m.SetRotationFromAngles(kAngles[i++ & 255]);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_EngineRotationFromTables);

static void BM_EngineRotationFromSinCos(benchmark::State& state)
{
    Matrix m;
    size_t i = 0;
    for (auto _ : state) {
        const EngineAngles& a = kAngles[i++ & 255];
        m.SetRotationFromRadians(a.x * kEngineAngleToRadians, a.y * kEngineAngleToRadians,
                                 a.z * kEngineAngleToRadians);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_EngineRotationFromSinCos);

static void BM_ApplicationRotationFromTables(benchmark::State& state)
{
    BuildSinCosTables();
    Matrix m;
    size_t i = 0;
    for (auto _ : state) {
        const EngineAngles& a = kAngles[i++ & 255];
        MatrixFromAngles16(m, {a.x, a.y, a.z});
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_ApplicationRotationFromTables);

static void BM_AnglesFromMatrix(benchmark::State& state)
{
    EngineSinTable::Build();
    std::array<Matrix, 256> matrices;
    for (int i = 0; i < 256; ++i)
        matrices[i].SetRotationFromAngles(kAngles[i]);
    size_t i = 0;
    int32_t x, y, z;
    for (auto _ : state) {
        matrices[i++ & 255].GetAngles(x, y, z);
        benchmark::DoNotOptimize(x + y + z);
    }
}
BENCHMARK(BM_AnglesFromMatrix);
