// The input layer as one process-wide object: it takes every event of the window, keeps the input focus,
// and holds the keyboard, the mouse and the game controllers, the key queries, the keyboard's repeat
// settings and the millisecond tick count the devices stamp events with.
#pragma once

#include "platform/input/JoystickDevices.h"
#include "platform/input/KeyboardInput.h"
#include "platform/input/MouseInput.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The system's keyboard repeat settings: speed 0 (slowest) to 31, delay 0 (shortest) to 3.
struct KeyRepeatSettings {
    int32_t speed = 31;
    int32_t delay = 1;
};

// GetAsyncKeyState's two answers: the key is down now, and it was pressed since the last query of it.
struct KeyQuery {
    bool down = false;
    bool pressedSinceLastQuery = false;
};

class InputSystem {
public:
    using TickSource = std::function<uint32_t()>;

    // The process-wide input layer, made on first use with the SDL controllers.
    static InputSystem& Instance();

    // Null controllers give a system without any.
    explicit InputSystem(std::unique_ptr<JoystickDevices> joysticks);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Every event the window's pump takes goes through here: focus changes, keys and the mouse.
    void HandleEvent(const SDL_Event& event);
    bool HasFocus() const { return m_focused; }
    // Sets the focus directly, as a focus event would.
    void SetFocus(bool focused);
    // Ends a run of the program: the next starts as the first did, without the focus, with no key or button
    // held or pressed, the mouse shared, the default repeat settings and the monotonic clock. The controllers
    // stay open.
    void Reset();

    KeyboardInput& Keyboard() { return m_keyboard; }
    MouseInput& Mouse() { return m_mouse; }
    // Null without controllers.
    JoystickDevices* Joysticks() { return m_joysticks.get(); }

    // No portable source gives the desktop's repeat settings, so the defaults hold unless set.
    KeyRepeatSettings GetRepeatSettings() const { return m_repeat; }
    void SetRepeatSettings(const KeyRepeatSettings& settings) { m_repeat = settings; }

    // Milliseconds from an arbitrary start, wrapping at 32 bits; the monotonic clock unless replaced.
    uint32_t TickCount() const;
    // Null restores the monotonic clock.
    void SetTickSource(TickSource source) { m_ticks = std::move(source); }

    // The state of a mouse button or modifier key (the vk numbers); every other key answers up. Asking
    // clears the key's pressed mark.
    KeyQuery QueryKey(int virtualKey);
    // Whether the key is down now, leaving its pressed mark alone.
    bool IsKeyDownNow(int virtualKey);

private:
    KeyQuery Query(int virtualKey, bool takePressed);

    bool m_focused = false;
    KeyboardInput m_keyboard;
    MouseInput m_mouse;
    std::unique_ptr<JoystickDevices> m_joysticks;
    KeyRepeatSettings m_repeat;
    TickSource m_ticks;
};

} // namespace platform
