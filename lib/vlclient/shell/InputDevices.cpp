// The process-wide input state of the window: mouse device, per-frame mouse state, key query and event entry.
#include "vlclient/shell/InputDevices.h"

#include "game_engine/core/Engine3d.h"
#include "platform/input/InputSystem.h"
#include "platform/sys/MessageBox.h"
#include "utils/DebugTrace.h"
#include "utils/InputQueue.h"
#include "utils/LogSink.h"
#include "utils/PacketPlayer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/DirectInputJoystick.h"
#include "vlclient/shell/Win32Keyboard.h"

namespace {

// A lost mouse is acquired again at most this often in one frame.
constexpr int kReacquireAttempts = 3;

struct InputState {
    void* window = nullptr;
    platform::InputSystem* input = nullptr;
    platform::MouseInput* mouse = nullptr;
    bool swappedButtons = false;
};

InputState g_state;
platform::InputSystem* g_system = nullptr;

int32_t Fail(const char* text, platform::InputStatus status)
{
    platform::ShowMessageBox("", text);
    return platform::ToCode(status);
}

bool IsFailedRead(platform::InputStatus status)
{
    return status == platform::InputStatus::InputLost || status == platform::InputStatus::NotAcquired;
}

} // namespace

void SetInputSystem(platform::InputSystem* system)
{
    g_system = system;
}

platform::InputSystem& GetInputSystem()
{
    return g_system ? *g_system : platform::InputSystem::Instance();
}

void* GetInputWindow()
{
    return g_state.window;
}

platform::InputSystem* GetInputObject()
{
    return g_state.input;
}

int32_t CreateMouseInput(void* window)
{
    g_state.window = window;
    g_state.input = &GetInputSystem();
    g_state.mouse = &g_state.input->Mouse();

    uint32_t& flags = ClientOptions::Global().clientFlags;
    bool exclusive = (flags & kClientMouseExclusive) != 0;
    if (!exclusive && g_state.mouse->SetExclusive(false) != platform::InputStatus::Ok) {
        flags |= kClientMouseExclusive;
        exclusive = true;
    }
    // A display that cannot hold the mouse for the program (no relative motion there) leaves it shared:
    // the front end and menus follow the pointer's position, and the client stays usable.
    if (exclusive && g_state.mouse->SetExclusive(true) != platform::InputStatus::Ok) {
        LogWrite(LOG_INFO, "InputDevices", "CreateMouseInput",
                 "the display cannot hold the mouse exclusively; it stays shared");
        flags &= ~kClientMouseExclusive;
        if (const platform::InputStatus status = g_state.mouse->SetExclusive(false);
            status != platform::InputStatus::Ok)
            return Fail("The mouse could not be opened", status);
    }
    g_state.swappedButtons = g_state.mouse->ButtonsSwapped();
    // Without a window no focus event ever comes: the program alone takes the input, so it holds the focus
    // from the start, as the program's focus query already answers. Otherwise the keyboard and the mouse
    // refuse to be acquired and every key and motion is dropped.
    if (window == nullptr) {
        g_state.input->SetFocus(true);
        Win32Keyboard::Instance()->NotifyGotFocus();
    }
    return 0;
}

int32_t AcquireMouse()
{
    if (!g_state.mouse)
        return 1;
    g_state.mouse->Acquire();
    return 0;
}

int32_t UpdateInputState()
{
    if (!g_state.mouse || !g_state.input->HasFocus())
        return 0;
    platform::MouseFrame frame;
    platform::InputStatus status = g_state.mouse->ReadFrame(frame);
    for (int attempt = 0; IsFailedRead(status) && attempt < kReacquireAttempts; ++attempt) {
        const platform::InputStatus acquired = g_state.mouse->Acquire();
        if (acquired != platform::InputStatus::Ok)
            return platform::ToCode(acquired);
        status = g_state.mouse->ReadFrame(frame);
        DebugPrint(nullptr, "UpdateInputState: Mouse input reacquired\n");
    }
    if (status != platform::InputStatus::Ok) {
        DebugPrint(nullptr, "UpdateInputState: unexpected error: 0x%08X\n",
                   static_cast<unsigned>(platform::ToCode(status)));
        return platform::ToCode(status);
    }
    int32_t mask = 0;
    for (size_t button = 0; button < frame.buttons.size(); ++button) {
        if (frame.buttons[button] & 0x80)
            mask |= 1 << button;
    }
    if (g_state.swappedButtons)
        mask = (mask & ~3) | ((mask & 1) << 1) | ((mask & 2) >> 1);
    MouseStateQueue::Instance().Push({mask, frame.dx, frame.dy, frame.wheel});
    return 0;
}

int32_t ReleaseInput()
{
    if (g_state.mouse)
        g_state.mouse->Unacquire();
    g_state.mouse = nullptr;
    Win32Keyboard::Destroy();
    DirectInputJoystick::Destroy();
    g_state.input = nullptr;
    return 0;
}

void EndInput()
{
    ReleaseInput();
    GetInputSystem().Reset();
    g_state = InputState();
    KeyEventQueue::Instance().Clear();
    MouseStateQueue::Instance().Clear();
    JoystickEventQueue::Instance().Clear();
}

bool IsKeyDown(int virtualKey)
{
    const platform::KeyQuery query = GetInputSystem().QueryKey(virtualKey);
    return query.down || query.pressedSinceLastQuery;
}

namespace {

// The devices over the input layer: the window's SDL events feed the layer; typed characters, text and
// control characters alike, come from the window's character messages.
class LayerInputDevices final : public InputDevices {
public:
    int32_t CreateMouseInput(void* window) override { return ::CreateMouseInput(window); }
    int32_t AcquireMouse() override { return ::AcquireMouse(); }
    int32_t UpdateInputState() override { return ::UpdateInputState(); }
    void NotifyGotFocus() override { Win32Keyboard::Instance()->NotifyGotFocus(); }
    void NotifyLostFocus() override { Win32Keyboard::Instance()->NotifyLostFocus(); }
    void QueueCharacter(char16_t character) override
    {
        KeyEventQueue::Instance().Push({0, static_cast<int32_t>(character), KeyEvent::kDown, 0});
    }
    void OnSdlEvent(const SDL_Event& event) override { GetInputSystem().HandleEvent(event); }
};

} // namespace

InputDevices& InputDevices::Instance()
{
    static LayerInputDevices devices;
    return devices;
}

void InstallPacketPlayerHooks()
{
    PacketPlayer::Hooks hooks;
    hooks.isKeyDown = IsKeyDown;
    hooks.joystick = []() -> Joystick* { return DirectInputJoystick::Instance(); };
    hooks.keyFilter = [](int32_t character) {
        if (Engine3d* engine = Engine3d::Get())
            engine->OnDebugKey(character);
    };
    PacketPlayer::Instance().SetHooks(std::move(hooks));
}
