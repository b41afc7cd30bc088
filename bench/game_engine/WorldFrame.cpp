// The world controller's frame (Render, then Update) over 2,000 placed crates on a small map drawn on the GL
// device under Mesa, beside queueing every crate straight to the renderer with its placement matrix. The
// world adds its sky, fog and camera state, the terrain and the frame's single steps, and its quadtree walk
// draws only the crates in view ("drawn").
#include "testkit/vlclient/SmallWorldMap.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/spatial/QuadTree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 50 x 40 crates, 10 and 6 units apart, on the two tiles.
std::vector<Vector3d> Crates()
{
    std::vector<Vector3d> crates;
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 50; ++column)
            crates.push_back({12.0f + 10.0f * float(column), 10.0f + 6.0f * float(row), 0.0f});
    return crates;
}

// Above the south-west corner, looking north-east over the field.
constexpr Vector3d kEye{-20.0f, -20.0f, 40.0f};
constexpr int32_t kHeading = 2048;

void WorldFrame(benchmark::State& state)
{
    testkit::SmallWorldMap map(Crates());
    if (!map.device || !map.IsLoaded()) {
        state.SkipWithError("no GL device or the map did not load");
        return;
    }
    map.Look(kEye, kHeading);
    for (auto _ : state)
        map.Frame(1.0f / 60.0f);
    state.counters["crates"] = 2000;
    state.counters["drawn"] =
        static_cast<QuadTree*>(map.world->objectsTree->object)->GetRenderStats().leavesDrawn;
}
BENCHMARK(WorldFrame)->Unit(benchmark::kMillisecond);

// The reference: the same camera, the crate's mesh system queued once per placement, one flush.
void CratesStraightToTheRenderer(benchmark::State& state)
{
    testkit::SmallWorldMap map(Crates());
    if (!map.device || !map.IsLoaded()) {
        state.SkipWithError("no GL device or the map did not load");
        return;
    }
    map.Look(kEye, kHeading);
    map.Frame(1.0f / 60.0f); // the camera's projection and view reach the engine
    Engine3d& engine = **map.engine;
    EngineHandle* crate = map.seam->LocateMeshSystem(InternedName("crate"));
    std::vector<Matrix> placements;
    for (const Vector3d& at : Crates()) {
        Matrix placed;
        placed.SetIdentity();
        placed.m[3][0] = at.x;
        placed.m[3][1] = at.y;
        placed.m[3][2] = at.z + 0.2f;
        placements.push_back(placed);
    }
    for (auto _ : state) {
        ++RenderCounters::frame;
        engine.BeginScene();
        for (const Matrix& placed : placements)
            engine.RenderMeshSystem(crate, &placed, kEye);
        engine.FlushMeshRender();
        engine.EndScene();
    }
    state.counters["crates"] = 2000;
}
BENCHMARK(CratesStraightToTheRenderer)->Unit(benchmark::kMillisecond);

} // namespace
