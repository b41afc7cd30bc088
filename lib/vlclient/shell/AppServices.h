// The application's services to the engine: its start-up, shutdown and per-frame callbacks, file and error
// services, effect sounds, and the console command "heap".
#pragma once

#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/core/RenderApp.h"
#include "utils/CommandHandler.h"

#include <cstdint>

class AppServicesHost;
class ClientOptions;

// Created by the program entry before the engine and deleted after it. Its own state is process-wide in
// spirit (one object), kept in the object.
class AppServices : public RenderApp, public EngineHost, public AudioServices, public CommandHandler {
public:
    static constexpr int kCommandHeap = 1;
    // Frames of ignored mouse buttons when the focus returns: that frame and three more.
    static constexpr int32_t kFocusRegainFrames = 4;

    AppServices(AppServicesHost& host, ClientOptions& options);
    ~AppServices() override;

    // RenderApp.
    bool OnStartup(int argument) override;
    void OnShutdown() override {}
    bool OnFrame() override;

    // EngineHost.
    void Error(const char* text, const char* file, int line) override;
    bool ReadFile(const char* name, std::vector<char>& data) override;
    bool FileExists(const char* name) override;
    bool GetFilePath(const char* name, std::string& path) override;
    bool GetPackEntryInfo(const char* name, std::string& packPath, uint32_t& unpackedSize,
                          uint32_t& storedSize) override;
    void Trace(const char* text);
    void TraceEnd();
    void LogText(const char* text);
    int32_t GetMemoryInUse();
    // Adds the current frame time to the running sum and returns it; every call adds.
    float GetElapsedTime();

    // AudioServices.
    void* PlaySound2D(const char* sound, int loops) override;
    // The volume goes from 0..127 to 0..1; a last value above 4000 is passed as 1000.
    uint32_t PlaySound3D(const char* sound, int loops, const Vector3d& position, const Vector3d& velocity,
                         float distance, int volume, int priority) override;

    // CommandHandler.
    void CommandCallback(int id, const std::vector<std::string>& args) override;

    uint32_t GetWorkingSetFrameCounter() const { return m_workingSetFrames; }
    int32_t GetFocusRegainCountdown() const { return m_focusCountdown; }

private:
    void WorkingSetHousekeeping();

    AppServicesHost& m_host;
    ClientOptions& m_options;
    float m_elapsedTime = 0.0f;
    int32_t m_focusCountdown = 0;
    uint32_t m_workingSetFrames = 0;
    float m_lastWorkingSet = 0.0f;
};
