// The UI controller's frame (clock, input routing, network, key maps, game, page windows, world view, UI and
// fade) over the recording fakes of the parts still to come, on the front end and in game, beside the UI
// library drawing the same open pages alone. The budget is 0.2 ms a frame.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "ui/core/UIManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/ScreenCanvas.h"
#include "vlclient/shell/VorlaneUI.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

class QuietHost final : public EngineHost {
public:
    void Error(const char* text, const char* file, int line) override
    {
        std::fprintf(stderr, "engine error: %s (%s:%d)\n", text, file, line);
    }
};

// An engine, a fake clock and the controller over the fakes, in a scratch folder that takes the logs.
class ControllerRig {
public:
    ControllerRig() : m_previousDirectory(std::filesystem::current_path())
    {
        m_directory = std::filesystem::temp_directory_path() / "vl_bench_vorlaneui";
        std::filesystem::create_directories(m_directory);
        std::filesystem::current_path(m_directory);
        FileLogDevice::SetFolder(m_directory.string());
        SetEngineHost(&m_host);
        static constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        EngineInitParams params;
        params.host = &m_host;
        params.arenaSize = 4 << 20;
        params.poolCapacities = &kNoPools;
        m_engine = std::make_unique<Engine3d>(params);
        m_engine->SetScreenWidth(800.0f);
        m_engine->SetScreenHeight(600.0f);
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        UserOptions::SetInstanceServices({});
        KeyMapManager::SetInstanceServices({});
        ui = std::make_unique<VorlaneUI>(false, parts);
    }
    ~ControllerRig()
    {
        ui.reset();
        UserOptions::Destroy();
        KeyMapManager::Destroy();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
        LogDeviceManager::DestroyInstance();
        UIManager::Release();
        m_engine.reset();
        Engine3d::DestroySingletons();
        SetEngineHost(nullptr);
        FileLogDevice::SetFolder("");
        std::filesystem::current_path(m_previousDirectory);
        std::filesystem::remove_all(m_directory);
    }

    // One frame of 16 ms; the fakes' journal is emptied now and then so that it does not grow.
    void Frame()
    {
        clock.ticks += 16;
        ui->Update();
        if (parts.journal.size() > 4096)
            parts.journal.clear();
    }

    testkit::FakeTimerClock clock;
    testkit::FakeVorlaneUIParts parts;
    std::unique_ptr<VorlaneUI> ui;

private:
    std::filesystem::path m_previousDirectory;
    std::filesystem::path m_directory;
    QuietHost m_host;
    std::unique_ptr<Engine3d> m_engine;
};

// state.range(0): 0 the front end (the splash screen over the empty world), 1 in game (the HUD page, which
// runs the world view).
void BM_VorlaneUIUpdate(benchmark::State& state)
{
    ControllerRig rig;
    if (state.range(0) == 1)
        rig.ui->FindPopup("hud");
    for (auto _ : state)
        rig.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VorlaneUIUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: the UI library's own frame of the same root page onto a screen canvas of its own.
void BM_UIManagerRenderAlone(benchmark::State& state)
{
    ControllerRig rig;
    if (state.range(0) == 1)
        rig.ui->FindPopup("hud");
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
