// Console lines through the UI commands, run the way page scripts and the console run them
// (`UICommands::RunLine`, only the UI's commands acting): a UI controller over the recording fakes of the
// parts still to come, with the program's own command handler and a recording sound library. Pages shown
// and purged, dialogs, page sets pushed and popped, properties, the HUD colour, the switches, sound, music
// and "quit". Each input is at most 64 lines, then one frame. The controller is made once for the process;
// after each input it goes back to the login page the way the program does when the player leaves a world
// (every dialog hidden, the page sets dropped, the login page shown), so what an input leaves behind is what
// the program itself would carry into the next session.
#include "ConsoleLines.h"
#include "ScratchFolder.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHost.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/vlclient/FakeVorlaneUIParts.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "ui/core/UIManager.h"
#include "utils/CommandParser.h"
#include "utils/LogDeviceManager.h"
#include "utils/LogSink.h"
#include "utils/StandardLogDevices.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/UICommands.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/WeatherManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxLines = 64;

class QuietHost final : public EngineHost {
public:
    void Error(const char*, const char*, int) override {}
};

// The recording fakes, with the command handler the program makes.
class CommandParts final : public testkit::FakeVorlaneUIParts {
public:
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override
    {
        return PlainVorlaneUIParts::CreateUICommands(controller);
    }
};

struct Rig {
    Rig()
    {
        SetLogSink(&sink);
        platform::ChangeDirectory(scratch.Path());
        FileLogDevice::SetFolder(scratch.Path());
        SetEngineHost(&host);
        static constexpr MyMem::PoolCapacities kNoPools = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        EngineInitParams params;
        params.host = &host;
        params.arenaSize = 4 << 20;
        params.poolCapacities = &kNoPools;
        engine = std::make_unique<Engine3d>(params);
        engine->SetScreenWidth(800.0f);
        engine->SetScreenHeight(600.0f);
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        UserOptions::SetInstanceServices({});
        KeyMapManager::SetInstanceServices({});
        Audio::SetHost(&audioHost);
        Audio::SetLibrary(&sounds);
        // The process's sky and weather, made once and without an engine (the weather is not what these
        // inputs search): the controller's world uses them rather than building its own.
        WeatherManager::Create(nullptr, nullptr);
        ui = std::make_unique<VorlaneUI>(false, parts);
    }

    DiscardingLogSink sink;
    ScratchFolder scratch;
    QuietHost host;
    std::unique_ptr<Engine3d> engine;
    testkit::FakeTimerClock clock;
    testkit::StillAudioHost audioHost;
    platform::RecordingSoundLibrary sounds;
    CommandParser parser;
    CommandParts parts;
    std::unique_ptr<VorlaneUI> ui;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig* rig = new Rig; // kept for the whole run
    ClientOptions& options = ClientOptions::Global();
    options.clientFlags = 0;
    options.displayFlags = 0;
    options.diagnosticFlags = 0;
    ForEachConsoleLine(data, size, kMaxLines,
                       [](std::string_view line) { UICommands::RunLine(std::string(line).c_str()); });
    rig->clock.ticks += 16;
    rig->ui->Update();
    if (rig->parser.SecureHandler1() != nullptr)
        __builtin_trap(); // the restricted run must put the parser back as it found it
    // Back to the login page as the program goes there; the fakes' records of the input go too.
    rig->ui->ReturnToLogin();
    rig->parts.journal.clear();
    rig->sounds.ClearCalls();
    return 0;
}
