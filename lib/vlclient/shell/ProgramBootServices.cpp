// The program's start-up and shutdown steps over the real owners.
#include "vlclient/shell/ProgramBootServices.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/EffectTimeScale.h"
#include "game_objects/model/GameObjectManager.h"
#include "physics/PhysicsFactory_C.h"
#include "platform/audio/SilentSoundLibrary.h"
#include "platform/gfx/RecordingSystem.h"
#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/SystemInfo.h"
#include "platform/sys/TerminationSignal.h"
#include "platform/window/EventPump.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/HeldLogSink.h"
#include "utils/LogSink.h"
#include "utils/OutputLog.h"
#include "utils/PlatformStats.h"
#include "utils/ResourceDatabase.h"
#include "utils/ScriptRunGuard.h"
#include "utils/SinCosTables.h"
#include "utils/StartupDirectory.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/hud/NamePlateOptions.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/App.h"
#include "vlclient/shell/AppOptionsDisplay.h"
#include "vlclient/shell/AppServices.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/CommandLine.h"
#include "vlclient/shell/DirectInputJoystick.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/ProgramVorlaneUIParts.h"
#include "vlclient/shell/Renderer.h"
#include "vlclient/shell/SystemCheck.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/social/FriendsList.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kCategory = "ProgramBootServices";

ClientOptions& Options()
{
    return ClientOptions::Global();
}

// The effect system's time scale, by which flying objects scale their frames too.
class EngineEffectTimeScale final : public EffectTimeScale {
public:
    float GetEffectTimeScale() const override
    {
        Engine3d* engine = Engine3d::Get();
        return engine ? engine->GetEffectTimeScale() : 1.0f;
    }
};

EngineEffectTimeScale g_effectTimeScale;

// What start-up logs before the log files open with the UI controller: kept, and written into them then.
HeldLogSink g_startupLog;

} // namespace

ProgramBootServices::ProgramBootServices() : ProgramBootServices(std::make_unique<ProgramVorlaneUIParts>())
{
}

ProgramBootServices::ProgramBootServices(std::unique_ptr<VorlaneUIParts> uiParts)
    : m_previousDialogs(platform::SetDialogDisplay(platform::DialogDisplay::AnyDisplay)),
      m_uiParts(std::move(uiParts))
{
    g_startupLog.Hold();
    m_appHost.createUIController = [this] {
        PlugOptionServices();
        // The key maps follow the stack of maps of the soldier in control, through the game's objects.
        KeyMapManager::SetInstanceServices({m_uiParts->GetObjectServices(), nullptr});
        VorlaneUI::SetInstanceParts(m_uiParts.get());
        VorlaneUI::Instance(true);
        // The frame driver draws a still front end seldom.
        App::Instance()->SetFrameContent(VorlaneUI::Get());
        g_startupLog.Release();
    };
    m_appHost.note = [this](const char* source, const std::string& text) { Note(source, text); };
    m_appHost.updateUIController = [this] {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->Update();
        if (onFrame)
            onFrame();
        // SIGTERM and SIGINT end the run as closing the window does.
        if (platform::TerminationRequested() && !platform::IsQuitPosted())
            platform::PostQuit(0);
    };
}

// The option store's services are this run's owners (display, music, joysticks, system check): the store made
// over them goes with them, and the next run makes its own over its own. The process-wide services the run
// made go with it last, so that the next run of the process starts from nothing: the game's physics, then
// the engine's factories and memory (the physics' zones hold the engine's objects).
ProgramBootServices::~ProgramBootServices()
{
    m_drawsNothing = m_headless = false;
    InstallSystemInfo();
    // A start that ended before the log files opened still says its errors, on standard error.
    g_startupLog.Flush();
    platform::SetDialogDisplay(m_previousDialogs);
    if (Options().Engine() == &m_engineOptions)
        Options().SetEngine(nullptr);
    KeyMapManager::SetInstanceServices({});
    if (m_displayOptions) {
        UserOptions::Destroy();
        UserOptions::SetInstanceServices(UserOptionsServices{});
        Options().SetAudio(nullptr);
    }
    // The sound service's host and sound library are this run's: a sound service made after the run (the
    // next run's, or an option store's) is made over its own and never over what went with this one.
    Audio::Destroy();
    Audio::SetHost(nullptr);
    Audio::SetLibrary(nullptr);
    PhysicsFactory_C::DestroyInstance();
    Engine3d::DestroySingletons();
}

void ProgramBootServices::SetHeadless(bool headless)
{
    m_headless = headless;
    platform::SetDialogDisplay(headless ? platform::DialogDisplay::None
                                        : platform::DialogDisplay::AnyDisplay);
    InstallSystemInfo();
}

void ProgramBootServices::SetDrawsNothing(bool drawsNothing)
{
    m_drawsNothing = drawsNothing;
    InstallSystemInfo();
}

// The machine as this run describes it: a run that draws nothing names the device it draws with and never
// opens GL, and a headless run names no sound output and never opens one. Any other run describes the
// machine through the process's own provider.
void ProgramBootServices::InstallSystemInfo()
{
    if (m_systemInfo != nullptr) {
        platform::SetSystemInfo(nullptr);
        m_systemInfo.reset();
    }
    // The renderer's graphics system is this run's only while it draws nothing: any other is the caller's.
    if (m_unwatchedRenderer) {
        Renderer::SetSystemFactory(nullptr);
        m_unwatchedRenderer = false;
    }
    if (!m_drawsNothing && !m_headless)
        return;
    platform::GraphicsSystemFactory graphics; // none: GL's
    if (m_drawsNothing) {
        graphics = [] {
            return std::unique_ptr<platform::GraphicsSystem>(platform::RecordingSystem::ForUnwatchedRun());
        };
        Renderer::SetSystemFactory(graphics);
        m_unwatchedRenderer = true;
    }
    m_systemInfo = platform::MakeLinuxSystemInfo(graphics, !m_headless);
    platform::SetSystemInfo(m_systemInfo.get());
}

// The option store reaches the owners that exist once the window, the input devices and sound are up.
void ProgramBootServices::PlugOptionServices()
{
    m_displayOptions = std::make_unique<AppOptionsDisplay>(*App::Instance(), [] {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ResizeRootPage();
    });
    UserOptionsServices services;
    services.audio = &m_audioOptions;
    // The music follows the zones of the built-in zone table.
    MusicManager::SetZoneTable(&ZoneTable::Instance());
    services.music = MusicManager::IsAvailable() ? MusicManager::Instance() : nullptr;
    services.joysticks = DirectInputJoystick::Instance();
    services.display = m_displayOptions.get();
    services.systemCheck = SystemCheck::Instance();
    static NamePlateOptions namePlates;
    services.namePlates = &namePlates;
    UserOptions::SetInstanceServices(services);
    Options().SetAudio(&m_audioOptions);
}

std::string ProgramBootServices::RecordWorkingDirectory()
{
    StartupDirectory::Record();
    return StartupDirectory::Get();
}

bool ProgramBootServices::CreatePlatformReport()
{
    if (PlatformStats::Instance()->HasDisplay())
        return true;
    ShowPlatformError(PlatformStats::kErrorNoDisplay, 1);
    return false;
}

bool ProgramBootServices::RunSystemCheck()
{
    return SystemCheck::Instance()->Check();
}

void ProgramBootServices::ParseCommandLine(const std::string& line)
{
    CommandLine::Parse(line, Options());
}

void ProgramBootServices::SetIniFiles(const std::string& machinePath, const std::string& clientPath)
{
    Options().SetIniFiles(machinePath, clientPath);
}

// The machine's settings start as a copy of the shipped template, so the shipped file itself is never
// rewritten by a run.
void ProgramBootServices::MakeWritable(const std::string& path)
{
    const std::string shipped = path + kTemplateSuffix;
    if (!platform::IsRegularFile(path) && platform::IsRegularFile(shipped) &&
        !platform::CopyFile(shipped, path))
        LogWrite(LOG_ERROR, kCategory, "MakeWritable", "Could not copy %s to %s", shipped.c_str(),
                 path.c_str());
    platform::SetReadOnly(path, false);
}

void ProgramBootServices::CreateOutputLog()
{
    m_outputLog = std::make_unique<OutputLog>();
    SetOutputLog(m_outputLog.get());
    m_outputLog->Flush();
}

void ProgramBootServices::LoadIniFiles()
{
    Options().Load();
    Options().LoadLoginServers();
    // A settings file the client cannot read, or one that names no login server, is said once: the login
    // page then tries the default server.
    const std::string& client = Options().ClientIni().GetPath();
    errno = 0;
    std::ifstream file(client);
    if (!file)
        LogWrite(LOG_ERROR, kCategory, "LoadIniFiles", "%s could not be read (%s): the login server is %s:%d",
                 client.c_str(), errno != 0 ? std::strerror(errno) : "unknown error",
                 ClientOptions::kDefaultLoginHost, ClientOptions::kDefaultLoginPort);
    else if (Options().ClientIni().ReadString("network", "login0", "").empty())
        LogWrite(LOG_ERROR, kCategory, "LoadIniFiles",
                 "%s names no login server (section [network], login0=host:port): the login server is %s:%d",
                 client.c_str(), ClientOptions::kDefaultLoginHost, ClientOptions::kDefaultLoginPort);
}

const char* ProgramBootServices::FindUberMesh()
{
    return Options().DetectUberFile();
}

// Without a window there is nothing to own the mouse exclusively: a headless run shares it.
void ProgramBootServices::SetMouseExclusive()
{
    if (!m_headless)
        Options().clientFlags |= kClientMouseExclusive;
}

void ProgramBootServices::FillSinCosTables()
{
    BuildSinCosTables();
}

void ProgramBootServices::CreateCommandParserAndFileDatabase()
{
    m_parser = std::make_unique<CommandParser>();
    DatabaseManager::Instance();
}

// Only the file database's commands and the parser's own run; the disk stays closed, so
// "build_config.ini" comes from a pack.
void ProgramBootServices::RestrictToFileDatabase()
{
    m_packGuard =
        std::make_unique<ScriptRunGuard>(nullptr, m_parser.get(), DatabaseManager::Instance(), nullptr);
}

void ProgramBootServices::RunPackLine(const std::string& line)
{
    m_parser->ExecuteLine(line);
}

void ProgramBootServices::LiftRestriction()
{
    m_packGuard.reset();
}

void ProgramBootServices::CreateGameObjectDatabase()
{
    m_gameObjects = std::make_unique<ResourceDatabase>(InternedName("game_objects"));
    // The one process-wide set of class definitions: the object manager reads this one rather than making
    // its own, which the database's commands would never reach.
    GameObjectManager::SetDefinitionDatabase(m_gameObjects.get());
}

void ProgramBootServices::CreateAppServices()
{
    m_appServices = std::make_unique<AppServices>(m_appHost, Options());
}

void ProgramBootServices::CreateEngine(const char* uberMeshName)
{
    EngineInitParams params;
    params.host = m_appServices.get();
    params.uberMeshName = uberMeshName;
    m_engine = std::make_unique<Engine3d>(params);
    EffectTimeScale::Set(&g_effectTimeScale);
    Options().SetEngine(&m_engineOptions);
}

void ProgramBootServices::ApplyEngineFeatures()
{
    Options().ApplyEngineFeatures(Options().featureFlags);
}

void ProgramBootServices::SetClearColor(uint32_t colour)
{
    m_engine->SetClearColor(colour);
}

void ProgramBootServices::CreateSpherePackSystem()
{
    m_engine->CreateSpherePackSystem();
}

void ProgramBootServices::SetRenderApp()
{
    m_engine->SetRenderApp(m_appServices.get());
}

void ProgramBootServices::ApplyDetailLevel(int32_t level)
{
    SystemCheck::Instance()->SetOptions(&Options());
    SystemCheck::Instance()->ApplyDetailLevel(level);
    // The detail and the gamma the settings hold reach the engine, as after the options window commits.
    Options().ApplyToEngine();
    m_engineOptions.SetGammaBrightness(Options().gammaBrightness);
    m_engineOptions.SetGammaContrast(Options().gammaContrast);
}

void ProgramBootServices::StartAudio()
{
    Audio::SetHost(&m_audioHost);
    // A headless run opens no sound output: its sounds are played to nowhere, in time.
    if (m_soundLibrary == nullptr && m_headless) {
        if (m_silentLibrary == nullptr)
            m_silentLibrary = std::make_unique<platform::SilentSoundLibrary>();
        Audio::SetLibrary(m_silentLibrary.get());
    } else {
        Audio::SetLibrary(m_soundLibrary);
    }
    Audio::Instance();
    m_engine->SetAudioServices(m_appServices.get());
}

void ProgramBootServices::Note(const char* source, const std::string& text)
{
    LogWrite(LOG_INFO, kCategory, source, "%s", text.c_str());
}

// The engine keeps the source only when the animation exists and has tracks: without it nothing shakes the
// camera.
void ProgramBootServices::SetJoltCameraSource(const char* name)
{
    if (!m_engine->SetJoltCameraSource(InternedName(name)))
        Note("SetJoltCameraSource", std::string("The camera-shake animation \"") + name +
                                        "\" is not in the data: the camera does not shake");
}

// Start-up asks only about optional files: a missing one is named once and start-up goes on without it.
bool ProgramBootServices::FileExists(const char* name)
{
    if (platform::IsRegularFile(StartupDirectory::PathOf(name)))
        return true;
    Note("FileExists",
         std::string("\"") + name + "\" is not in the data folder: start-up goes on without it");
    return false;
}

// Read through a memory-mapped file when the system check found little memory.
void ProgramBootServices::LoadUberAnimations(const char* name)
{
    const bool mapped = (Options().diagnosticFlags & kDiagnosticMemoryMappedFiles) != 0;
    m_engine->LoadUberAnimations(InternedName(name), mapped);
}

void ProgramBootServices::SetTextureReleaseAllowed()
{
    m_engine->SetTextureReleaseAllowed(SystemCheck::Instance()->IsTextureReleaseAllowed());
}

void ProgramBootServices::StartOfflineTraining()
{
    OfflineTraining* training = OfflineTraining::Create();
    training->enabled = true;
    training->RunTrainingList();
}

void ProgramBootServices::SetHighTextureQuality(bool high)
{
    m_engine->SetHighTextureQuality(high ? 1 : 0);
}

// "high" is level 2 of the settings.
bool ProgramBootServices::IsHighTextureQuality()
{
    return Options().textureQuality == 2;
}

// A pack that does not open leaves its textures to the file database.
void ProgramBootServices::AddTexturePack(uint32_t bit, const char* name)
{
    if (!m_engine->AddTexturePack(static_cast<int32_t>(bit), name))
        Note("AddTexturePack", std::string("The texture pack \"") + name +
                                   "\" is not in the data folder: its textures come from the file database");
}

bool ProgramBootServices::RunApp()
{
    App* app = App::Instance();
    app->SetHeadless(m_headless);
    app->SetInputDevices(&InputDevices::Instance());
    InstallPacketPlayerHooks();
    return app->Run(false) != 0;
}

// The run's input ends with the app that took it: the next run starts without the focus or a held key.
void ProgramBootServices::DestroyApp()
{
    App::Destroy();
    EndInput();
}

// A running mission script ends while the objects, pages and console it holds on to are still there, and its
// engine goes first; the zone data shows on the controller's HUD over its game's objects and goes next; the
// offline training state outlives the pages that read it and saves the player's progress as it goes. The
// friends list shows in the controller's pages and goes with them. The HUD's panes close as the controller
// goes, and an open equipment pane's closing stops the mission script through the game, which makes an engine
// anew: that one goes too, or the next run in this process would find it holding this run's host and console.
void ProgramBootServices::DestroyUIController()
{
    if (MissionScript* script = MissionScript::Get())
        script->Reset();
    MissionScript::Destroy();
    ClientZoneDataManager::Destroy();
    ClientZoneDataManager::SetObjectManager(nullptr);
    VorlaneUI::Destroy();
    MissionScript::Destroy();
    FriendsList::Destroy();
    OfflineTraining::Destroy();
}

void ProgramBootServices::NotifyAppShutdown()
{
    if (m_engine)
        m_engine->NotifyAppShutdown();
}

void ProgramBootServices::DestroySpherePackSystem()
{
    if (m_engine)
        m_engine->DestroySpherePackSystem();
}

void ProgramBootServices::DestroyEngine()
{
    if (EffectTimeScale::Get() == &g_effectTimeScale)
        EffectTimeScale::Set(nullptr);
    if (Options().Engine() == &m_engineOptions)
        Options().SetEngine(nullptr);
    m_engine.reset();
}

void ProgramBootServices::DeleteAppServices()
{
    m_appServices.reset();
}

// The music manager plays through the sound service and goes first.
void ProgramBootServices::DestroyAudioAndFileDatabase()
{
    MusicManager::Destroy();
    MusicManager::SetZoneTable(nullptr);
    Audio::Destroy();
    GameObjectManager::SetDefinitionDatabase(nullptr);
    m_gameObjects.reset();
    DatabaseManager::Destroy();
}

void ProgramBootServices::DestroyCommandParser()
{
    m_parser.reset();
}

void ProgramBootServices::DeleteTimer()
{
    Timer::Destroy();
}

// The UI controller's teardown may have handed the log over to one of its own, which it keeps.
void ProgramBootServices::DeleteOutputLog()
{
    SetOutputLog(nullptr);
    m_outputLog.reset();
}

void ProgramBootServices::DestroyPlatformReport()
{
    SystemCheck::Destroy();
    PlatformStats::Destroy();
}

