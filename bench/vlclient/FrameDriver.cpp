// The frame driver's cost per frame: a headless application's idle pass (event pump, cooperative-level test,
// the engine's frame with a cleared scene, present) on the offscreen GL device, beside the bare device
// clearing and presenting the same back buffer.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/RenderApp.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/window/EventPump.h"
#include "support/TemporaryWorkingFolder.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

class QuietHost final : public EngineHost {
public:
    void Error(const char* text, const char* file, int line) override
    {
        std::fprintf(stderr, "engine error: %s (%s:%d)\n", text, file, line);
    }
};

// The whole game frame reduced to its scene: the engine clears the back buffer to its clear colour.
class ClearingApplication final : public RenderApp {
public:
    bool OnStartup(int) override { return true; }
    void OnShutdown() override {}
    bool OnFrame() override
    {
        Engine3d::Get()->BeginScene();
        Engine3d::Get()->EndScene();
        return true;
    }
};

void BM_HeadlessAppFrame(benchmark::State& state)
{
    // The engine writes its performance log into the working folder when it ends.
    const bench_support::TemporaryWorkingFolder folder("vl_bench_frame");
    QuietHost host;
    SetEngineHost(&host);
    // A few of each pooled kind: the application makes its device's materials from the engine's pools.
    static constexpr MyMem::PoolCapacities kFewPooled = {64, 64, 64, 64, 64, 64, 64, 64, 64};
    EngineInitParams params;
    params.host = &host;
    params.arenaSize = 4 << 20;
    params.poolCapacities = &kFewPooled;
    auto engine = std::make_unique<Engine3d>(params);
    ClearingApplication application;
    engine->SetRenderApp(&application);
    {
        App app;
        app.SetHeadless(true);
        if (app.Create(false) != 0) {
            state.SkipWithError("no offscreen GL device");
        } else {
            platform::WindowEvent event;
            for (auto _ : state) {
                while (app.Events().Poll(event))
                    app.WndProc(event);
                benchmark::DoNotOptimize(app.Render3DEnvironment());
            }
        }
    }
    engine->SetRenderApp(nullptr);
    engine.reset();
    Engine3d::DestroySingletons();
    SetEngineHost(nullptr);
}
BENCHMARK(BM_HeadlessAppFrame)->Unit(benchmark::kMicrosecond);

// The reference: the same device kind and back buffer, cleared and presented with nothing around it.
void BM_BareDeviceClearAndPresent(benchmark::State& state)
{
    std::string error;
    auto context = platform::GlContext::CreateOffscreen(error);
    platform::PresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    params.backBufferFormat = platform::Format::X8R8G8B8;
    auto device = context ? platform::GlDevice::Create(std::move(context), params, error) : nullptr;
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF6574D5, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        benchmark::DoNotOptimize(device->Present());
    }
}
BENCHMARK(BM_BareDeviceClearAndPresent)->Unit(benchmark::kMicrosecond);

} // namespace
