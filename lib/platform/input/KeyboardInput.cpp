// The keyboard as the input layer offers it: a buffer of key presses and releases, the keys held now and the
// asynchronous key query, all fed from the window's SDL key events.
#include "platform/input/KeyboardInput.h"

#include "platform/input/ScanCodes.h"

#include <algorithm>

namespace platform {

void KeyboardInput::HandleEvent(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    if (event.key.repeat != 0)
        return;
    const uint8_t scanCode = ScanCodeFromSdl(event.key.keysym.scancode);
    if (scanCode == 0)
        return;
    const bool pressed = event.type == SDL_KEYDOWN;
    if (pressed)
        m_pressedSinceQuery[scanCode] = 1;
    // A release of a key this device never saw go down (held when the focus came) still reaches the buffer,
    // as the hardware reports it.
    m_down[scanCode] = pressed ? 1 : 0;
    if (m_acquired)
        Push(scanCode, pressed);
}

void KeyboardInput::Push(uint8_t scanCode, bool pressed)
{
    if (m_count == kBufferSize) {
        m_overflow = true;
        return;
    }
    m_buffer[(m_head + m_count) % kBufferSize] = {scanCode, pressed};
    ++m_count;
}

void KeyboardInput::SetFocus(bool focused)
{
    m_focused = focused;
    if (focused)
        return;
    m_down.fill(0);
    if (m_acquired) {
        m_acquired = false;
        m_lost = true;
    }
    m_head = m_count = 0;
    m_overflow = false;
}

InputStatus KeyboardInput::Acquire()
{
    if (!m_focused)
        return InputStatus::NoFocus;
    if (!m_acquired) {
        m_acquired = true;
        m_lost = false;
        m_head = m_count = 0;
        m_overflow = false;
    }
    return InputStatus::Ok;
}

void KeyboardInput::Unacquire()
{
    m_acquired = false;
    m_lost = false;
    m_head = m_count = 0;
    m_overflow = false;
}

InputStatus KeyboardInput::ReadBuffered(BufferedKey* out, size_t capacity, size_t& count)
{
    count = 0;
    if (!m_acquired)
        return m_lost ? InputStatus::InputLost : InputStatus::NotAcquired;
    count = std::min(capacity, m_count);
    for (size_t i = 0; i < count; ++i)
        out[i] = m_buffer[(m_head + i) % kBufferSize];
    m_head = (m_head + count) % kBufferSize;
    m_count -= count;
    if (m_overflow) {
        m_overflow = false;
        return InputStatus::BufferOverflow;
    }
    return InputStatus::Ok;
}

void KeyboardInput::ReadImmediate(uint8_t state[256]) const
{
    for (size_t i = 0; i < 256; ++i)
        state[i] = m_down[i] ? 0x80 : 0;
}

bool KeyboardInput::TakePressed(uint8_t scanCode)
{
    const bool pressed = m_pressedSinceQuery[scanCode] != 0;
    m_pressedSinceQuery[scanCode] = 0;
    return pressed;
}

} // namespace platform
