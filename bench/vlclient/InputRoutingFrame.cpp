// One frame of the UI controller's input routing with 20 keys held: the four routing scans over the open
// pages, a mouse state with a held button and motion, a key pressed, typed and released, a joystick hat
// and button, the key actions they run, and the key maps' frame; beside it the key maps' own frame with the
// same keys, the floor the routing adds to. The allocations made inside the frame are counted.
#include "platform/sys/FileSystem.h"
#include "ui/core/UIManager.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FileSource.h"
#include "utils/Joystick.h"
#include "utils/LogDeviceManager.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/shell/VorlaneUIParts.h"

#include "support/AllocationCounter.h"
#include "testkit/vlclient/PlainVorlaneUIParts.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kRootMarkup = "<Page name='Root' Size='800,600'>"
                                    "<Page name='hud' WantsInput='False'/>"
                                    "<Page name='Chat' WantsInput='Shared'/>"
                                    "<Page name='Dialogs' Visible='false' Popup='true'/></Page>";

// The keys of the frame: 20 held keys bound to held actions, a key bound to an event action, the mouse's
// first button and wheel, and the stick's first hat.
constexpr const char* kKeyMap =
    "km_addbinding W Forward\nkm_addbinding S Backward\nkm_addbinding A \"Strafe Left\"\n"
    "km_addbinding D \"Strafe Right\"\nkm_addbinding Space Jump\n"
    "km_addbinding M \"Toggle Overhead Map\"\n"
    "km_addbinding \"Mouse Button 1\" \"Radar Increase\"\n"
    "km_addbinding \"Mouse Wheel Up\" \"Zoom In\"\n"
    "km_addbinding \"Joystick POV1 Up\" \"Squad Msg 1\"\n"
    "km_addbinding \"Joystick Button 1\" \"Use Quickslot 1\"\n";
constexpr uint8_t kHeldKeys[20] = {17, 31, 30, 32, 57, 16, 18, 19, 20, 21,
                                   22, 23, 24, 25, 33, 34, 35, 36, 37, 38};
constexpr int32_t kScanM = 50;

class OneFile final : public FileSource {
public:
    bool ReadWholeFile(InternedName, std::string& contents) override
    {
        contents = kRootMarkup;
        return true;
    }
};

class Parts final : public testkit::PlainVorlaneUIParts {
public:
    FileSource* GetFileSource() override { return &file; }
    Joystick* GetJoystick() override { return joystick; }
    OneFile file;
    Joystick* joystick = nullptr;
};

class Avatar final : public GameObjectServices {
public:
    void StartObservingEvent(GameObjectObserver*, int32_t) override {}
    void StopObservingEvent(GameObjectObserver*, int32_t) override {}
    void StartObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    void StopObservingObject(GameObjectObserver*, GameObject*, int32_t) override {}
    bool IsKindOf(GameObject* object, int32_t) override { return object != nullptr; }
    ClientGameObject* GetClientObject(GameObject* object) override
    {
        return reinterpret_cast<ClientGameObject*>(object);
    }
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return stack; }
    std::vector<int32_t> stack{KeyMapGlobal};
};

class OneStick final : public Joystick {
public:
    int32_t GetDeviceCount() override { return 1; }
    int32_t GetCurrentDevice() override { return 0; }
    const char* GetDeviceName(int32_t) override { return "Stick"; }
    bool Update(int32_t) override { return true; }
    bool HasChanged(uint32_t) override { return true; }
    int32_t SetAxisScale(int32_t device, float) override { return device; }
    int32_t SetInvertY(int32_t device, bool) override { return device; }
    bool AnswerTrue() override { return true; }
    int32_t GetX(int32_t) override { return 0; }
    int32_t GetY(int32_t) override { return 0; }
    int32_t GetZ(int32_t) override { return 0; }
    int32_t GetRx(int32_t) override { return 0; }
    int32_t GetRy(int32_t) override { return 0; }
    int32_t GetRz(int32_t) override { return 0; }
    int32_t GetPovCount(int32_t) override { return 1; }
    int32_t GetPov(int32_t) override { return -1; }
    bool IsPovCentered(int32_t) override { return true; }
    int32_t GetButtonCount(int32_t) override { return 8; }
    const char* GetButtonName(int32_t, int32_t) override { return nullptr; }
    bool IsButtonDown(int32_t) override { return false; }
    bool HasShiftButton(int32_t) override { return false; }
    bool IsShiftDown() override { return false; }
    int32_t GetMaxButtonIds() override { return 20; }
    int32_t GetButtonId(int32_t, int32_t button, bool) override { return button; }
    int32_t GetMaxPovIds() override { return 3; }
    int32_t GetPovId(int32_t, int32_t hat) override { return hat; }
    int32_t AnswerZero(int32_t) override { return 0; }
    int32_t GetSlider(int32_t) override { return 0; }
};

// The key maps' working directory with the script, for the life of one benchmark.
class KeyMapFolder {
public:
    KeyMapFolder()
    {
        char pattern[] = "/tmp/inputroutingXXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_dir = made;
        m_start = platform::CurrentDirectory();
        platform::ChangeDirectory(m_dir);
        m_file = m_dir + "/default_global_keymap.lst";
        if (std::FILE* file = std::fopen(m_file.c_str(), "w")) {
            std::fputs(kKeyMap, file);
            std::fclose(file);
        }
        DatabaseManager::Destroy();
    }
    ~KeyMapFolder()
    {
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
        std::remove(m_file.c_str());
        rmdir(m_dir.c_str());
    }
    bool Ok() const { return !m_dir.empty(); }

private:
    std::string m_dir;
    std::string m_start;
    std::string m_file;
};

void RunFrames(benchmark::State& state, bool routed)
{
    KeyMapFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        CommandParser parser;
        Avatar objects;
        OneStick stick;
        KeyMapManager::Destroy();
        KeyMapManager::SetInstanceServices({&objects, nullptr});
        Parts parts;
        parts.joystick = &stick;
        VorlaneUI ui(false, parts);
        KeyMapManager& keys = *KeyMapManager::Instance();
        keys.NotifyObjectChanged(
            ControlledObjectChangedEvent(reinterpret_cast<GameObject*>(&objects), nullptr));
        ui.FindPopup("hud");
        ui.FindPopup("Chat");
        ui.Update(); // the routing flags for the frames below
        for (uint8_t code : kHeldKeys)
            ui.OnKeyDown(code, 0, false);

        auto frame = [&] {
            keys.BeginFrame(0);
            if (routed) {
                benchmark::DoNotOptimize(ui.GameWantsKeyboard() + ui.GameWantsMouse() + ui.UIWantsKeyboard() +
                                         ui.UIWantsMouse());
                ui.OnMouseState({1, 7, -3, 120});
                ui.OnKeyDown(kScanM, 0, false);
                ui.OnKeyInput(kScanM, 0, false);
                ui.OnKeyInput(0, 'm', false);
                ui.OnKeyUp(kScanM, 0);
                ui.OnJoystickEvent({0, JoystickEvent::kHats, {0, -1, -1}});
                ui.OnJoystickEvent({0, JoystickEvent::kButtons, {1, 0, 0}});
                ui.OnMouseState({0, 0, 0, 0});
                ui.OnJoystickEvent({0, JoystickEvent::kButtons, {0, 0, 0}});
            } else {
                keys.OnKeyDown(kScanM);
                keys.OnKeyUp(kScanM);
            }
            keys.UpdateActionStates();
            benchmark::DoNotOptimize(keys.IsActionDown(0));
            keys.EndFrame();
        };
        frame();
        const long before = bench_support::AllocationCount();
        for (auto _ : state)
            frame();
        state.counters["allocations_per_frame"] =
            benchmark::Counter(static_cast<double>(bench_support::AllocationCount() - before) /
                               static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
    }
    KeyMapManager::Destroy();
    KeyMapManager::SetInstanceServices({});
    // The controller's log services outlive it, as the program's do.
    LogDeviceManager::DestroyInstance();
}

void BM_InputRoutingFrame(benchmark::State& state)
{
    RunFrames(state, true);
}

// The reference: the key maps' own frame with the same 20 held keys and one key pressed and released.
void BM_KeyMapFrameAlone(benchmark::State& state)
{
    RunFrames(state, false);
}

} // namespace

BENCHMARK(BM_InputRoutingFrame);
BENCHMARK(BM_KeyMapFrameAlone);
