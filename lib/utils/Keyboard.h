// The keyboard device as the frame sees it: read once at the start of a frame, tidied at its end, and told
// when the window's focus comes and goes.
#pragma once

#include <cstdint>

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Turns what the keyboard reported since the last frame into key events.
    virtual void BeginFrame() = 0;
    // Forgets the keys released during the frame.
    virtual void EndFrame() = 0;
    virtual void NotifyLostFocus() = 0;
    // Returns the millisecond tick count at which the held keys were stamped.
    virtual uint32_t NotifyGotFocus() = 0;
};
