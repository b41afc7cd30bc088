// The mission engine's frame with a script of 500 events: held at a sync with 10 events pending, and
// walking one event a frame; each beside a bare loop of the virtual calls the frame makes on its events.
// The host is a fake without objects, so no progress event is delivered.
#include "../tests/testkit/vlclient/FakeMissionScriptHost.h"

#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kEvents = 500;

struct Stage {
    Stage()
    {
        SetLogSink(&sink);
        MissionScript::SetHost(&host);
        engine = MissionScript::Instance();
    }
    ~Stage()
    {
        MissionScript::Destroy();
        MissionScript::SetHost(nullptr);
        OfflineTraining::Destroy();
        SetLogSink(nullptr);
    }

    // Builds the lines into a new tree and starts it. "$thaw" events do nothing without a player.
    void Build(const std::vector<std::string>& lines)
    {
        engine->Reset();
        for (const std::string& line : lines)
            parser.ExecuteLine(line);
        engine->Start("none");
    }

    DiscardingLogSink sink;
    CommandParser parser;
    testkit::FakeMissionScriptHost host;
    MissionScript* engine = nullptr;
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
    if (stage.engine->pendingEvents.size() != 10 || !stage.engine->IsRunning())
        state.SkipWithError("the script is not held at its sync with 10 pending");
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
