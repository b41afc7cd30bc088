// The UI controller's input routing: who gets each mouse state, joystick event and key record of a frame
// (the UI, the key maps and their actions, the camera, the controlled object, the key-binding page).
#include "vlclient/shell/VorlaneUI.h"

#include "game_engine/core/Engine3d.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"
#include "ui/core/UIManager.h"
#include "utils/Joystick.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/KeyMapManager.h"
#include "vlclient/frontend/KeyMapUI.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/frontend/VideoOptionsUI.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/InputDevices.h"
#include "vlclient/shell/UIInputAdapter.h"
#include "vlclient/shell/VorlaneUIParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Key codes of the devices other than the keyboard, at the top of the 8-bit range.
constexpr int kMouseButtons = 8;
constexpr uint8_t kMouseButtonFirst = 0xFF; // button i is 0xFF - i
constexpr uint8_t kWheelForward = 0xF7;
constexpr uint8_t kWheelBack = 0xF6;
constexpr uint8_t kJoystickButtonFirst = 0xD4;
constexpr int32_t kJoystickButtonIds = 20;
constexpr uint8_t kJoystickHatFirst = 0xE8; // + 4 x hat id + direction
constexpr int32_t kJoystickHatIds = 3;
constexpr int32_t kJoystickMaskBits = 32;

// Cursor acceleration: below this speed (counts per second) the motion is left alone; above it the factor
// rises toward 3.
constexpr double kAccelerationThreshold = 250.0;
constexpr double kAccelerationGain = 3.0;
constexpr float kMinFrameSeconds = 0.000001f;

// The camera's key codes for the two mouse buttons of the free camera (forward and back).
constexpr int32_t kCameraForward = ViewState::kKeyUp;
constexpr int32_t kCameraBack = ViewState::kKeyDown;

// A hat's value (hundredths of a degree) against the five direction windows, each inclusive at both ends:
// a value on an edge gives both neighbours.
struct HatWindow {
    int32_t low;
    int32_t high;
    int32_t direction;
};
constexpr HatWindow kHatWindows[] = {
    {-4500, 4500, 0}, {4500, 13500, 1}, {13500, 22500, 2}, {22500, 31500, 3}, {31500, 36000, 0}};

// The slider's range onto the cruise actions 91 (at 0) down to 81 (at 65535).
constexpr int32_t kSliderMax = 65535;
constexpr int32_t kCruiseFullAction = 91;

int32_t RoundToInt(double value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

bool VorlaneUI::IsFreeCamera()
{
    return m_cameraManager && m_cameraManager->IsFreeCamera();
}

KeyMapUI* VorlaneUI::WaitingKeyBinding() const
{
    if (!m_videoOptions || !m_videoOptions->IsVisible())
        return nullptr;
    KeyMapUI* page = m_videoOptions->GetKeyMapUI();
    return page != nullptr && page->IsPageVisible() ? page : nullptr;
}

void VorlaneUI::PressBoundCode(uint8_t code)
{
    if (m_keyMaps == nullptr || m_keyMaps->IsKeyDown(code))
        return;
    m_keyMaps->OnKeyDown(code);
    int action = 0;
    int32_t keyMap = 0;
    if (m_keyMaps->FindEventAction(code, action, keyMap, -1))
        HandleKeyAction(action);
}

void VorlaneUI::ReleaseCode(uint8_t code)
{
    if (m_keyMaps != nullptr)
        m_keyMaps->OnKeyUp(code);
}

void VorlaneUI::OnMouseState(const MouseState& input)
{
    if (KeyMapUI* binding = WaitingKeyBinding())
        binding->OnMouseInput(input);

    // Buttons and wheel press their key codes unless the UI has the mouse; releases always go out.
    for (int i = 0; i < kMouseButtons; ++i) {
        const auto code = static_cast<uint8_t>(kMouseButtonFirst - i);
        if ((input.buttons & (1 << i)) != 0) {
            if (!m_uiGetsMouse)
                PressBoundCode(code);
        } else {
            ReleaseCode(code);
        }
    }
    if (input.wheel != 0) {
        if (!m_uiGetsMouse)
            PressBoundCode(input.wheel > 0 ? kWheelForward : kWheelBack);
    } else {
        ReleaseCode(kWheelForward);
        ReleaseCode(kWheelBack);
    }

    MouseState state = input;
    const OptionSettings* settings = m_userOptions != nullptr ? &m_userOptions->Current() : nullptr;
    if (m_uiGetsMouse) {
        const double seconds = std::max(Timer::Instance()->GetFrameSeconds(), kMinFrameSeconds);
        const int64_t squares = int64_t(state.dx) * state.dx + int64_t(state.dy) * state.dy;
        const double speedSquared = static_cast<double>(squares) / (seconds * seconds);
        if (speedSquared >= kAccelerationThreshold * kAccelerationThreshold) {
            const double speed = std::sqrt(speedSquared);
            const double factor =
                ((speed - kAccelerationThreshold) * kAccelerationGain + kAccelerationThreshold) / speed;
            state.dx = RoundToInt(state.dx * factor);
            state.dy = RoundToInt(state.dy * factor);
        }
    } else {
        const double sensitivity = settings != nullptr ? settings->mouseSensitivity : 1.0;
        state.dx = RoundToInt(state.dx * sensitivity);
        state.dy = RoundToInt(state.dy * sensitivity);
    }

    if (settings != nullptr && settings->mouseSmooth) {
        // Halved toward zero, as integer division does.
        m_smoothedX = (m_smoothedX + state.dx) / 2;
        m_smoothedY = (m_smoothedY + state.dy) / 2;
        state.dx = m_smoothedX;
        state.dy = m_smoothedY;
    } else {
        m_smoothedX = 0;
        m_smoothedY = 0;
    }

    // Pages under the pointer take the system pointer's place in the window; only mouse-look holds the
    // pointer and reads relative motion. Without a window there is no system pointer: the motion moves the
    // UI's own. The system pointer is hidden again every frame the UI draws its own: the window shows it
    // whenever it is restored or set up again.
    platform::InputSystem* devices = GetInputObject();
    if (devices != nullptr) {
        const bool look = m_gameGetsMouse && !m_uiGetsMouse;
        if (devices->Mouse().IsExclusive() != look)
            devices->Mouse().SetExclusive(look);
        const bool uiPointer = m_uiManager != nullptr && m_uiManager->IsCursorVisible();
        if (uiPointer || m_systemPointerHidden) {
            platform::ShowSystemCursor(!uiPointer);
            m_systemPointerHidden = uiPointer;
        }
    }
    if (m_uiGetsMouse && m_inputAdapter) {
        if (devices != nullptr)
            m_inputAdapter->PollMouse(
                Engine3d::Get() != nullptr ? Engine3d::Get()->GetWindowHandle() : nullptr, state.wheel);
        else
            m_inputAdapter->OnMouseState(state);
        m_inputAdapter->Flush();
    }

    if (settings != nullptr && settings->mouseInvert)
        state.dy = -state.dy;

    if (!m_gameGetsMouse)
        return;
    if (m_cameraManager) {
        CameraManager& camera = *m_cameraManager;
        const int32_t mode = camera.GetMode();
        if (mode == CameraManager::kFree) {
            camera.HandleMouse(-state.dx, state.dy);
            if ((state.buttons & 1) != 0)
                camera.HandleKey(kCameraForward);
            if ((state.buttons & 2) != 0)
                camera.HandleKey(kCameraBack);
            return;
        }
        if (mode == CameraManager::kChase && (state.buttons & 2) != 0) {
            camera.HandleMouse(-state.dx, -state.dy);
            return;
        }
        if (camera.IsSettled()) {
            camera.HandleMouse(-state.dx, state.dy);
            return;
        }
    }
    if (ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr)
        controlled->OnMouseLook(state);
}

void VorlaneUI::OnJoystickEvent(const JoystickEvent& event)
{
    Joystick* joystick = m_parts.GetJoystick();
    if (joystick != nullptr)
        joystick->Update(event.device);
    if (KeyMapUI* binding = WaitingKeyBinding()) {
        binding->OnJoystickInput(event);
        return;
    }

    switch (event.kind) {
    case JoystickEvent::kButtons: {
        if (joystick == nullptr)
            break;
        const uint32_t mask = static_cast<uint32_t>(event.values[0]);
        const int32_t count = joystick->GetButtonCount(event.device);
        const bool shifted = joystick->IsShiftDown();
        for (int32_t button = 0; button < count; ++button) {
            const int32_t id = joystick->GetButtonId(event.device, button, shifted);
            if (id < 0 || id >= kJoystickButtonIds)
                continue;
            const auto code = static_cast<uint8_t>(kJoystickButtonFirst + id);
            // Only the first joystick's buttons press keys.
            if (button < kJoystickMaskBits && ((mask >> button) & 1) != 0 && event.device == 0)
                PressBoundCode(code);
            else
                ReleaseCode(code);
        }
        break;
    }
    case JoystickEvent::kAxes:
        if (ClientGameObject* controlled = m_game ? m_game->GetControlledObject() : nullptr)
            if (joystick != nullptr)
                controlled->OnMoveInput(*joystick);
        break;
    case JoystickEvent::kHats: {
        if (joystick == nullptr)
            break;
        const int32_t count = joystick->GetPovCount(event.device);
        for (int32_t hat = 0; hat < count; ++hat) {
            const int32_t id = joystick->GetPovId(event.device, hat);
            if (id < 0 || id >= kJoystickHatIds)
                continue;
            const auto first = static_cast<uint8_t>(kJoystickHatFirst + 4 * id);
            for (int direction = 0; direction < 4; ++direction)
                ReleaseCode(static_cast<uint8_t>(first + direction));
            if (hat > 2)
                continue;
            const int32_t value = event.values[hat];
            if (value == -1)
                continue;
            for (const HatWindow& window : kHatWindows)
                if (value >= window.low && value <= window.high)
                    PressBoundCode(static_cast<uint8_t>(first + window.direction));
        }
        break;
    }
    case JoystickEvent::kSliders: {
        const int32_t value = std::clamp(event.values[0], 0, kSliderMax);
        HandleKeyAction(kCruiseFullAction - value * 10 / kSliderMax);
        break;
    }
    default:
        break;
    }
}

void VorlaneUI::OnKeyDown(int32_t scanCode, int32_t /*character*/, bool /*flag*/)
{
    if (m_keyMaps != nullptr)
        m_keyMaps->OnKeyDown(scanCode);
    if (KeyMapUI* binding = WaitingKeyBinding())
        binding->OnKeyDown(static_cast<uint8_t>(scanCode), m_keyMaps ? m_keyMaps->FrameModifiers() : 0);
}

void VorlaneUI::OnKeyInput(int32_t scanCode, int32_t character, bool repeat)
{
    RouteKeyInput(scanCode, character, repeat);
}

int32_t VorlaneUI::RouteKeyInput(int32_t scanCode, int32_t character, bool repeat)
{
    if (character != 0)
        if (Engine3d* engine = Engine3d::Get())
            character = engine->OnDebugKey(character);
    bool captured = scanCode >= 0 && scanCode < 256 && m_keyboardCaptured;

    bool consumed = false;
    if (m_uiGetsKeyboard && m_inputAdapter) {
        m_inputAdapter->OnKeyInput(scanCode, character, repeat);
        m_inputAdapter->Flush();
        consumed = m_inputAdapter->WasConsumed();
    }

    const int32_t typed = character;
    if (m_gameGetsKeyboard && character != 0 && m_cameraManager) {
        const int32_t answer = m_cameraManager->HandleKey(character);
        if (answer == 0)
            captured = true;
        else
            character = answer;
    }

    // Actions come from scan codes alone: a character record (scan code 0) runs none, and a key the UI used
    // does not also reach the key maps.
    if (!repeat && !captured && !consumed && character == typed && scanCode != 0 && m_keyMaps != nullptr) {
        const auto code = static_cast<uint8_t>(scanCode);
        int action = 0;
        int32_t keyMap = -1;
        if (m_keyMaps->FindAction(code, action, keyMap, -1) &&
            m_keyMaps->FindEventAction(code, action, keyMap, keyMap))
            HandleKeyAction(action);
    }
    return character;
}

void VorlaneUI::OnKeyUp(int32_t scanCode, int32_t character)
{
    if (m_keyMaps != nullptr)
        m_keyMaps->OnKeyUp(scanCode);
    if (m_uiGetsKeyboard && m_inputAdapter) {
        m_inputAdapter->OnKeyUp(scanCode, character);
        m_inputAdapter->Flush();
    }
    if (KeyMapUI* binding = WaitingKeyBinding())
        binding->OnKeyUp(static_cast<uint8_t>(scanCode), m_keyMaps ? m_keyMaps->FrameModifiers() : 0);
}
