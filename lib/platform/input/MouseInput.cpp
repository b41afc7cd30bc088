// The mouse as the input layer offers it: the motion, wheel and buttons gathered between two reads, the
// cursor position in the window, the exclusive (relative) mode and the asynchronous button query, fed from
// the window's SDL mouse events.
#include "platform/input/MouseInput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mouse.h>

#include <cmath>

namespace platform {

int MouseInput::ButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        // X1, X2 and the buttons after them keep their order.
        return sdlButton >= SDL_BUTTON_X1 && sdlButton <= 8 ? sdlButton - 1 : -1;
    }
}

void MouseInput::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        m_cursorX = event.motion.x;
        m_cursorY = event.motion.y;
        if (m_acquired) {
            m_dx += event.motion.xrel;
            m_dy += event.motion.yrel;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m_cursorX = event.button.x;
        m_cursorY = event.button.y;
        const int button = ButtonIndex(event.button.button);
        if (button < 0)
            break;
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        m_down[button] = pressed ? 1 : 0;
        if (pressed) {
            m_pressedSinceQuery[button] = 1;
            if (m_acquired)
                m_pressedSinceRead[button] = 1;
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (m_acquired) {
            const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY
                                                                                  : event.wheel.preciseY;
            m_wheel += notches * kWheelNotch;
        }
        break;
    default:
        break;
    }
}

void MouseInput::SetFocus(bool focused)
{
    m_focused = focused;
    if (focused)
        return;
    m_down.fill(0);
    if (m_acquired) {
        m_acquired = false;
        m_lost = true;
    }
}

InputStatus MouseInput::SetExclusive(bool exclusive)
{
    // Without a display there is no pointer to hold: the mode is only remembered. SDL's own mouse state may
    // still name a window of an earlier display session, which it would warp into.
    const bool display = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (display && exclusive != m_exclusive && SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE) != 0)
        return InputStatus::Refused;
    m_exclusive = exclusive;
    return InputStatus::Ok;
}

InputStatus MouseInput::Acquire()
{
    if (!m_focused)
        return InputStatus::NoFocus;
    if (!m_acquired) {
        m_acquired = true;
        m_lost = false;
        m_dx = m_dy = 0;
        m_wheel = 0.0f;
        m_pressedSinceRead.fill(0);
    }
    return InputStatus::Ok;
}

void MouseInput::Unacquire()
{
    m_acquired = false;
    m_lost = false;
    if (m_exclusive && SDL_SetRelativeMouseMode(SDL_FALSE) == 0)
        m_exclusive = false;
}

InputStatus MouseInput::ReadFrame(MouseFrame& frame)
{
    frame = MouseFrame{};
    if (!m_acquired)
        return m_lost ? InputStatus::InputLost : InputStatus::NotAcquired;
    for (size_t i = 0; i < frame.buttons.size(); ++i)
        frame.buttons[i] = (m_down[i] || m_pressedSinceRead[i]) ? 0x80 : 0;
    m_pressedSinceRead.fill(0);
    frame.dx = m_dx;
    frame.dy = m_dy;
    // Whole 1/120 units go out; the rest waits for the next read.
    const float whole = std::trunc(m_wheel);
    frame.wheel = static_cast<int32_t>(whole);
    m_wheel -= whole;
    m_dx = m_dy = 0;
    return InputStatus::Ok;
}

bool MouseInput::TakePressed(int button)
{
    const bool pressed = m_pressedSinceQuery[button] != 0;
    m_pressedSinceQuery[button] = 0;
    return pressed;
}

} // namespace platform
