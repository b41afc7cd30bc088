// The client run in this process as the program runs it: start-up, frames and shutdown, headless, on a
// copy of data/ in a temporary folder, against the loopback login server, world server and ping echo on
// 127.0.0.1, with the timer, the transport tick and the UI clock all on one injected time.
#pragma once

#include "game_engine/core/Engine3d.h"
#include "game_engine/render/EngineListCompiler.h"
#include "physics/PhysicsFactory_C.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FileSystem.h"
#include "platform/window/EventPump.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/net/LoopbackLoginServer.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/net/PingEcho.h"
#include "testkit/ui/UIMessages.h"
#include "testkit/vlclient/StubVorlaneGame.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIWidget.h"
#include "utils/DatabaseManager.h"
#include "utils/IniFile.h"
#include "utils/LogDeviceManager.h"
#include "utils/PackDirectory.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/CommandLine.h"
#include "vlclient/shell/ProgramBootServices.h"
#include "vlclient/shell/ProgramVorlaneUIParts.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/TrainingMapWriter.h"

#include <SDL2/SDL_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// What reached the game controller's seam; it outlives the run's controller.
struct GameSeamRecord {
    int zoningBegun = 0;
    // "map zone" of every map the client was told to load.
    std::vector<std::string> maps;
};

// The client has no game controller of its own yet: this one only writes down zoning and map loads.
class RecordingGameSeam final : public StubVorlaneGame {
public:
    explicit RecordingGameSeam(GameSeamRecord& record) : m_record(record) {}
    void OnBeginZoning() override { ++m_record.zoningBegun; }
    void RequestLoadMap(const std::string& mapName, const std::string& zoneName, uint16_t, uint16_t, bool,
                        bool, uint32_t) override
    {
        m_record.maps.push_back(mapName + " " + zoneName);
    }

private:
    GameSeamRecord& m_record;
};

// The program's own parts with the recording game controller in the game's place.
class HeadlessClientParts final : public ProgramVorlaneUIParts {
public:
    explicit HeadlessClientParts(GameSeamRecord& record) : m_record(record) {}
    std::unique_ptr<VorlaneGame> CreateGame() override
    {
        return std::make_unique<RecordingGameSeam>(m_record);
    }

private:
    GameSeamRecord& m_record;
};

class HeadlessClient {
public:
    // The shipped data folder.
    static std::string DataDir() { return testkit::DataDir(); }

    // Copies data/'s shipped files (built packs and a run's machine.ini aside), packs its startup folder as
    // ./run does, and points the copy's client.ini at the loopback login server. The servers take in and send
    // datagrams of at most serverPacketBytes.
    explicit HeadlessClient(int serverPacketBytes = LoopbackServer::kDeployedPacketBytes)
        : login(serverPacketBytes), world(serverPacketBytes)
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(DataDir()))
            if (entry.is_regular_file() && entry.path().extension() != ".pak" &&
                entry.path().filename() != "machine.ini") // a run's own settings, made from the template
                fs::copy_file(entry.path(), dir.File(entry.path().filename().string()),
                              fs::copy_options::overwrite_existing);
        const std::string start = platform::CurrentDirectory();
        size_t files = 0;
        // Packed as ./run packs it: the engine's keyword lists compiled first (in a copy, so the source tree
        // gains no compiled lists), so that the pack carries their compiled forms.
        const std::string startup = dir.File("startup");
        fs::copy(DataDir() + "/startup", startup, fs::copy_options::recursive);
        std::vector<std::string> failedLists;
        CompileEngineLists(startup, &failedLists);
        if (failedLists.empty() && platform::ChangeDirectory(dir.Path())) {
            packed = PackDirectory("startup", startup, files);
            platform::ChangeDirectory(start);
        }
        // The machine's settings as a first start makes them, with frames drawn as fast as the test runs, a
        // still front end's too.
        fs::copy_file(dir.File("machine.ini.template"), dir.File("machine.ini"),
                      fs::copy_options::overwrite_existing);
        IniFile(dir.File("machine.ini")).WriteString("video", "max_frame_rate", "1000");
        IniFile(dir.File("machine.ini")).WriteString("video", "idle_frame_rate", "0");
        IniFile client(dir.File("client.ini"));
        client.DeleteSection("network");
        client.WriteString("network", "login0", "127.0.0.1:" + std::to_string(login.Port()));

        net.Add([this] { login.Pump(); }, [this] { return login.Socket(); });
        net.Add([this] { world.Pump(); }, [this] { return world.Socket(); });
        net.Add([this] { echo.Pump(); }, [this] { return echo.Socket(); });
        login.behaviour.worldPort = world.Port();
        // Ahead of any time the UI may have read from the system before the first frame.
        clock.ticks = static_cast<int64_t>(platform::TickCountMs()) + 1000;
    }

    // Writes a file of the copy's startup folder anew and packs the folder again as ./run packs it; false
    // when either fails.
    bool RewriteStartupFile(const std::string& name, const std::string& text)
    {
        {
            std::ofstream file(dir.File("startup/" + name), std::ios::binary | std::ios::trunc);
            file << text;
            if (!file)
                return false;
        }
        const std::string start = platform::CurrentDirectory();
        size_t files = 0;
        if (!platform::ChangeDirectory(dir.Path()))
            return false;
        packed = PackDirectory("startup", dir.File("startup"), files);
        platform::ChangeDirectory(start);
        return packed;
    }

    // Writes the training map into the copy's "training" folder and packs it as ./run does; false when
    // either fails. The extra writer, when given, adds its files to the folder before it is packed.
    bool WriteTrainingMap(const std::function<bool(const std::string& folder)>& extra = {})
    {
        const std::string folder = dir.File("training");
        std::string error;
        bool written = false;
        if (platform::MakeDirectory(folder)) {
            Engine3d engine{EngineInitParams{}};
            engine.InitResources();
            written = TrainingMapWriter::Write(engine, folder, error);
        }
        Engine3d::DestroySingletons();
        if (written && extra)
            written = extra(folder);
        const std::string start = platform::CurrentDirectory();
        size_t files = 0;
        bool packedMap = false;
        if (written && platform::ChangeDirectory(dir.Path())) {
            packedMap = PackDirectory("training", folder, files);
            platform::ChangeDirectory(start);
        }
        return packedMap && files > 0;
    }

    // Runs the program with the token in VORLANE_LOGIN_TOKEN and the command line, taken in as the entry
    // takes them. After each frame's UI update the servers and the echo are pumped, every clock moves on by
    // frameMs, and everyFrame runs; the run ends when it answers true or after maxFrames frames. The
    // program's exit code.
    int Run(const std::string& token, const std::function<bool()>& everyFrame, int maxFrames = 600,
            uint32_t frameMs = 16)
    {
        // OpenAL reads its settings once per process: keep a wave-file output an audio test has chosen.
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VORLANE_LOGIN_TOKEN", token.c_str(), 1);
        // The program starts in a fresh process: no options an earlier run's command line set.
        ClientOptions::Global() = ClientOptions();
        CommandLine::TakeLoginTokenFromEnvironment(ClientOptions::Global());

        const std::string start = platform::CurrentDirectory();
        const std::string logFolder = FileLogDevice::GetFolder();
        FileLogDevice::SetFolder(dir.File("logs"));
        // The program starts in a fresh process: no string table, file database, log devices or user options
        // (which open the sound provider when made) of an earlier test.
        LogDeviceManager::DestroyInstance();
        UserOptions::Destroy();
        VorlaneStringMap::Destroy();
        DatabaseManager::Destroy();
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        platform::ChangeDirectory(dir.Path());

        std::unique_ptr<ProgramBootServices> boot =
            realGame ? std::make_unique<ProgramBootServices>()
                     : std::make_unique<ProgramBootServices>(std::make_unique<HeadlessClientParts>(game));
        ProgramBootServices& services = *boot;
        services.SetHeadless(headless);
        services.SetDrawsNothing(drawsNothing);
        services.SetSoundLibrary(soundLibrary);
        frames = 0;
        bool ended = false;
        services.onFrame = [&] {
            if (frames++ == 0) {
                UIManager::Instance().SetTimeSource([this] { return static_cast<uint32_t>(clock.ticks); });
                UIManager::Instance().ResetTimeBase();
            }
            net.Round(frameMs);
            clock.ticks += frameMs;
            if (!ended && (everyFrame() || frames >= maxFrames)) {
                ended = true;
                platform::PostQuit(0);
            }
        };
        const int code = ClientBoot(services).Run(commandLine);
        // The process's exit would close the log files (the test reads them next) and take the physics and
        // the engine's services with it; the physics goes first, as its zones hold the engine's.
        LogDeviceManager::DestroyInstance();
        PhysicsFactory_C::DestroyInstance();
        Engine3d::DestroySingletons();

        platform::ChangeDirectory(start);
        Timer::SetInstanceClock(nullptr);
        FileLogDevice::SetFolder(logFolder);
        ClientOptions::Global() = ClientOptions();
        return code;
    }

    // The player's view of the running program, for the frame callbacks: a widget by its path, the name of
    // the page in front, and a click (the mouse moved onto the widget's centre, pressed and released,
    // through the UI manager; false when there is no such widget).
    static UIWidget* Widget(const char* path)
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? static_cast<UIWidget*>(ui->FindObject(path, UITypeWidget)) : nullptr;
    }
    static std::string ActivePage()
    {
        std::string name;
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->GetActivePageName(name);
        return name;
    }
    static bool Click(const char* path)
    {
        UIWidget* widget = Widget(path);
        if (widget == nullptr)
            return false;
        const UIRect rect = widget->GetWorldRect();
        ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return true;
    }
    // A click at a point of the screen: the mouse moved there, pressed and released, through the UI manager.
    static void ClickAt(int32_t x, int32_t y)
    {
        UIMessage message;
        message.x = x;
        message.y = y;
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp}) {
            message.type = type;
            UIManager::Instance().ProcessMessage(message);
        }
    }
    // The mouse moved onto the widget's centre; false when there is no such widget.
    static bool MoveOnto(const char* path)
    {
        UIWidget* widget = Widget(path);
        if (widget == nullptr)
            return false;
        const UIRect rect = widget->GetWorldRect();
        UIMessage message;
        message.type = UIMessageMouseMove;
        message.x = (rect.left + rect.right) / 2;
        message.y = (rect.top + rect.bottom) / 2;
        UIManager::Instance().ProcessMessage(message);
        return true;
    }
    // Clicks the box, then types the text one character at a time.
    static bool Type(const char* path, std::string_view text)
    {
        if (!Click(path))
            return false;
        TypeCharacters(text);
        return true;
    }
    // A key pressed and released (a character code, or 0x1000 plus the virtual-key code).
    static void PressKey(uint16_t key) { PressAndRelease(key); }

    // The player's hand on the devices: a key of the keyboard goes down or up, and the mouse moves by a
    // relative motion, each as an event in SDL's queue that the program's event pump takes next, as a
    // window's would come. False when the queue refused it.
    static bool HoldKey(SDL_Scancode key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        return SDL_PushEvent(&event) == 1;
    }
    // A key of the keyboard pressed now and released by the next ReleaseTappedKey, which a frame callback
    // calls first thing every frame: down for exactly one frame.
    void TapKey(SDL_Scancode key)
    {
        HoldKey(key, true);
        tappedKey = key;
    }
    void ReleaseTappedKey()
    {
        if (tappedKey != SDL_SCANCODE_UNKNOWN)
            HoldKey(tappedKey, false);
        tappedKey = SDL_SCANCODE_UNKNOWN;
    }
    static bool MoveMouse(int32_t dx, int32_t dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        return SDL_PushEvent(&event) == 1;
    }

    // The relative path of the first file the run left in the copy (logs and recordings included) that
    // holds the bytes, or "" when none does.
    std::string FileHolding(const std::string& bytes) const
    {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path())) {
            if (!entry.is_regular_file())
                continue;
            std::string contents(static_cast<size_t>(entry.file_size()), '\0');
            std::ifstream in(entry.path(), std::ios::binary);
            in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
            if (contents.find(bytes) != std::string::npos)
                return fs::relative(entry.path(), dir.Path()).string();
        }
        return "";
    }

    // A log file the run wrote, "" when there is none.
    std::string Log(const std::string& name) const
    {
        std::ifstream in(dir.File("logs/" + name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TempDir dir;
    bool packed = false;
    // First: the servers' transports read the tick it installs.
    LoopbackNet net;
    LoopbackLoginServer login;
    LoopbackWorldServer world;
    PingEcho echo;
    FakeTimerClock clock;
    GameSeamRecord game;
    // The program's own game controller in place of the recording one.
    bool realGame = false;
    // False: the program opens its window and draws (under SDL's offscreen video driver in tests).
    bool headless = true;
    // True: the headless run draws nothing and opens no GL, as the program's "-headless" does; the tests
    // that read back what a headless run draws leave it off.
    bool drawsNothing = false;
    std::string commandLine = "-headless";
    // The sound library the program plays through in place of the machine's, when set.
    platform::SoundLibrary* soundLibrary = nullptr;
    int frames = 0;
    // The key TapKey pressed, until it is released.
    SDL_Scancode tappedKey = SDL_SCANCODE_UNKNOWN;
};

} // namespace testkit
