// The program run in this process as a player meets it, for the targets whose input reaches the game through
// the world: headless, on a copy of data/ with the training map and the in-world classes, its player in the
// world by the way in a player takes. Online (the default) the player logs in with a token through a loopback
// login server and a loopback world server zones him onto the training map as its soldier; offline ("-off")
// he picks an empire and the first mission, whose lesson here only waits, and the map load makes his soldier.
// Inputs are handed to it in one of its frames; after each input's frames the world is brought back to what
// it held when the player entered (every object the input made is deleted, as the world server deletes one
// online and as the console's "ic_delete" does offline), and the player is brought back into the world when
// the input took him out, by the same way in (the program started again when the input ended it), so that no
// input leaves the next more to carry.
//
// The program owns its loop, so it runs on a thread of its own, and only while an input is handed to it: the
// two threads never run at once. Made once per process and kept: the thread stays parked in a frame at exit,
// and its folder goes with the scratch folders. The program changes the process's working directory to its
// folder: run libFuzzer with absolute paths.
#pragma once

#include "InWorldClasses.h"
#include "ScratchFolder.h"

#include "../tests/game_objects/support/ObjectCreateBytes.h"
#include "../tests/game_objects/support/TestObjectManager.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/EngineListCompiler.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/CharacterMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectLifecycleMessages.h"
#include "physics/PhysicsFactory_C.h"
#include "platform/net/IPv4Address.h"
#include "platform/sys/FileSystem.h"
#include "platform/window/EventPump.h"
#include "testkit/SourceTree.h"
#include "testkit/net/LoopbackLoginServer.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/net/PingEcho.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListbox.h"
#include "utils/ChunkReader.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FatalError.h"
#include "utils/FileBuffer.h"
#include "utils/IniFile.h"
#include "utils/LogDeviceManager.h"
#include "utils/PackDirectory.h"
#include "utils/ResourceDatabase.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "utils/TimerClock.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/CommandLine.h"
#include "vlclient/shell/ProgramBootServices.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/TrainingMapWriter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ProgramInWorld {
public:
    static constexpr uint16_t kPlayerGuid = kInWorldPlayerGuid;
    static constexpr const char* kPlayerClass = kInWorldPlayerClass;
    // Where he stands: the middle of the training map's grass.
    static constexpr Vector3d kPlayerPlace = TrainingMapWriter::kStart;
    // Every frame moves every clock on by this much.
    static constexpr uint32_t kFrameMs = 16;
    // Frames the way into the world may take before the program is started again.
    static constexpr int kMaxEntryFrames = 2000;

    // What a target adds to the data folder (a path in it) before the program starts; empty for nothing.
    using Preparation = std::function<bool(const std::string& folder)>;

    struct Setup {
        // The offline way in ("-off"), else the online one.
        bool offline = false;
        // The training map's files loose in the data folder rather than packed, and the file database reading
        // loose files of the data folder for everything no pack holds (as it does while a script runs), so
        // that a target may rewrite one between inputs.
        bool looseFiles = false;
        Preparation prepare;
        // The fatal errors the program is specified to end with on this target's input (their messages'
        // beginnings): the program ends as it would, and starts again as a player starts it. Any other fatal
        // error stops the run.
        std::vector<std::string> expectedFatalErrors;
    };

    ProgramInWorld() : ProgramInWorld(Setup{}) {}
    explicit ProgramInWorld(Setup setup) : m_setup(std::move(setup))
    {
        if (m_folder.Path().empty() || !PrepareFolder() ||
            (m_setup.prepare && !m_setup.prepare(m_folder.Path())) || !MakePlayerRecords())
            __builtin_trap(); // the rig itself must stand
        m_thread = std::thread([this] { RunProgram(); });
        m_thread.detach();
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_turn == Turn::Harness; });
        if (!m_inWorld)
            __builtin_trap(); // the program never reached the world
    }
    ProgramInWorld(const ProgramInWorld&) = delete;
    ProgramInWorld& operator=(const ProgramInWorld&) = delete;

    // Runs step in the program's frames (after the UI update, where the program's own frame callback runs),
    // with the count of frames it has run in, until it answers false; then lets frames more frames pass and
    // brings the world back. False when the program could not get back into the world: the input left it
    // where no world server brings a player back.
    bool Play(const std::function<bool(int frame)>& step, int frames)
    {
        std::unique_lock lock(m_mutex);
        m_play = step;
        m_playFrames = std::max(frames, 1);
        m_turn = Turn::Program;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_turn == Turn::Harness; });
        m_play = nullptr;
        return m_inWorld;
    }

    // Inside play: a line at the program's console, run as the console runs what is typed at it.
    static void RunConsoleLine(const std::string& line)
    {
        if (CommandParser* parser = CommandParser::Global())
            parser->ExecuteLine(line);
    }
    // Inside play: the world's message stream as the world client receives it from its connection, one
    // application payload of records {16-bit little-endian length, message}.
    static void ReceiveFromWorld(const uint8_t* payload, size_t size)
    {
        VorlaneUI* ui = VorlaneUI::Get();
        VlComm* comm = ui != nullptr ? ui->GetVlComm() : nullptr;
        if (comm != nullptr && size > 0 && size <= 0x7FFFFFFF)
            comm->OnReceive(payload, static_cast<int>(size));
    }
    static void ReceiveFromWorld(const std::vector<uint8_t>& payload)
    {
        ReceiveFromWorld(payload.data(), payload.size());
    }
    // The records of messages as one payload.
    static std::vector<uint8_t> Records(const std::vector<GameMessage*>& messages)
    {
        return testkit::LoopbackServer::Frame(messages);
    }

    // The data folder the program runs in.
    const std::string& Folder() const { return m_folder.Path(); }
    // With loose files: the files of the training map that its loads read lie loose in the data folder; the
    // rest of it is packed.
    static bool IsLooseMapFile(const std::string& name) { return IsLooseTrainingMapFile(name); }
    // The create records of the player and what he carries, as the world server sent them.
    const std::vector<uint8_t>& PlayerRecords() const { return m_playerRecords; }

private:
    enum class Turn { Program, Harness };
    enum class Stage { Entering, Playing };
    // The first offline mission's lesson.
    static constexpr const char* kFirstLesson = "training_moving.txt";
    // A second of frames between a player's clicks.
    static constexpr int kClickGapFrames = 1000 / kFrameMs;
    // Runs of the program one input may start before the rig gives up.
    static constexpr int kMaxRuns = 3;

    // The program's clock: moved by the frames, and by the program's own sleeps.
    class SteppedClock final : public TimerClock {
    public:
        int64_t ticks = 0;
        int64_t ReadTicks() override { return ticks; }
        int64_t TicksPerSecond() override { return 1000; }
        bool HasCycleCounter() override { return false; }
        uint64_t ReadCycles() override { return 0; }
        void Sleep(uint32_t milliseconds) override { ticks += milliseconds; }
        int64_t CalendarSeconds() override { return 1000000000 + ticks / 1000; }
    };

    // data/'s shipped files and its start-up pack as ./run packs them, the machine's settings of a first
    // start with frames as fast as the program draws them, the login server at the loopback one, and the
    // training map with the in-world classes, packed.
    bool PrepareFolder()
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const std::string folder = m_folder.Path();
        for (const fs::directory_entry& entry : fs::directory_iterator(testkit::DataDir(), error))
            if (entry.is_regular_file() && entry.path().extension() != ".pak" &&
                entry.path().filename() != "machine.ini")
                fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string(),
                              fs::copy_options::overwrite_existing, error);
        const std::string startup = folder + "/startup";
        fs::copy(testkit::DataDir() + "/startup", startup, fs::copy_options::recursive, error);
        // The first mission's lesson only waits (a day), so that the offline player stays in the world.
        if (m_setup.offline)
            std::ofstream(startup + "/" + kFirstLesson, std::ios::trunc)
                << "$begin welcome\n$wait 86400000\n$end\n";
        std::vector<std::string> failedLists;
        CompileEngineLists(startup, &failedLists);
        if (error || !failedLists.empty() || !Pack("startup"))
            return false;
        fs::copy_file(folder + "/machine.ini.template", folder + "/machine.ini",
                      fs::copy_options::overwrite_existing, error);
        IniFile(folder + "/machine.ini").WriteString("video", "max_frame_rate", "1000");
        IniFile(folder + "/machine.ini").WriteString("video", "idle_frame_rate", "0");
        IniFile client(folder + "/client.ini");
        client.DeleteSection("network");
        client.WriteString("network", "login0", "127.0.0.1:" + std::to_string(m_login.Port()));
        return !error && WriteTrainingMap();
    }

    bool Pack(const std::string& name)
    {
        const std::string start = platform::CurrentDirectory();
        size_t files = 0;
        bool packed = false;
        if (platform::ChangeDirectory(m_folder.Path())) {
            packed = PackDirectory(name, m_folder.File(name.c_str()), files);
            platform::ChangeDirectory(start);
        }
        return packed && files > 0;
    }

    bool WriteTrainingMap()
    {
        const std::string folder = m_folder.File("training");
        std::string error;
        bool written = false;
        if (platform::MakeDirectory(folder)) {
            Engine3d engine{EngineInitParams{}};
            engine.InitResources();
            written = TrainingMapWriter::Write(engine, folder, error) && WriteClasses(folder);
        }
        Engine3d::DestroySingletons();
        if (written && m_setup.looseFiles) {
            namespace fs = std::filesystem;
            std::error_code moved;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, moved))
                if (IsLooseMapFile(entry.path().filename().string()))
                    fs::rename(entry.path(), m_folder.File(entry.path().filename().string().c_str()), moved);
            written = !moved;
        }
        return written && Pack("training");
    }

    // The in-world classes compiled in place of the training map's own, as the database compiler compiles
    // a definitions list.
    static bool WriteClasses(const std::string& folder)
    {
        std::string error;
        return TrainingMapWriter::CompileList(folder, TrainingMapWriter::kObjectDatabase, "add_resource",
                                              InWorldClassLines(), error);
    }

    // The player's create record made from the same classes by the object model's own writer: a soldier of
    // the first empire in light armour. Made before the program runs, as the manager that builds it is the
    // process's object manager while it lives.
    bool MakePlayerRecords()
    {
        ResourceDatabase database(
            InternedName("game_objects"),
            *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u));
        DefineLines(database, InWorldClassLines());
        testkit::TestObjectManager manager(database);
        GameObject* object = manager.Create(kPlayerClass, kPlayerGuid);
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
            return false;
        auto& soldier = static_cast<Avatar&>(*object);
        soldier.SetPosition(kPlayerPlace);
        soldier.mEmpire = GameObject::kEmpireTR;
        soldier.SetSex(Avatar::kSexMale);
        soldier.SetArmorType(Avatar::kArmorLite, 0);
        if (soldier.GetAvatarArmor() == nullptr)
            return false;
        const std::vector<uint8_t> bytes = testkit::ObjectCreateBytes(soldier, true);
        m_playerRecords.push_back(static_cast<uint8_t>(bytes.size()));
        m_playerRecords.push_back(static_cast<uint8_t>(bytes.size() >> 8));
        m_playerRecords.insert(m_playerRecords.end(), bytes.begin(), bytes.end());
        manager.Reset();
        return true;
    }

    static void DefineLines(ResourceDatabase& database, const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            std::vector<std::string> words;
            size_t start = 0;
            for (size_t end; (end = line.find(' ', start)) != std::string::npos; start = end + 1)
                words.push_back(line.substr(start, end - start));
            words.push_back(line.substr(start));
            database.CommandCallback(words[0] == "add_resource" ? ResourceDatabase::kAddResource
                                                                : ResourceDatabase::kAddProperty,
                                     words);
        }
    }

    // ---- The program's thread ----

    // The fatal-error handler of the program's runs: an expected one ends the run, any other stops the
    // process with its text. A plain function, as the handler is one; the rig is the process's only one.
    static ProgramInWorld*& Running()
    {
        static ProgramInWorld* running = nullptr;
        return running;
    }
    static void OnFatalError(const char* text)
    {
        for (const std::string& expected : Running()->m_setup.expectedFatalErrors)
            if (std::strstr(text, ("FATAL ERROR: " + expected).c_str()) != nullptr) {
                platform::PostQuit(0);
                return;
            }
        std::fprintf(stderr, "%s\n", text);
        __builtin_trap(); // a fatal error the input should never cause
    }

    void RunProgram()
    {
        Running() = this;
        SetFatalErrorHandler(&OnFatalError);
        const std::string token = "fuzz-token-0123456789abcdefghijk";
        WorldStatusMessage::World world;
        world.name = "alpha";
        world.need = 1;
        world.addressCount = 1;
        world.addresses[0] = {ntohl(platform::LoopbackIPv4()), m_echo.Port()};
        m_login.behaviour.worlds = {world};
        m_login.behaviour.name = "tester";
        m_login.behaviour.worldPort = m_world.Port();
        std::copy(token.begin(), token.end(), m_login.behaviour.token.begin());
        LoginComm::ResetFailedLogins();

        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The log files go nowhere: a campaign of hours would fill the memory file system with them.
        FileLogDevice::SetFolder("/dev/null/logs");
        m_clock.ticks = 1000;
        // A run that ends (an input asked the program to quit) is followed by the next, as a player starts
        // the program again.
        for (;;) {
            // Each run starts as a fresh process does: no options, string table, file database, timer or
            // user options of the run before.
            ClientOptions::Global() = ClientOptions();
            // The program takes the token out of its environment as it starts.
            setenv("VORLANE_LOGIN_TOKEN", token.c_str(), 1);
            CommandLine::TakeLoginTokenFromEnvironment(ClientOptions::Global());
            UserOptions::Destroy();
            VorlaneStringMap::Destroy();
            DatabaseManager::Destroy();
            Timer::Destroy();
            Timer::SetInstanceClock(&m_clock);
            platform::ChangeDirectory(m_folder.Path());
            LoginComm::ResetFailedLogins();
            m_frames = 0;
            BeginEntry();
            {
                ProgramBootServices services;
                services.SetHeadless(true);
                services.SetDrawsNothing(true);
                services.onFrame = [this] { OnFrame(); };
                ClientBoot(services).Run(m_setup.offline ? "-off -headless" : "-headless");
            }
            LogDeviceManager::DestroyInstance();
            PhysicsFactory_C::DestroyInstance();
            Engine3d::DestroySingletons();
            std::fprintf(stderr, "ProgramInWorld: the program ended after %d frames, %s\n", int(m_frames),
                         m_stage == Stage::Entering ? "on its way into the world" : "in the world");
            if (++m_runs > kMaxRuns)
                HandBack(false);
        }
    }

    void OnFrame()
    {
        if (m_frames++ == 0) {
            UIManager::Instance().SetTimeSource([this] { return static_cast<uint32_t>(m_clock.ticks); });
            UIManager::Instance().ResetTimeBase();
            if (m_setup.looseFiles)
                DatabaseManager::Instance()->DiskReadAllowed = 1;
        }
        // The servers answer what came, and every clock moves on by a frame; none waits for a datagram.
        m_login.Pump();
        m_world.Pump();
        m_echo.Pump();
        m_net.Advance(kFrameMs);
        m_clock.ticks += kFrameMs;

        if (m_stage == Stage::Entering) {
            ++m_entryFrames;
            if (m_setup.offline ? EnterOfflineFrame() : EnterFrame()) {
                m_player = VorlaneGame::Get()->GetPlayerObject()->mGuid;
                m_baseline = Guids();
                HandBack(true);
            } else if (m_entryFrames > kMaxEntryFrames) {
                // Stuck on the way in: the program starts again, and says where it stood.
                if (!platform::IsQuitPosted()) {
                    std::fprintf(stderr, "ProgramInWorld: no way into the world from the page '%s'\n",
                                 ActivePage().c_str());
                    platform::PostQuit(0);
                }
            }
            return;
        }
        if (m_stepping) {
            m_stepping = m_play(++m_stepFrame);
            return;
        }
        if (--m_framesLeft > 0)
            return;
        // The input's frames are over: what it made goes, and the next input comes in this frame when the
        // player is still in the world.
        DeleteWhatTheInputMade();
        if (InWorld())
            HandBack(true);
        else
            BeginEntry();
    }

    // Hands the turn to the harness and waits for the next input, which it then starts.
    void HandBack(bool inWorld)
    {
        {
            std::unique_lock lock(m_mutex);
            m_inWorld = inWorld;
            m_turn = Turn::Harness;
            m_wake.notify_all();
            m_wake.wait(lock, [this] { return m_turn == Turn::Program; });
            if (!m_inWorld) {
                // Stays parked: the program could not get back into the world.
                m_turn = Turn::Harness;
                m_wake.notify_all();
                m_wake.wait(lock, [] { return false; });
            }
        }
        m_runs = 0;
        m_world.ForgetReceived();
        m_login.ForgetReceived();
        m_requestsSeen = 0;
        m_stage = Stage::Playing;
        m_framesLeft = m_playFrames;
        m_stepFrame = 0;
        m_stepping = m_play && m_play(0);
    }

    void BeginEntry()
    {
        m_stage = Stage::Entering;
        m_entryFrames = 0;
        m_loadSent = false;
        m_zoningSent = false;
        m_recordsSentFrame = -1;
        m_lastClickFrame = -kClickGapFrames;
        m_empirePicked = false;
        m_missionPicked = false;
        m_world.ForgetReceived();
        m_requestsSeen = 0;
    }

    std::set<uint16_t> Guids() const
    {
        std::set<uint16_t> guids;
        VorlaneGame* game = VorlaneGame::Get();
        ClientGameObjectManager* objects = game != nullptr ? game->GetObjectManager() : nullptr;
        if (objects != nullptr)
            objects->GetObjectsByGuid().ForEach(
                [&guids](GameObject* object) { guids.insert(object->mGuid); });
        return guids;
    }

    // Every object that was not there when the player entered: deleted online as the world server deletes
    // one, offline as the console's "ic_delete" does.
    void DeleteWhatTheInputMade()
    {
        std::vector<uint8_t> payload;
        for (uint16_t guid : Guids()) {
            if (m_baseline.count(guid) != 0)
                continue;
            if (m_setup.offline) {
                RunConsoleLine("ic_delete " + std::to_string(guid));
                continue;
            }
            ObjectDeleteMessage message(guid, false);
            const std::vector<uint8_t> record = Records({&message});
            payload.insert(payload.end(), record.begin(), record.end());
        }
        ReceiveFromWorld(payload);
    }

    // The player who entered is the game's player on the training map, and no map load is under way.
    bool InWorld() const
    {
        VorlaneGame* game = VorlaneGame::Get();
        return InAnyWorld() && (m_player == 0 || game->GetPlayerObject()->mGuid == m_player);
    }
    static bool InAnyWorld()
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->GetPlayerObject() != nullptr && !game->IsMapLoadPending() &&
               game->IsMapLoaded() && game->GetCurrentMapName() == TrainingMapWriter::kMapName;
    }
    // A game that has loaded a map before and loads none now, whose player is not in the training map.
    static bool OutOfTheMap()
    {
        VorlaneGame* game = VorlaneGame::Get();
        return game != nullptr && game->IsMapLoaded() && !game->IsMapLoadPending() && !InAnyWorld();
    }

    // A click, at most one every second of the clock, as a player's.
    bool ClickPaced(const char* path)
    {
        if (m_entryFrames - m_lastClickFrame < kClickGapFrames || Widget(path) == nullptr)
            return false;
        m_lastClickFrame = m_entryFrames;
        Click(path);
        return true;
    }
    // An OK dialog on the way is answered.
    bool AnswerDialogs()
    {
        for (const char* dialog : {"Dialogs.DefaultOKDialog", "Dialogs.FrontendOKDialog"}) {
            const UIWidget* shown = Widget(dialog);
            if (shown != nullptr && shown->IsVisible()) {
                ClickPaced((std::string(dialog) + ".OK").c_str());
                return true;
            }
        }
        return false;
    }

    // One frame of the offline way in: the splash clicked through, the NC empire and Next, the first mission
    // and Next; the map load then makes the player's soldier. True once he is in the world.
    bool EnterOfflineFrame()
    {
        if (InAnyWorld())
            return true;
        if (AnswerDialogs())
            return false;
        // Put on another map (or left without a soldier) by the input: the training map is loaded again, as
        // the console's map command loads one offline, which makes the mission's soldier anew.
        if (OutOfTheMap() && !m_loadSent) {
            RunConsoleLine(std::string("vlc_loadmap ") + TrainingMapWriter::kMapName + " " +
                           TrainingMapWriter::kMapName);
            m_loadSent = true;
        }
        const std::string page = ActivePage();
        if (page == "SplashScreen")
            Click("SplashScreen");
        if (page == "selectempireoffline")
            m_empirePicked = ClickPaced(m_empirePicked ? "selectempireoffline.FrontendBasic.NextButton"
                                                       : "selectempireoffline.Logos.NC.Button") ||
                             m_empirePicked;
        if (page == "selectmissionoffline")
            m_missionPicked = ClickPaced(m_missionPicked ? "selectmissionoffline.FrontendBasic.NextButton"
                                                         : "selectmissionoffline.Mission0.Button") ||
                              m_missionPicked;
        return false;
    }

    // One frame of the player's and the world server's part of the way in, from wherever the program is:
    // the splash clicked through, the world chosen from the list, zoning begun, the map named, and once it is
    // in, the player's records sent. True once the player is in the world.
    bool EnterFrame()
    {
        if (AnswerDialogs())
            return false;
        if (ActivePage() == "SplashScreen")
            Click("SplashScreen");
        if (UIListbox* list = ShownWorldList()) {
            list->SetSelectedIndex(0);
            ClickPaced("SelectServer.FrontendBasic.NextButton");
        }
        // A new world request, or a player whom the input took off the training map: zoning begins.
        if (m_world.WorldRequests().size() > m_requestsSeen || (OutOfTheMap() && !m_zoningSent)) {
            m_requestsSeen = m_world.WorldRequests().size();
            m_zoningSent = true;
            BeginZoningMessage zoning;
            m_world.SendRecords({&zoning});
        }
        const std::vector<int>& types = m_world.ReceivedTypes();
        if (!m_loadSent && std::find(types.begin(), types.end(), PPT_BEGINZONING) != types.end()) {
            LoadMapMessage load(TrainingMapWriter::kMapName, TrainingMapWriter::kMapName, 1, 2, false, 0, 0);
            m_loadSent = m_world.SendRecords({&load});
        }
        VorlaneGame* game = VorlaneGame::Get();
        const bool connected = VorlaneUI::Get() != nullptr && VorlaneUI::Get()->GetVlComm() != nullptr &&
                               VorlaneUI::Get()->GetVlComm()->IsConnected();
        const GameObject* player = game != nullptr ? game->GetPlayerObject() : nullptr;
        if (game != nullptr && game->IsMapLoaded() && (player == nullptr || player->mGuid != kPlayerGuid) &&
            (m_recordsSentFrame < 0 || m_entryFrames - m_recordsSentFrame > kClickGapFrames)) {
            // The player's records, sent again while the load waits for them (or while another object is
            // the player's).
            m_recordsSentFrame = m_entryFrames;
            SetCurrentAvatarMessage current(kPlayerGuid);
            std::vector<uint8_t> payload = m_playerRecords;
            const std::vector<uint8_t> named = Records({&current});
            payload.insert(payload.end(), named.begin(), named.end());
            if (connected)
                m_world.SendPayload(payload);
        }
        return InAnyWorld() && game->GetPlayerObject()->mGuid == kPlayerGuid;
    }

    static std::string ActivePage()
    {
        std::string name;
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->GetActivePageName(name);
        return name;
    }
    static UIWidget* Widget(const char* path)
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? static_cast<UIWidget*>(ui->FindObject(path, UITypeWidget)) : nullptr;
    }
    // The mouse moved onto the widget's centre, pressed and released, through the UI manager.
    static void Click(const char* path)
    {
        UIWidget* widget = Widget(path);
        if (widget == nullptr)
            return;
        const UIRect rect = widget->GetWorldRect();
        UIMessage message;
        message.x = (rect.left + rect.right) / 2;
        message.y = (rect.top + rect.bottom) / 2;
        for (int32_t type : {UIMessageMouseMove, UIMessageLeftDown, UIMessageLeftUp}) {
            message.type = type;
            UIManager::Instance().ProcessMessage(message);
        }
    }
    // The world list while it shows its rows, else null.
    static UIListbox* ShownWorldList()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        auto* list = ui != nullptr ? static_cast<UIListbox*>(ui->FindObject(
                                         "SelectServer.ServerListPage.ServerList", UITypeListbox))
                                   : nullptr;
        if (ActivePage() != "SelectServer" || list == nullptr || list->GetDataSource() == nullptr ||
            list->GetDataSource()->GetChildCount() == 0)
            return nullptr;
        return list;
    }

    const Setup m_setup;
    ScratchFolder m_folder;
    std::vector<uint8_t> m_playerRecords;
    // First: the servers' transports read the tick it installs.
    testkit::LoopbackNet m_net;
    testkit::LoopbackLoginServer m_login;
    testkit::LoopbackWorldServer m_world;
    testkit::PingEcho m_echo;
    SteppedClock m_clock;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Turn m_turn = Turn::Program;
    bool m_inWorld = false;
    std::function<bool(int frame)> m_play;
    int m_playFrames = 1;

    // The program thread's own.
    Stage m_stage = Stage::Entering;
    int64_t m_frames = 0;
    int m_runs = 0;
    int m_framesLeft = 0;
    bool m_stepping = false;
    int m_stepFrame = 0;
    int m_entryFrames = 0;
    int m_lastClickFrame = 0;
    bool m_empirePicked = false;
    bool m_missionPicked = false;
    bool m_loadSent = false;
    bool m_zoningSent = false;
    int m_recordsSentFrame = -1;
    size_t m_requestsSeen = 0;
    uint16_t m_player = 0;
    std::set<uint16_t> m_baseline;
};
