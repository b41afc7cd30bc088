// The program's start-up and shutdown steps over the real owners.
#pragma once

#include "platform/sys/MessageBox.h"
#include "vlclient/frontend/AudioOptionsAdapter.h"
#include "vlclient/shell/BootServices.h"
#include "vlclient/shell/EngineOptions.h"
#include "vlclient/shell/ProgramAppServicesHost.h"
#include "vlclient/shell/ProgramAudioHost.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AppOptionsDisplay;
class AppServices;
class CommandParser;
class Engine3d;
class OutputLog;
class ResourceDatabase;
class ScriptRunGuard;
class VorlaneUIParts;
namespace platform {
class SilentSoundLibrary;
class SoundLibrary;
class SystemInfo;
} // namespace platform

// Optional data the shipped folder lacks (the uber animations, the texture packs, the camera-shake
// animation) is named in the log once and start-up goes on without it.
class ProgramBootServices : public BootServices {
public:
    // The shipped settings file beside the machine's own: "machine.ini" starts as a copy of
    // "machine.ini.template".
    static constexpr const char* kTemplateSuffix = ".template";

    ProgramBootServices();
    // Runs with other parts for the UI controller (a test's game controller seam, for one).
    explicit ProgramBootServices(std::unique_ptr<VorlaneUIParts> uiParts);
    ~ProgramBootServices() override;

    // A run without a window or sound device, and without dialogs: nobody is there to answer them. Its
    // sounds play in time to nowhere (unless a sound library is set), and no sound output is opened or
    // described. Set before the run. Otherwise dialogs show wherever a display is named, even before the
    // window opens.
    void SetHeadless(bool headless);
    // A run nobody watches (the program's "-headless"): its graphics device holds every resource in memory
    // but draws nothing, and the run never opens GL, not even to describe the machine. A test that reads
    // back what a headless run draws leaves it off. Set before the run.
    void SetDrawsNothing(bool drawsNothing);
    // The sound library the program plays through; null (the default) is the machine's, or none in a
    // headless run. Set before the run.
    void SetSoundLibrary(platform::SoundLibrary* library) { m_soundLibrary = library; }
    // Called after every frame's UI update (tests watch the run from here).
    std::function<void()> onFrame;

    std::string RecordWorkingDirectory() override;
    bool CreatePlatformReport() override;
    bool RunSystemCheck() override;
    void ParseCommandLine(const std::string& line) override;
    void SetIniFiles(const std::string& machinePath, const std::string& clientPath) override;
    void MakeWritable(const std::string& path) override;
    void CreateOutputLog() override;
    void LoadIniFiles() override;
    const char* FindUberMesh() override;
    void SetMouseExclusive() override;
    void FillSinCosTables() override;
    void CreateCommandParserAndFileDatabase() override;
    void RestrictToFileDatabase() override;
    void RunPackLine(const std::string& line) override;
    void LiftRestriction() override;
    void CreateGameObjectDatabase() override;
    void CreateAppServices() override;
    void CreateEngine(const char* uberMeshName) override;
    void ApplyEngineFeatures() override;
    void SetClearColor(uint32_t colour) override;
    void CreateSpherePackSystem() override;
    void SetRenderApp() override;
    void ApplyDetailLevel(int32_t level) override;
    void StartAudio() override;
    void SetJoltCameraSource(const char* name) override;
    bool FileExists(const char* name) override;
    void LoadUberAnimations(const char* name) override;
    void SetTextureReleaseAllowed() override;
    void StartOfflineTraining() override;
    void SetHighTextureQuality(bool high) override;
    bool IsHighTextureQuality() override;
    void AddTexturePack(uint32_t bit, const char* name) override;
    bool RunApp() override;

    void DestroyApp() override;
    void DestroyUIController() override;
    void NotifyAppShutdown() override;
    void DestroySpherePackSystem() override;
    void DestroyEngine() override;
    void DeleteAppServices() override;
    void DestroyAudioAndFileDatabase() override;
    void DestroyCommandParser() override;
    void DeleteTimer() override;
    void DeleteOutputLog() override;
    void DestroyPlatformReport() override;

private:
    void PlugOptionServices();
    void InstallSystemInfo();
    // A line for the information log; kept until the log files open when they are not open yet.
    void Note(const char* source, const std::string& text);

    bool m_headless = false;
    bool m_drawsNothing = false;
    bool m_unwatchedRenderer = false; // the renderer's graphics system is the unwatched run's
    std::unique_ptr<platform::SystemInfo>
        m_systemInfo; // installed while the run is headless or draws nothing
    platform::DialogDisplay m_previousDialogs;
    platform::SoundLibrary* m_soundLibrary = nullptr;
    std::unique_ptr<platform::SilentSoundLibrary> m_silentLibrary; // a headless run's, made at its start
    AudioOptionsAdapter m_audioOptions;
    EngineOptions m_engineOptions;
    std::unique_ptr<AppOptionsDisplay> m_displayOptions;
    ProgramAppServicesHost m_appHost;
    ProgramAudioHost m_audioHost;
    std::unique_ptr<VorlaneUIParts> m_uiParts;
    std::unique_ptr<OutputLog> m_outputLog;
    std::unique_ptr<CommandParser> m_parser;
    std::unique_ptr<ScriptRunGuard> m_packGuard;
    std::unique_ptr<ResourceDatabase> m_gameObjects;
    std::unique_ptr<AppServices> m_appServices;
    std::unique_ptr<Engine3d> m_engine;
};
