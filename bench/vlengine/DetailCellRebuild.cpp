// The detail flora's cell rebuild at level 3 (tufts of the default grass, twenty flora meshes, the
// back-to-front sort and the buffer writes), per cell and for the seven cells a one-cell move brings in
// (goal: 2 ms), beside a plain copy of the same vertex count into the same buffers.
#include "game_engine/core/EngineHandle.h"
#include "platform/sys/FileSystem.h"
#include "support/BenchMain.h"
#include "utils/DatabaseManager.h"
#include "utils/LogSink.h"
#include "utils/SinCosTables.h"
#include "vlengine/DetailObjects.h"
#include "vlengine/GroundCover.h"
#include "vlengine/MapQuery.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WorldEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Flat ground at height 20, a rock of 24 triangles, and vertex buffers kept in memory.
class BenchEngine final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override
    {
        return false;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        return name == InternedName("rock") ? &m_rock : nullptr;
    }
    bool PerformCallbacks(EngineHandle*, GeometryCallback& callback) override
    {
        for (int i = 0; i < 24; ++i) {
            const float a = float(i) * 0.26f;
            float corners[3][8] = {
                {0, 0, 0.6f, 0, 0, 1, 0, 0},
                {0.4f * std::cos(a), 0.4f * std::sin(a), 0, 1, 0, 0, 1, 0},
                {0.4f * std::cos(a + 0.26f), 0.4f * std::sin(a + 0.26f), 0, 0, 1, 0, 0, 1}};
            callback.OnMeshTriangle(6, nullptr, nullptr, corners[0], corners[1], corners[2]);
        }
        return true;
    }
    bool GetQuadTreeTri(EngineHandle*, const Vector3d&, Vector3d corners[3]) override
    {
        corners[0] = {0, 0, 20};
        corners[1] = {8192, 0, 20};
        corners[2] = {0, 8192, 20};
        return true;
    }
    EngineHandle* CreateVertexBuffer(int32_t count) override
    {
        m_handles.push_back({nullptr, 13});
        m_buffers[&m_handles.back()].resize(size_t(count) * sizeof(FloraVertex));
        return &m_handles.back();
    }
    void* LockVertexBuffer(EngineHandle* buffer) override { return m_buffers[buffer].data(); }
    void GetCameraPosition(Vector3d& out) override { out = {105, 105, 21}; }

private:
    EngineHandle m_rock{nullptr, 1};
    std::deque<EngineHandle> m_handles;
    std::map<EngineHandle*, std::vector<uint8_t>> m_buffers;
};

// A grass surface map in a temporary folder, read through the file database.
void LoadSurfaces()
{
    char folder[] = "/tmp/detailbenchXXXXXX";
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string dir = folder;
    TerrainSurfaces::WriteNames(dir + "/map07", {"grass"});
    for (int32_t column = 0; column < 2; ++column)
        for (int32_t row = 0; row < 2; ++row) {
            SurfaceTile tile;
            tile.originX = column * 256;
            tile.originY = row * 256;
            for (int32_t r = 0; r < 128; ++r)
                for (int32_t c = 0; c < 128; ++c) {
                    uint8_t* cell = tile.CellAtIndex(c, r);
                    cell[0] = 1;
                    cell[2] = 0xEF;
                    cell[3] = 0x3D;
                }
            const std::string name = TerrainSurfaces::TileFileName("map07", column, row);
            tile.Write(dir + "/" + name.substr(0, name.size() - 4));
        }
    const std::string start = platform::CurrentDirectory();
    DatabaseManager::Destroy();
    platform::ChangeDirectory(dir);
    DatabaseManager::Instance()->DiskReadAllowed = 1;
    platform::ChangeDirectory(start);
    TerrainSurfaces::Instance().Load("map07");
}

struct Scene {
    Scene()
    {
        BuildSinCosTables();
        LoadSurfaces();
        query.SetTerrainAndWaterTrees(&terrain, nullptr);
        cover.CommandCallback(GroundCover::kBegin, {"df_begin", "grass"});
        cover.CommandCallback(GroundCover::kFlora, {"df_flora", "jgrass", "1"});
        cover.CommandCallback(GroundCover::kEnd, {"df_end"});
        FloraDefinition* flora = cover.GetFlora(InternedName("jgrass"));
        flora->meshCount = 1;
        flora->meshes[0] = cover.MeshCache().Get(InternedName("rock"));
        flora->meshDensity.Parse("20");
        flora->meshScale[0].Parse("1:0.2");
        flora->meshHeight[0].Parse("1");
        detail.Update({105, 105, 21}, 0.1f, 192, 8.0f);
    }
    DiscardingLogSink sink;
    BenchEngine engine;
    EngineHandle terrain{nullptr, 2};
    MapQuery query{&engine};
    GroundCover cover{&engine};
    WarpgateDecals gates{nullptr, nullptr};
    DetailObjects detail{&engine, query, &cover, &gates};
};

// The scene of the running benchmark (its ground cover and gate decals are the program's while it lives).
Scene& TheScene()
{
    static bench_support::PerBenchmark<Scene> scene;
    return scene.Get();
}

void ReportMs(benchmark::State& state, double cellsPerIteration)
{
    state.counters["ms_per_cell"] =
        benchmark::Counter(double(state.iterations()) * cellsPerIteration * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DetailCellRebuild(benchmark::State& state)
{
    Scene& scene = TheScene();
    DetailCell& cell = scene.detail.MutableSlot(0);
    int32_t x = 0;
    int64_t vertices = 0;
    for (auto _ : state) {
        cell.cellX = 5 + (x++ % 20);
        cell.cellY = 7;
        scene.detail.RebuildCell(cell);
        vertices += cell.meshVertexCount;
    }
    state.counters["mesh_vertices"] = double(vertices) / double(state.iterations());
    ReportMs(state, 1.0);
}
BENCHMARK(BM_DetailCellRebuild)->Unit(benchmark::kMillisecond);

// The seven cells a one-cell move brings in: the goal is 2 ms for all of them.
void BM_DetailSevenNewCells(benchmark::State& state)
{
    Scene& scene = TheScene();
    int32_t column = 0;
    for (auto _ : state) {
        ++column;
        for (int32_t row = 0; row < 7; ++row) {
            DetailCell& cell = scene.detail.MutableSlot(row);
            cell.cellX = 5 + column % 20;
            cell.cellY = 7 + row;
            scene.detail.RebuildCell(cell);
        }
    }
    ReportMs(state, 7.0);
}
BENCHMARK(BM_DetailSevenNewCells)->Unit(benchmark::kMillisecond);

// The reference: copying a full level-3 cell's worth of vertices (2048 tufts, 1024 mesh) into two buffers.
void BM_PlainVertexCopy(benchmark::State& state)
{
    std::vector<FloraVertex> source(2048 + 1024, FloraVertex{1, 2, 3, 0xFFFFFFFFu, 0, 0});
    std::vector<FloraVertex> tufts(2048), meshes(1024);
    for (auto _ : state) {
        std::memcpy(tufts.data(), source.data(), 2048 * sizeof(FloraVertex));
        std::memcpy(meshes.data(), source.data() + 2048, 1024 * sizeof(FloraVertex));
        benchmark::ClobberMemory();
    }
    ReportMs(state, 1.0);
}
BENCHMARK(BM_PlainVertexCopy)->Unit(benchmark::kMillisecond);

} // namespace
