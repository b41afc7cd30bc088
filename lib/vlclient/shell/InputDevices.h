// What the window and frame driver ask of the input devices (mouse, keyboard, joysticks): creation for the
// window, the per-frame mouse read, focus notices and the window's typed characters.
#pragma once

#include "platform/window/EventPump.h"

#include <cstdint>

// The input devices take their raw input as an SDL event sink of the window's event pump; App adds them to
// its pump when they are installed. Results are 0 or the device layer's error code.
class InputDevices : public platform::SdlEventSink {
public:
    // Creates the mouse for the window (null when the program runs without one); a failure has shown its
    // own message box.
    virtual int32_t CreateMouseInput(void* window) = 0;
    // 0, or 1 when there is no mouse.
    virtual int32_t AcquireMouse() = 0;
    // Queues this frame's mouse state; called once per frame before the engine's frame.
    virtual int32_t UpdateInputState() = 0;
    // The keyboard's focus notices (Win32Keyboard::NotifyGotFocus and NotifyLostFocus).
    virtual void NotifyGotFocus() = 0;
    virtual void NotifyLostFocus() = 0;
    // One typed character unit: queued as a key event with scan code 0, the character, kind 0 (down) and
    // no repeat.
    virtual void QueueCharacter(char16_t character) = 0;
};
