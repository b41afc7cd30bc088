// The stage a UI controller bench runs on: an engine with a quiet host, a fake clock, and the shipped
// startup markup read from the source tree, with a scratch folder as the working folder; all undone after.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/SourceTree.h"
#include "ui/core/UIManager.h"
#include "utils/DatabaseManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/StandardLogDevices.h"
#include "utils/StartupDirectory.h"
#include "utils/Timer.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace bench_support {

// Declare it before the UI controller it carries, so that it is built first and goes last.
class ShippedUIStage {
public:
    explicit ShippedUIStage(const char* scratchName) : m_previousDirectory(std::filesystem::current_path())
    {
        m_directory = std::filesystem::temp_directory_path() / scratchName;
        std::filesystem::create_directories(m_directory);
        FileLogDevice::SetFolder(m_directory.string());
        SetEngineHost(&m_host);
        // The default pools: the markup's pictures take materials.
        EngineInitParams params;
        params.host = &m_host;
        params.arenaSize = 16 << 20;
        m_engine = std::make_unique<Engine3d>(params);
        m_engine->SetScreenWidth(800.0f);
        m_engine->SetScreenHeight(600.0f);
        // The file database indexes the folder it is in.
        const std::filesystem::path data = std::filesystem::path(testkit::SourceDir()) / "data" / "startup";
        std::filesystem::current_path(data);
        DatabaseManager::Instance()->AddPath(data.string());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        std::filesystem::current_path(m_directory);
        // Files the client keeps beside its start-up folder (window layouts) go to the scratch folder.
        m_previousStartup = StartupDirectory::Get();
        StartupDirectory::Set(m_directory.string());
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        UserOptions::SetInstanceServices({});
        KeyMapManager::SetInstanceServices({});
    }
    ~ShippedUIStage()
    {
        UserOptions::Destroy();
        KeyMapManager::Destroy();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
        LogDeviceManager::DestroyInstance();
        UIManager::Release();
        DatabaseManager::Destroy();
        m_engine.reset();
        Engine3d::DestroySingletons();
        SetEngineHost(nullptr);
        FileLogDevice::SetFolder("");
        StartupDirectory::Set(m_previousStartup);
        std::filesystem::current_path(m_previousDirectory);
        std::filesystem::remove_all(m_directory);
    }
    ShippedUIStage(const ShippedUIStage&) = delete;
    ShippedUIStage& operator=(const ShippedUIStage&) = delete;

    testkit::FakeTimerClock clock;

private:
    class QuietHost final : public EngineHost {
    public:
        void Error(const char* text, const char* file, int line) override
        {
            std::fprintf(stderr, "engine error: %s (%s:%d)\n", text, file, line);
        }
    };

    std::filesystem::path m_previousDirectory;
    std::filesystem::path m_directory;
    std::string m_previousStartup;
    QuietHost m_host;
    std::unique_ptr<Engine3d> m_engine;
};

} // namespace bench_support
