// Decals and projected shadows: one splat taking 512 floor triangles (projected, clipped to its cell and
// welded) beside the bare clipping of the same triangles, and the per-frame draws of 256 decals and of 256
// shadows, with their heap allocations per frame.
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Decal.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/DecalMaterial.h"
#include "game_engine/effects/DecalPackage.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/mesh/TriangleClipVolume.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceTask.h"

#include "HeapAllocationCounter.h"
#include "support/QuietLog.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 512 floor triangles: a 16 x 16 grid of 0.25-unit squares around the origin.
std::vector<Vector3d> FloorTriangles()
{
    std::vector<Vector3d> corners;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The squares start at -2 and the last one at 1.75, so the floor covers -2 to 2 on
            // both axes.
            const float x0 = -2.0f + 0.25f * float(x), y0 = -2.0f + 0.25f * float(y);
            const Vector3d a{x0, y0, 0}, b{x0 + 0.25f, y0, 0}, c{x0, y0 + 0.25f, 0},
                d{x0 + 0.25f, y0 + 0.25f, 0};
            // Three corners per triangle in one flat list, 1,536 in all, both halves wound
            // counter-clockwise seen from above. Callers step through it by three.
            corners.insert(corners.end(), {a, b, c, c, b, d});
        }
    return corners;
}

// Stands in for the file system: every read succeeds and returns the current text, whatever the
// path, and errors are dropped.
class FileHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
    bool ReadFile(const char*, std::vector<char>& data) override
    {
        // Copies the characters alone, with no terminating zero; an empty text still counts as a
        // successful read.
        data.assign(text.begin(), text.end());
        return true;
    }
    std::string text;
};

// The engine state a benchmark needs, built in member order before the constructor body runs. The
// core is declared after the memory, so it is destroyed while the memory still exists.
struct World {
    World()
    {
        EngineSinTable::Build();
        SetEngineHost(&host);
        core.SetCamera(0, -20, 20, 0, 0, 0, 0, 0, 1);
        core.SetProjection(1.2f, 1.0f, 0.1f, 1000.0f);
    }
    // The body runs before the members are destroyed, so the global host pointer is cleared while
    // the host is still alive.
    ~World() { SetEngineHost(nullptr); }
    bench_support::QuietLog quiet;
    MyMem memory{1 << 26, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineCommandParser parser;
    FileHost host;
    RenderCore core;
};

} // namespace

// Every iteration makes a new decal, feeds it all the triangles, finishes its pieces and destroys
// it, so construction and destruction are part of the measured time.
static void BM_DecalSplat512(benchmark::State& state)
{
    World world;
    DecalPackage package{InternedName("bench")};
    DecalMaterial material;
    material.flags = DecalMaterial::kFourCells;
    material.size.Parse("3");
    const std::vector<Vector3d> corners = FloorTriangles();
    const Matrix* none = nullptr;
    long triangles = 0;
    for (auto _ : state) {
        Decal decal(&package, &material, {0, 0, 0}, {0, 0, 1}, nullptr);
        for (size_t i = 0; i < corners.size(); i += 3)
            decal.OnModelTriangle(nullptr, corners[i], corners[i + 1], corners[i + 2], none, nullptr);
        decal.FinishPieces();
        // Reading the count after FinishPieces gives the loop a result that the DoNotOptimize call
        // below keeps in use.
        triangles += decal.GetPiece(0).triangleCount;
    }
    benchmark::DoNotOptimize(triangles);
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_DecalSplat512);

// The reference: the same triangles through the cell clipping alone.
static void BM_ClipOnly512(benchmark::State& state)
{
    const std::vector<Vector3d> corners = FloorTriangles();
    TriangleClipVolume volume;
    volume.textureSpace = 1;
    volume.box = ClipBox({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f});
    // Kept outside the loop so its storage can be reused from one triangle to the next.
    std::vector<ClipPolygonVertex> polygon;
    long kept = 0;
    for (auto _ : state)
        for (size_t i = 0; i < corners.size(); i += 3) {
            ClipTriangleVertex v[3];
            for (int k = 0; k < 3; ++k) {
                v[k].position = corners[i + size_t(k)];
                // Maps the floor to texture coordinates by a size of 3, the same figure the
                // splat's material is given: x = -0.75 gives 0 and x = 0.75 gives 0.5, the two
                // values passed for the box.
                v[k].u = corners[i + size_t(k)].x / 3.0f + 0.25f;
                v[k].v = corners[i + size_t(k)].y / 3.0f + 0.25f;
            }
            kept += volume.ClipTriangleToVolume(v[0], v[1], v[2], polygon);
        }
    benchmark::DoNotOptimize(kept);
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_ClipOnly512);

static void BM_RenderDecals256(benchmark::State& state)
{
    World world;
    // Must be set before LoadList, because the host hands out whatever the text holds at the
    // moment of a read.
    world.host.text = "decal_begin mark\ndecal_material hole\ndecal_range 1000\ndecal_keep\ndecal_end\n";
    DecalFactory decals;
    decals.LoadList();
    RaytraceTask hit;
    // The hit is filled in by hand and no ray is traced. The slot is a reference into the task, so
    // writes through it change what PlaceDecalByName is given.
    hit.resultKinds = kResultTerrain;
    RaytraceResultSlot& slot = hit.results[RaytraceTask::kTerrainSlot];
    slot.hitTriangle[1] = {1, 0, 0};
    slot.hitTriangle[2] = {0, 1, 0};
    for (int i = 0; i < 256; ++i) {
        // A 16 x 16 grid with 5 units between marks: i = 37 lands at (25, 10, 0).
        const Vector3d at{float(i % 16) * 5.0f, float(i / 16) * 5.0f, 0};
        hit.Begin({at.x, at.y, 2}, {at.x, at.y, -2}, kRaytraceTerrain);
        // Set again after Begin, so the kind holds whatever Begin leaves in the task.
        hit.resultKinds = kResultTerrain;
        hit.hitPoint = slot.hitPoint = at;
        decals.PlaceDecalByName(InternedName("mark"), &hit);
    }
    // Fewer decals would make the frame look cheaper than it is, so the run is reported as an
    // error and the library skips the loop body.
    if (decals.GetLiveCount() != 256)
        state.SkipWithError("not every decal was placed");
    long allocations = 0;
    for (auto _ : state) {
        // The difference is taken around the draw alone, which leaves the allocations of the setup
        // out of the average.
        const long before = g_heapAllocations;
        decals.RenderDecals(0.016f);
        allocations += g_heapAllocations - before;
    }
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_RenderDecals256);

static void BM_RenderShadows256(benchmark::State& state)
{
    World world;
    ShadowFactory shadows;
    ShadowFactory* previous = ShadowFactory::Install(&shadows);
    ShadowPackage package{InternedName("bench")};
    const std::vector<Vector3d> corners = FloorTriangles();
    std::vector<std::unique_ptr<Shadow>> made;
    for (int i = 0; i < 256; ++i) {
        made.push_back(std::make_unique<Shadow>(nullptr, &package));
        // The first 60 corners are 20 triangles, ten squares of the floor's first row.
        for (size_t k = 0; k < 60; k += 3)
            made.back()->OnModelTriangle(nullptr, corners[k], corners[k + 1], corners[k + 2], nullptr,
                                         nullptr);
        made.back()->FinishPieces();
    }
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_heapAllocations;
        // Queueing is part of the frame, so its time and allocations count together with the
        // drawing.
        for (auto& shadow : made)
            shadows.QueueShadow(shadow.get());
        shadows.RenderShadows();
        allocations += g_heapAllocations - before;
    }
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
    // The shadows are destroyed here, while their factory is still installed; left to the end of
    // the scope they would go after the previous one was put back.
    made.clear();
    ShadowFactory::Install(previous);
}
BENCHMARK(BM_RenderShadows256);
