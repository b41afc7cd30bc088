// The input layer as one process-wide object: focus, keyboard, mouse, controllers, key queries and ticks.
#include "platform/input/InputSystem.h"

#include "platform/input/SdlJoystickDevices.h"
#include "platform/sys/Clock.h"

#include <initializer_list>

namespace platform {

// Feeds window events to the keyboard and mouse objects and answers key queries from their state.
// HandleEvent turns focus changes into SetFocus, which keeps m_focused and both devices in step,
// and passes other events to both devices. QueryKey and IsKeyDownNow share Query and differ in
// whether the pressed marks are taken. Instance builds the shared object on its first call, while
// the constructor lets a caller supply other controllers.
InputSystem& InputSystem::Instance()
{
    static InputSystem system(CreateSdlJoystickDevices());
    return system;
}

InputSystem::InputSystem(std::unique_ptr<JoystickDevices> joysticks) : m_joysticks(std::move(joysticks))
{
}

void InputSystem::HandleEvent(const SDL_Event& event)
{
    // Window events of every kind end here, so the devices learn of focus through SetFocus alone.
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SetFocus(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            SetFocus(false);
        return;
    }
    m_keyboard.HandleEvent(event);
    m_mouse.HandleEvent(event);
}

void InputSystem::SetFocus(bool focused)
{
    m_focused = focused;
    m_keyboard.SetFocus(focused);
    m_mouse.SetFocus(focused);
}

void InputSystem::Reset()
{
    // The mouse gives back a held pointer before it is replaced.
    m_mouse.Unacquire();
    m_mouse.SetExclusive(false);
    // Set directly, since both devices are replaced by fresh ones just below and need no focus
    // call.
    m_focused = false;
    m_keyboard = KeyboardInput();
    m_mouse = MouseInput();
    m_repeat = KeyRepeatSettings();
    // An empty source makes TickCount fall back to TickCountMs.
    m_ticks = nullptr;
}

uint32_t InputSystem::TickCount() const
{
    return m_ticks ? m_ticks() : TickCountMs();
}

bool InputSystem::IsKeyDownNow(int virtualKey)
{
    return Query(virtualKey, false).down;
}

KeyQuery InputSystem::QueryKey(int virtualKey)
{
    return Query(virtualKey, true);
}

KeyQuery InputSystem::Query(int virtualKey, bool takePressed)
{
    const auto keys = [this, takePressed](std::initializer_list<uint8_t> scanCodes) {
        KeyQuery query;
        for (uint8_t scanCode : scanCodes) {
            query.down = query.down || m_keyboard.IsDown(scanCode);
            // TakePressed stands left of the || so that it runs for each key. Were it
            // short-circuited, a kShift query with both Shift keys marked would leave the right
            // one's mark for a later query to report again.
            if (takePressed)
                query.pressedSinceLastQuery = m_keyboard.TakePressed(scanCode) || query.pressedSinceLastQuery;
        }
        return query;
    };
    const auto button = [this, takePressed](int index) {
        // takePressed is tested first, so a plain IsKeyDownNow never reaches TakePressed and the
        // mark survives.
        return KeyQuery{m_mouse.IsButtonDown(index), takePressed && m_mouse.TakePressed(index)};
    };
    // Left and right keys by their keyboard scan codes.
    constexpr uint8_t kLeftShift = 42, kRightShift = 54, kLeftControl = 29, kRightControl = 157,
                      kLeftAlt = 56, kRightAlt = 184;
    switch (virtualKey) {
    case vk::kLeftButton:
        return button(0);
    case vk::kRightButton:
        return button(1);
    case vk::kMiddleButton:
        return button(2);
    case vk::kShift:
        // Either side down makes the pair read as down, and a taking query clears the marks of
        // both sides.
        return keys({kLeftShift, kRightShift});
    case vk::kControl:
        return keys({kLeftControl, kRightControl});
    case vk::kAlt:
        return keys({kLeftAlt, kRightAlt});
    case vk::kLeftShift:
        return keys({kLeftShift});
    case vk::kRightShift:
        return keys({kRightShift});
    case vk::kLeftControl:
        return keys({kLeftControl});
    case vk::kRightControl:
        return keys({kRightControl});
    case vk::kLeftAlt:
        return keys({kLeftAlt});
    case vk::kRightAlt:
        return keys({kRightAlt});
    default:
        // Unlisted keys answer false for both fields, and no pressed mark is touched.
        return {};
    }
}

} // namespace platform
