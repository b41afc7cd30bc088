// The overlay tree's draw walk and picking on a continent map of 15 layers, beside flat loops that emit the
// same engine quads and test the same points without the tree.
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "support/AllocationCounter.h"
#include "ui/core/UICanvas.h"
#include "vlclient/map/OHI_UIOverlayImage.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times a tree of overlay icons against flat loops over the same icons. Each benchmark builds one
// OverlayWorld, which deals its icons round the layers, sets the map view and keeps a plain list
// of the icons. The tree benchmarks enter through the root with Draw or FindAt, while the flat
// ones read positions and bounds from that list and do the quad work themselves. Setup stays
// outside the timed loops, and results are handed to DoNotOptimize so that the work cannot be
// discarded.
constexpr int kLayers = 15;

// Counts the quads and draws nothing.
class CountingThunk final : public MyThunk {
public:
    void DrawScreenQuad(EngineHandle*, const ScreenVertex& first, const ScreenVertex&, const ScreenVertex&,
                        const ScreenVertex&, bool) override
    {
        ++quads;
        sum += first.x;
    }
    long quads = 0;
    // Summing a corner of each quad makes the result depend on the vertices, so building them
    // cannot be optimised away once the sum is consumed.
    float sum = 0.0f;
};

class NullCanvas final : public UICanvas {
public:
    NullCanvas() : UICanvas({800, 600}) {}
    UIBaseObject* NewInstance() const override { return nullptr; }
};

// An 800 x 600 map of an 8192-unit continent; icons on screen or (visibleShare permitting) well off it, one
// in ten pulsing and one in ten spinning.
struct OverlayWorld {
    explicit OverlayWorld(int icons, int visiblePercent)
    {
        // At 0.25 pixels per unit the 800 x 600 screen spans 3200 x 2400 units, which centred on
        // (1600, 1200) is x 0 to 3200 and y 0 to 2400.
        map.zoom = 4.0f;
        map.pixelsPerUnit = 0.25f;
        map.worldCenterX = 1600.0f;
        map.worldCenterY = 1200.0f;
        map.SetScreenRect({0, 0, 800, 600});
        std::vector<OHI_UIOverlayObject*> layers;
        for (int i = 0; i < kLayers; ++i)
            layers.push_back(new OHI_UIOverlayObject(&root));
        for (int i = 0; i < icons; ++i) {
            auto* icon = new OHI_UIOverlayImage(layers[size_t(i % kLayers)]);
            // Integer percentages make the visible icons the first ones in the list. With 500
            // icons and 50 percent, icon 249 gives 49 and is visible, icon 250 gives 50 and is
            // not.
            const bool visible = (i * 100 / icons) < visiblePercent;
            // Visible icons get x from 100 to 3099, inside the view; the others start at 5000,
            // 1800 units or 450 pixels beyond its right edge.
            const float x = float((i * 37) % 3000) + (visible ? 100.0f : 5000.0f);
            const float y = float((i * 53) % 2200) + 100.0f;
            icon->SetPosition({x, y});
            icon->material = &material;
            // The flat loops read the bounds fields straight from the icon, so they must be up to
            // date before a benchmark starts.
            icon->UpdateBounds();
            // Remainders 3 and 7 keep pulsing and spinning on different icons. As layers go by i %
            // 15, the pulsing ones fall in layers 3, 8 and 13, the spinning ones in 2, 7 and 12.
            if (i % 10 == 3)
                icon->PulseStateColor(0xFFFFFFFF, 500, 0x40FFFFFF, 500, 0, false);
            if (i % 10 == 7)
                icon->SetSpinSpeed(0.25f);
            this->icons.push_back(icon);
        }
    }

    CountingThunk thunk;
    // Its own address gives the handle a non-null pointer without a real material.
    EngineHandle material{&material, EHT_MATERIAL};
    NullCanvas canvas;
    OverlayContext map;
    // Declared after the material, canvas and map, so it is destroyed before them.
    OHI_UIOverlayObject root;
    std::vector<OHI_UIOverlayImage*> icons;
};

void DrawWalk(benchmark::State& state, int visiblePercent)
{
    OverlayWorld world(int(state.range(0)), visiblePercent);
    // An untimed first draw keeps one-off work and its allocations out of the per-frame figures.
    world.root.Draw(world.canvas, world.map);
    long allocations = 0;
    for (auto _ : state) {
        const long before = bench_support::AllocationCount();
        world.root.Draw(world.canvas, world.map);
        allocations += bench_support::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(world.thunk.sum);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // The rate is icons per second, then inverted: 2000 icons in a 100 microsecond frame give 5e-8
    // seconds, or 50 ns each.
    state.counters["ns_per_icon"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every icon visible, none visible, and the map's usual half and half.
void BM_DrawWalkVisible(benchmark::State& state)
{
    DrawWalk(state, 100);
}
void BM_DrawWalkCulled(benchmark::State& state)
{
    DrawWalk(state, 0);
}
void BM_DrawWalkHalfVisible(benchmark::State& state)
{
    DrawWalk(state, 50);
}
BENCHMARK(BM_DrawWalkVisible)->Arg(500)->Arg(2000)->Arg(10000);
BENCHMARK(BM_DrawWalkCulled)->Arg(500)->Arg(2000)->Arg(10000);
BENCHMARK(BM_DrawWalkHalfVisible)->Arg(500)->Arg(2000)->Arg(10000);

// The reference: the same quads built and emitted from a flat array, without the tree, colours or canvas
// state.
void BM_FlatQuadLoop(benchmark::State& state)
{
    // Half the icons are visible, so the result compares with BM_DrawWalkHalfVisible at the same
    // icon count.
    OverlayWorld world(int(state.range(0)), 50);
    MyThunk* thunk = &world.thunk;
    for (auto _ : state) {
        for (const OHI_UIOverlayImage* icon : world.icons) {
            const OverlayPoint p = icon->position;
            // The world rectangle has no extent, so the quad's size comes from the icon's bounds
            // alone.
            const OverlayQuad quad = world.map.WorldRectToQuad(
                {p.x, p.y, p.x, p.y}, {icon->boundsX0, icon->boundsY0, icon->boundsX1, icon->boundsY1});
            if (world.map.ClassifyQuad(quad) == 0)
                continue;
            ScreenVertex v[4];
            for (int i = 0; i < 4; ++i) {
                v[i].x = quad.corners[i].x;
                v[i].y = quad.corners[i].y;
            }
            thunk->DrawScreenQuad(&world.material, v[0], v[1], v[2], v[3], false);
        }
    }
    benchmark::DoNotOptimize(world.thunk.sum);
    state.counters["ns_per_icon"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlatQuadLoop)->Arg(500)->Arg(2000)->Arg(10000);

// Picking over 2,000 icons: the tree's walk tests every item, as does the flat loop of point-in-quad tests.
void BM_FindItemAt(benchmark::State& state)
{
    OverlayWorld world(2000, 100);
    const OverlayPoint point{401.0f, 301.0f};
    for (auto _ : state) {
        // Both results start afresh in each pass, so an earlier hit cannot influence the next
        // search.
        OHI_UIOverlayObject* best = nullptr;
        float distance = 0.0f;
        world.root.FindAt(world.map, point, false, true, OHI_UIOverlayImage::ClassName(), best, distance);
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FindItemAt);

void BM_FlatPointInQuad(benchmark::State& state)
{
    OverlayWorld world(2000, 100);
    // Quads are built once before timing, so the loop measures only the tests.
    std::vector<OverlayQuad> quads;
    for (const OHI_UIOverlayImage* icon : world.icons) {
        const OverlayPoint p = icon->position;
        quads.push_back(world.map.WorldRectToQuad(
            {p.x, p.y, p.x, p.y}, {icon->boundsX0, icon->boundsY0, icon->boundsX1, icon->boundsY1}));
    }
    const OverlayPoint point{401.0f, 301.0f};
    for (auto _ : state) {
        const OverlayQuad* hit = nullptr;
        // The first match in list order wins; after it, !hit skips both tests for the remaining
        // quads.
        for (const OverlayQuad& quad : quads)
            if (!hit && world.map.QuadOnScreen(quad) && PointInQuad(point, quad))
                hit = &quad;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FlatPointInQuad);

} // namespace
