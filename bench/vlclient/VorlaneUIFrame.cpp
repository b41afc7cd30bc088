// The UI controller's frame (clock, input routing, network, key maps, game, page windows, world view, UI and
// fade) over the recording fakes of the parts still to come, on the shipped startup markup, on the front end
// and in game (the shipped HUD page), beside the UI library drawing the same open pages alone. The budget is
// 0.2 ms a frame. The setup fails when the pages come up with too little in them to be the shipped ones.
#include "support/ShippedUIStage.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/VorlaneUI.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The recording fakes, reading the shipped markup.
class ShippedParts final : public testkit::FakeVorlaneUIParts {
public:
    FileSource* GetFileSource() override { return DatabaseManager::Instance(); }
};

// The objects under an object, itself included.
int CountObjects(const UIBaseObject& object)
{
    UIObjectList children;
    object.GetChildren(children);
    int count = 1;
    for (const UIBaseObject* child : children)
        if (child != nullptr)
            count += CountObjects(*child);
    return count;
}

// The stage's engine, clock and scratch folder, and the controller over the fakes on the shipped markup.
class ControllerRig {
public:
    // inGame: the HUD page opened, as entering the game does.
    explicit ControllerRig(bool inGame)
    {
        ui = std::make_unique<VorlaneUI>(false, parts);
        if (inGame)
            ui->FindPopup("hud");
        if (UIPage* root = UIManager::Instance().GetRootPage())
            objects = CountObjects(*root);
    }
    ~ControllerRig() { ui.reset(); }

    // One frame of 16 ms; the fakes' journal is emptied now and then so that it does not grow.
    void Frame()
    {
        clock.ticks += 16;
        ui->Update();
        if (parts.journal.size() > 4096)
            parts.journal.clear();
    }

    bench_support::ShippedUIStage stage{"vl_bench_vorlaneui"};
    testkit::FakeTimerClock& clock = stage.clock;
    ShippedParts parts;
    std::unique_ptr<VorlaneUI> ui;
    int objects = 0;
};

// The fewest objects the shipped pages hold: the startup pages, and with the HUD page its windows.
constexpr int kLeastObjects[2] = {50, 500};

bool Shipped(benchmark::State& state, const ControllerRig& rig)
{
    state.counters["ui_objects"] = rig.objects;
    if (rig.objects >= kLeastObjects[state.range(0)])
        return true;
    state.SkipWithError("the shipped pages did not load");
    return false;
}

// state.range(0): 0 the front end (the splash screen over the empty world), 1 in game (the shipped HUD page,
// which runs the world view).
void BM_VorlaneUIUpdate(benchmark::State& state)
{
    ControllerRig rig(state.range(0) == 1);
    if (!Shipped(state, rig))
        return;
    for (auto _ : state)
        rig.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VorlaneUIUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: the UI library's own frame of the same root page onto a screen canvas of its own.
void BM_UIManagerRenderAlone(benchmark::State& state)
{
    ControllerRig rig(state.range(0) == 1);
    if (!Shipped(state, rig))
        return;
    ScreenCanvas canvas({800, 600});
    UIManager& manager = UIManager::Instance();
    for (auto _ : state) {
        rig.clock.ticks += 16;
        canvas.BeginFrame();
        manager.Render(canvas);
        canvas.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UIManagerRenderAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
