// The keyboard as the input layer offers it: a buffer of key presses and releases, the keys held now and the
// asynchronous key query, all fed from the window's SDL key events.
#pragma once

#include "platform/input/InputStatus.h"

#include <SDL2/SDL_events.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// One buffered key event: the keyboard scan code (set-1 code, 1..255) and whether it was a press.
struct BufferedKey {
    uint8_t scanCode = 0;
    bool pressed = false;
};

class KeyboardInput {
public:
    // Events kept between two reads; what arrives beyond this is lost and the next read says so.
    static constexpr size_t kBufferSize = 16;

    // Takes the key presses and releases of the window; SDL's own repeats are not keys of their own and are
    // left out. Keys without a scan code are ignored.
    void HandleEvent(const SDL_Event& event);
    // The window gained or lost the input focus. Losing it releases every held key and the acquisition.
    void SetFocus(bool focused);

    // Starts buffering; refused without the focus. Acquiring an acquired device changes nothing.
    InputStatus Acquire();
    void Unacquire();
    bool IsAcquired() const { return m_acquired; }

    // Moves up to capacity buffered events, oldest first, into out. Fails with InputLost or NotAcquired
    // when the device is not acquired; BufferOverflow when events were lost since the last read (the events
    // kept are still handed out).
    InputStatus ReadBuffered(BufferedKey* out, size_t capacity, size_t& count);
    // The keys held now: bit 7 of state[scan code] is set for every key down, every other byte is 0.
    void ReadImmediate(uint8_t state[256]) const;
    bool IsDown(uint8_t scanCode) const { return m_down[scanCode] != 0; }
    // True when the key was pressed since the last call for it; clears that mark.
    bool TakePressed(uint8_t scanCode);

private:
    void Push(uint8_t scanCode, bool pressed);

    std::array<uint8_t, 256> m_down{};
    std::array<uint8_t, 256> m_pressedSinceQuery{};
    std::array<BufferedKey, kBufferSize> m_buffer{};
    size_t m_head = 0;
    size_t m_count = 0;
    bool m_focused = false;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_overflow = false;
};

} // namespace platform
