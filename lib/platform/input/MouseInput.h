// The mouse as the input layer offers it: the motion, wheel and buttons gathered between two reads, the
// cursor position in the window, the exclusive (relative) mode and the asynchronous button query, fed from
// the window's SDL mouse events.
#pragma once

#include "platform/input/InputStatus.h"

#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>

namespace platform {

// What one read reports: bit 7 of a button byte is set for a button down, motion in counts, the wheel in
// 1/120 notches (positive turned away from the user).
struct MouseFrame {
    // Button 0 is the primary (left) button, 1 the secondary (right), 2 the middle, 3 to 7 the extra ones.
    std::array<uint8_t, 8> buttons{};
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
};

class MouseInput {
public:
    static constexpr int32_t kWheelNotch = 120;

    void HandleEvent(const SDL_Event& event);
    // Losing the focus releases every button and the acquisition.
    void SetFocus(bool focused);

    // Exclusive takes the pointer for the window alone (relative mode, the cursor hidden and held); shared
    // leaves the cursor to the desktop. Refused when the system cannot give relative mode.
    InputStatus SetExclusive(bool exclusive);
    bool IsExclusive() const { return m_exclusive; }

    // Starts gathering motion; refused without the focus.
    InputStatus Acquire();
    void Unacquire();
    bool IsAcquired() const { return m_acquired; }

    // The motion and wheel gathered since the last read, and the buttons: a button counts as down when it
    // is down now or was pressed since the last read, so that a click made between two reads is still seen.
    // Fails with InputLost or NotAcquired when the device is not acquired.
    InputStatus ReadFrame(MouseFrame& frame);

    // The system's swapped-buttons setting. The desktop swaps the buttons itself before they get here, so
    // the answer is false unless set.
    bool ButtonsSwapped() const { return m_swapped; }
    void SetButtonsSwapped(bool swapped) { m_swapped = swapped; }

    // The cursor's last position in the window's client area.
    int32_t CursorX() const { return m_cursorX; }
    int32_t CursorY() const { return m_cursorY; }
    // Button 0 primary, 1 secondary, 2 middle.
    bool IsButtonDown(int button) const { return m_down[button] != 0; }
    // True when the button was pressed since the last call for it; clears that mark.
    bool TakePressed(int button);

private:
    // The device's button number of an SDL button, -1 for buttons beyond the eighth.
    static int ButtonIndex(uint8_t sdlButton);

    std::array<uint8_t, 8> m_down{};
    std::array<uint8_t, 8> m_pressedSinceRead{};
    std::array<uint8_t, 8> m_pressedSinceQuery{};
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    // Fractions of notches from high-resolution wheels are kept in float until they add up.
    float m_wheel = 0.0f;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    bool m_focused = false;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_exclusive = false;
    bool m_swapped = false;
};

} // namespace platform
