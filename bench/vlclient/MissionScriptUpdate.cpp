// The mission engine's frame with a script of 500 events and, as a lesson has them, three winks and a flash
// running on a page: held at a sync with 10 events pending, and walking one event a frame; each beside a
// bare loop of the virtual calls the frame makes on its events. The host is a fake without objects, so no
// progress event is delivered.
#include "../tests/testkit/vlclient/FakeMissionScriptHost.h"

#include "support/QuietLog.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIWidget.h"
#include "utils/CommandParser.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kEvents = 500;

constexpr const char* kMarkup = "<Page name='Screen' Size='800,600'>"
                                "<Page name='Hint' Location='10,20' Size='200,80'/>"
                                "<Page name='Map' Location='300,20' Size='200,200'/>"
                                "<Page name='Chat' Location='10,400' Size='300,100'/>"
                                "<Image name='Button' Location='600,500' Size='40,20'/>"
                                "</Page>";

struct Stage {
    Stage()
    {
        host.uiManager = &UIManager::Instance();
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
        UIObjectList tops;
        loader.LoadFromBuffer(kMarkup, tops, false);
        screen = static_cast<UIPage*>(tops.front());
        UIManager::Instance().SetRootPage(screen);
    }
    ~Stage()
    {
        engine->StopAllWinks();
        engine->StopFlash(Find("Button"));
        UIManager::Instance().SetRootPage(nullptr);
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        OfflineTraining::Destroy();
    }

    // Builds the lines into a new tree and starts it. "$thaw" events do nothing without a player.
    void Build(const std::vector<std::string>& lines)
    {
        engine->Reset();
        for (const std::string& line : lines)
            parser.ExecuteLine(line);
        engine->Start("none");
    }
    // Three pages winked on as the text and show actions do, and a button flashing as "$flash" does.
    void Highlight()
    {
        engine->WinkOnWidget(Find("Hint"), 0.65f, false);
        engine->WinkOnWidget(Find("Map"), 2.5f, true);
        engine->WinkOnWidget(Find("Chat"), 2.5f, true);
        engine->FlashWidget(Find("Button"), -1.0f, 0.5f, 16, true);
    }
    UIWidget* Find(const char* path) const
    {
        return static_cast<UIWidget*>(screen->GetObjectFromPath(path, UITypeWidget));
    }

    bench_support::QuietLog sink;
    CommandParser parser;
    testkit::FakeMissionScriptHost host;
    MissionScript* engine = nullptr;
    UILoader loader;
    UIPage* screen = nullptr;
};

// 10 events, a wait of a very long time and its sync, and the rest of 500 after it: after 11 frames the
// sync holds with the 10 events since the start pending.
std::vector<std::string> HeldScript()
{
    std::vector<std::string> lines{"$begin held"};
    for (int i = 0; i < 10; ++i)
        lines.push_back("$thaw");
    lines.push_back("$wait 1000000000");
    while (static_cast<int>(lines.size()) < kEvents)
        lines.push_back("$thaw");
    return lines;
}

void BM_MissionUpdateHeldAtSync(benchmark::State& state)
{
    Stage stage;
    stage.Build(HeldScript());
    for (int frame = 0; frame < 11; ++frame)
        stage.engine->Update(0.0f);
    stage.Highlight();
    if (stage.engine->pendingEvents.size() != 10 || !stage.engine->IsRunning() ||
        stage.engine->winks.size() != 3 || stage.engine->flashingWidgets.size() != 1)
        state.SkipWithError("the script is not held at its sync with 10 pending, 3 winks and a flash");
    for (auto _ : state)
        stage.engine->Update(0.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissionUpdateHeldAtSync);

// The reference: the one virtual call of that frame, the sync's Update, through the base.
void BM_BareHeldSyncUpdate(benchmark::State& state)
{
    Stage stage;
    stage.Build(HeldScript());
    for (int frame = 0; frame < 11; ++frame)
        stage.engine->Update(0.0f);
    ScriptEvent* sync = stage.engine->currentEvent;
    for (auto _ : state)
        benchmark::DoNotOptimize(sync->Update());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareHeldSyncUpdate);

std::vector<std::string> WalkScript()
{
    std::vector<std::string> lines{"$begin walk"};
    while (static_cast<int>(lines.size()) <= kEvents)
        lines.push_back("$thaw");
    return lines;
}

// One event finishes every frame; the script is built again (untimed) when it has run out.
void BM_MissionUpdateWalking(benchmark::State& state)
{
    Stage stage;
    const std::vector<std::string> lines = WalkScript();
    stage.Build(lines);
    stage.Highlight();
    for (auto _ : state) {
        if (!stage.engine->IsRunning()) {
            state.PauseTiming();
            stage.Build(lines);
            state.ResumeTiming();
        }
        stage.engine->Update(0.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MissionUpdateWalking);

// The reference: the virtual calls of a walk step on the same 500 events (Update, Finish, Begin,
// KeepUntilSync and the cursor's NextChild), without the engine around them.
void BM_BareWalkCalls(benchmark::State& state)
{
    Stage stage;
    stage.Build(WalkScript());
    const std::vector<ScriptEvent*> events = stage.engine->rootEvent->GetChildren();
    size_t at = 0;
    for (auto _ : state) {
        ScriptEvent* event = events[at];
        benchmark::DoNotOptimize(event->Update());
        event->Finish();
        benchmark::DoNotOptimize(event->NextChild());
        event->Begin();
        benchmark::DoNotOptimize(event->KeepUntilSync());
        at = at + 1 < events.size() ? at + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWalkCalls);

} // namespace
