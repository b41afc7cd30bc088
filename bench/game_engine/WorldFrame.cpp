// The world controller's frame (Render, then Update) over 2,000 placed crates on a small map drawn on the GL
// device under Mesa, beside queueing every crate straight to the renderer with its placement matrix. The
// world adds its sky, fog and camera state, the terrain and the frame's single steps, and its quadtree walk
// draws only the crates in view ("drawn"). Then the same frame beside bare GL drawing what it drew.
#include "testkit/vlclient/SmallWorldMap.h"

#include "support/BareGlFrame.h"
#include "support/DrawCaptureDevice.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/spatial/QuadTree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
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

// The world's frame beside a bare GL loop drawing the same frame. One frame of the world is captured at the
// device (each clear and draw with its vertex and index bytes, texels, matrices, viewport, depth, culling,
// blending and stage-0 colour state); the bare loop, in a context of its own, uploads those once and draws
// them with a state sent only when it changes. Each iteration times the world's frame (reported as the
// benchmark's time) and then the bare frame, each finished with glFinish; "ratio_to_bare" is ours over bare.
// The setup fails unless the two pictures match, so the reference is known to draw what the frame draws.
void WorldFrameBesideBareGl(benchmark::State& state)
{
    testkit::SmallWorldMap map(Crates());
    if (!map.device || !map.IsLoaded()) {
        state.SkipWithError("no GL device or the map did not load");
        return;
    }
    map.Look(kEye, kHeading);
    constexpr float kDt = 1.0f / 60.0f;
    for (int warm = 0; warm < 3; ++warm)
        map.Frame(kDt);
    Engine3d& engine = **map.engine;
    bench_support::DrawCaptureDevice capture(*map.device);
    engine.SetDevice(&capture);
    map.Frame(kDt);
    engine.SetDevice(map.device.get());
    testkit::Run ours;
    testkit::ReadFront(*map.device, ours);
    const bench_support::CapturedFrame& frame = capture.frame();

    std::string error;
    std::unique_ptr<platform::GlContext> bareContext = platform::GlContext::CreateOffscreen(error);
    if (!bareContext) {
        map.device->Context().MakeCurrent();
        state.SkipWithError(error.c_str());
        return;
    }
    {
        bench_support::BareGlFrame bare(frame, testkit::kSize, testkit::kSize);
        bare.Draw();
        const std::vector<uint32_t> pixels = bare.Pixels();
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size() && i < ours.pixels.size(); ++i)
            differing += testkit::Near(pixels[i], ours.pixels[i], 8) ? 0 : 1;
        uint32_t draws = 0;
        for (const bench_support::CapturedDraw& draw : frame.draws)
            draws += draw.kind == bench_support::CapturedDraw::kClear ? 0 : 1;
        if (ours.pixels.size() != pixels.size() || draws == 0 || differing > pixels.size() / 100) {
            map.device->Context().MakeCurrent();
            state.SkipWithError(
                ("the bare frame does not draw the world's picture: " + std::to_string(differing) +
                 " pixels differ over " + std::to_string(draws) + " draws")
                    .c_str());
            return;
        }
        map.device->Context().MakeCurrent();

        using Clock = std::chrono::steady_clock;
        double oursSeconds = 0, bareSeconds = 0;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            map.Frame(kDt);
            glFinish();
            const Clock::time_point middle = Clock::now();
            bareContext->MakeCurrent();
            const Clock::time_point bareStart = Clock::now();
            bare.Draw();
            glFinish();
            const Clock::time_point end = Clock::now();
            map.device->Context().MakeCurrent();
            const double frameSeconds = std::chrono::duration<double>(middle - start).count();
            oursSeconds += frameSeconds;
            bareSeconds += std::chrono::duration<double>(end - bareStart).count();
            state.SetIterationTime(frameSeconds);
        }
        bareContext->MakeCurrent();
        state.counters["draws"] = draws;
        state.counters["approximated"] = frame.approximated;
        state.counters["pixels_differing"] = double(differing);
        state.counters["bare_ms"] = bareSeconds / double(state.iterations()) * 1e3;
        state.counters["ratio_to_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    }
    map.device->Context().MakeCurrent();
}
BENCHMARK(WorldFrameBesideBareGl)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
