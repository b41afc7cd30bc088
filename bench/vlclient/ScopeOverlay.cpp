// The scope overlay's mask and ring per frame, beside the same quads sent straight to the engine's
// screen-quad call: the overlay's own cost is its flushes, its render-state push and the vertex building.
#include "vlclient/hud/HUDIndicatorDisplay.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyThunk.h"
#include "testkit/TestEngine.h"
#include "ui/core/UIPage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Knows one material and counts the quads it is handed.
class CountingThunk final : public MyThunk {
public:
    EngineHandle* GetMaterial(InternedName) override { return &material; }
    void DrawScreenQuad(EngineHandle*, const ScreenVertex& first, const ScreenVertex&, const ScreenVertex&,
                        const ScreenVertex&, bool) override
    {
        benchmark::DoNotOptimize(first.x);
        ++quads;
    }
    EngineHandle material{nullptr, EHT_MATERIAL};
    int64_t quads = 0;
};

struct Scene {
    Scene()
    {
        page->Attach(nullptr);
        page->SetSize({1024, 768});
        thunk = std::make_unique<CountingThunk>();
        display.Setup(page);
    }
    ~Scene() { page->Detach(nullptr); }

    testkit::TestEngine engine;
    std::unique_ptr<CountingThunk> thunk;
    UIPage* page = new UIPage;
    HUDIndicatorDisplay display;
};

void DrawMask(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.display.DrawMask();
    state.counters["quads/frame"] = double(scene.thunk->quads) / double(state.iterations());
}
BENCHMARK(DrawMask);

// The reference: the same 96 quads, already built, straight to the screen-quad call.
void BareScreenQuads(benchmark::State& state)
{
    Scene scene;
    const auto& mask = scene.display.GetMaskQuads();
    const auto& ring = scene.display.GetRingQuads();
    ScreenVertex corners[4];
    for (auto _ : state) {
        for (const auto* list : {&mask, &ring})
            for (size_t q = 0; q + 4 <= list->size(); q += 4) {
                for (int k = 0; k < 4; ++k) {
                    corners[k].x = (*list)[q + k].x;
                    corners[k].y = (*list)[q + k].y;
                }
                scene.thunk->DrawScreenQuad(&scene.thunk->material, corners[0], corners[1], corners[2],
                                            corners[3], false);
            }
    }
    state.counters["quads/frame"] = double(scene.thunk->quads) / double(state.iterations());
}
BENCHMARK(BareScreenQuads);

} // namespace
