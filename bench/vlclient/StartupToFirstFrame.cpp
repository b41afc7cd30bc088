// The client's start-up to its first frame, headless on a copy of the sample data: platform report, system
// check, settings, start-up pack, engine, audio, window and device, the UI controller with its pages, one
// frame, then shutdown; beside a bare offscreen GL context and device making and presenting one frame, a
// floor (it starts none of the client), labelled so in its output.
#include "game_engine/core/Engine3d.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/sys/FileSystem.h"
#include "platform/window/EventPump.h"
#include "testkit/SourceTree.h"
#include "utils/LogDeviceManager.h"
#include "utils/PackDirectory.h"
#include "utils/StartupDirectory.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/ProgramBootServices.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kDataDir = testkit::DataDir();

void BM_ClientStartupToFirstFrame(benchmark::State& state)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    char pattern[] = "/tmp/vl_bench_startup_XXXXXX";
    const char* dir = mkdtemp(pattern);
    const std::string start = platform::CurrentDirectory();
    size_t files = 0;
    if (dir == nullptr || !platform::ChangeDirectory(dir) ||
        !PackDirectory("startup", kDataDir + "/startup", files)) {
        state.SkipWithError("cannot prepare the data directory");
        return;
    }
    for (const char* file : {"machine.ini.template", "client.ini", "DeviceIssues.lst"})
        platform::CopyFile(kDataDir + "/" + file, file);
    // The client records the folder it starts in; the next benchmark's files go where they went before.
    const std::string startup = StartupDirectory::Get();
    for (auto _ : state) {
        ProgramBootServices services;
        services.SetHeadless(true);
        services.onFrame = [] { platform::PostQuit(0); };
        if (ClientBoot(services).Run("") != 0)
            state.SkipWithError("the client did not start");
        // The client's log services outlive its run (the process ends after it); the next run makes its own.
        LogDeviceManager::DestroyInstance();
    }
    platform::ChangeDirectory(start);
    StartupDirectory::Set(startup);
    for (const char* file : {"startup.pak", "machine.ini", "machine.ini.template", "client.ini",
                             "DeviceIssues.lst", "platformstats.txt", "ui.log", "vl_performance_data.txt"})
        platform::RemoveFile(std::string(dir) + "/" + file);
    rmdir(dir);
}
BENCHMARK(BM_ClientStartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: an offscreen GL context and a device on it, one cleared frame presented.
void BM_BareGlContextToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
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
        device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        benchmark::DoNotOptimize(device->Present());
    }
    state.SetLabel("floor: a GL context and device only, none of the client's start-up");
}
BENCHMARK(BM_BareGlContextToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
