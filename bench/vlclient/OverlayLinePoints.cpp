// Lines of map points: rebuilding an 800-point band after a zoom change, thinning 1,200 points to 800 and
// erasing across 1,200, beside a plain loop that offsets each segment of the same polyline by its normal,
// and a stroke fed from a warm pool (heap allocations per point).
#include "game_engine/core/MyThunk.h"
#include "support/AllocationCounter.h"
#include "ui/core/UICanvas.h"
#include "vlclient/map/OHI_UIOverlayLinePoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Point = OHI_UIOverlayLinePoint;

class CountingThunk final : public MyThunk {
public:
    void DrawScreenQuad(EngineHandle*, const ScreenVertex& first, const ScreenVertex&, const ScreenVertex&,
                        const ScreenVertex&, bool) override
    {
        sum += first.x;
    }
    float sum = 0.0f;
};

class NullCanvas final : public UICanvas {
public:
    NullCanvas() : UICanvas({800, 600}) {}
    UIBaseObject* NewInstance() const override { return nullptr; }
};

// A wavy stroke across the map, in world units.
OverlayPoint StrokeAt(int i)
{
    return {100.0f + float(i) * 3.0f, 1000.0f + 200.0f * std::sin(float(i) * 0.05f)};
}

struct Stroke {
    explicit Stroke(int points, int lines = 1)
    {
        context.zoom = 4.0f;
        context.pixelsPerUnit = 0.25f;
        context.worldCenterX = 1600.0f;
        context.worldCenterY = 1200.0f;
        context.SetScreenRect({0, 0, 800, 600});
        layer = new OHI_UIOverlayObject(&root);
        for (int i = 0; i < points; ++i) {
            auto* point = new Point(layer);
            point->position = StrokeAt(i);
            point->material = &material;
            point->lineStart = i % (points / lines) == 0;
        }
    }

    CountingThunk thunk;
    EngineHandle material{&material, EHT_MATERIAL};
    NullCanvas canvas;
    OverlayContext context;
    OHI_UIOverlayObject root;
    OHI_UIOverlayObject* layer = nullptr;
    OHI_UIOverlayObject pool;
};

// Every frame the zoom changes, so every corner is built again before the band is drawn.
void BM_BandRebuildAfterZoom(benchmark::State& state)
{
    Stroke stroke(800);
    int frame = 0;
    for (auto _ : state) {
        stroke.context.pixelsPerUnit = (frame++ % 2) ? 0.25f : 0.26f;
        stroke.root.Draw(stroke.canvas, stroke.context);
    }
    benchmark::DoNotOptimize(stroke.thunk.sum);
    state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_BandRebuildAfterZoom);

// The same band drawn again with nothing moved: colours only.
void BM_BandRedrawUnchanged(benchmark::State& state)
{
    Stroke stroke(800);
    for (auto _ : state)
        stroke.root.Draw(stroke.canvas, stroke.context);
    benchmark::DoNotOptimize(stroke.thunk.sum);
    state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_BandRedrawUnchanged);

// The reference: each segment of the polyline offset by its normal into a quad, from a flat array.
void BM_PlainSegmentOffset(benchmark::State& state)
{
    std::vector<OverlayPoint> points;
    for (int i = 0; i < 800; ++i)
        points.push_back(StrokeAt(i));
    std::vector<OverlayPoint> quads(points.size() * 4);
    for (auto _ : state) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const OverlayPoint a{points[i].x * 0.25f, points[i].y * 0.25f};
            const OverlayPoint b{points[i + 1].x * 0.25f, points[i + 1].y * 0.25f};
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float scale = 2.5f / std::sqrt(dx * dx + dy * dy);
            const OverlayPoint n{-dy * scale, dx * scale};
            quads[i * 4] = {a.x + n.x, a.y + n.y};
            quads[i * 4 + 1] = {a.x - n.x, a.y - n.y};
            quads[i * 4 + 2] = {b.x - n.x, b.y - n.y};
            quads[i * 4 + 3] = {b.x + n.x, b.y + n.y};
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_PlainSegmentOffset);

void BM_ThinPoints1200To800(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto stroke = std::make_unique<Stroke>(1200, 4);
        state.ResumeTiming();
        Point::ThinPoints(stroke->layer, 800, &stroke->pool);
        state.PauseTiming();
        stroke.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1200);
}
BENCHMARK(BM_ThinPoints1200To800);

void BM_EraseAround1200(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto stroke = std::make_unique<Stroke>(1200, 4);
        state.ResumeTiming();
        Point::EraseAround(stroke->layer, StrokeAt(600), 60.0f, &stroke->pool);
        state.PauseTiming();
        stroke.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1200);
}
BENCHMARK(BM_EraseAround1200);

// A stroke of 400 points taken from a pool that holds them: heap allocations per point (expected 0).
void BM_StrokeFromWarmPool(benchmark::State& state)
{
    Stroke stroke(1);
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 400; ++i)
            if (Point* point = Point::GetOrCreatePoint(nullptr))
                point->SetParent(&stroke.pool);
        const Point* model = Point::FindFirstPoint(stroke.layer);
        state.ResumeTiming();
        const long before = bench_support::AllocationCount();
        for (int i = 0; i < 400; ++i) {
            Point* point = Point::GetOrCreatePoint(&stroke.pool);
            point->CopyFrom(*model);
            point->position = StrokeAt(i + 1);
            point->lineStart = false;
            stroke.layer->AddChild(point);
        }
        allocations += bench_support::AllocationCount() - before;
        state.PauseTiming();
        stroke.layer->DeleteChildren();
        new Point(stroke.layer);
        stroke.layer->GetFirstChild()->SetShown(true);
        static_cast<Point*>(stroke.layer->GetFirstChild())->material = &stroke.material;
        state.ResumeTiming();
    }
    state.counters["allocations_per_point"] =
        benchmark::Counter(double(allocations) / 400.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StrokeFromWarmPool);

} // namespace
