// The input devices (mouse, keyboard, joysticks) as the window and frame driver ask them: creation for the
// window, the per-frame mouse read, focus notices and the window's typed characters; and the process-wide
// input state behind them, with the asynchronous key query.
#pragma once

#include "platform/window/EventPump.h"

#include <cstdint>

namespace platform {
class InputSystem;
}

// The input devices take their raw input as an SDL event sink of the window's event pump; App adds them to
// its pump when they are installed. Results are 0 or the device layer's error code.
class InputDevices : public platform::SdlEventSink {
public:
    // The devices over the input layer, working through the functions below. The program hands them to
    // App (SetInputDevices) and installs the packet player's hooks (InstallPacketPlayerHooks).
    static InputDevices& Instance();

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

// Makes the input object and the mouse device for the window, in exclusive mode when the client options'
// mouse-exclusive flag is set (or when shared mode is refused, which sets the flag). 0, or the error code
// after a message box naming the failed step.
int32_t CreateMouseInput(void* window);
// Acquires the mouse device; 0, or 1 when there is none.
int32_t AcquireMouse();
// Once per frame: queues the mouse's buttons, motion and wheel as one MouseState, also when nothing moved;
// nothing while the window lacks the focus. 0 or an error code.
int32_t UpdateInputState();
// Releases the mouse device, the keyboard and joystick objects and the input object; always 0.
int32_t ReleaseInput();
// Ends a run's input: releases as ReleaseInput does, and the input layer and the input queues forget the
// window, the focus, every held key and button and every queued event, so that a later run in the same
// process starts as the first did.
void EndInput();
// True when the virtual key is down now or was pressed since the last query of it.
bool IsKeyDown(int virtualKey);

// Gives the packet player the key query, the joystick object and the engine's key filter.
void InstallPacketPlayerHooks();

// The window given to CreateMouseInput, and the input object (null before CreateMouseInput and after
// ReleaseInput), from which the keyboard and joystick objects are made.
void* GetInputWindow();
platform::InputSystem* GetInputObject();

// The input layer that the functions above use: the process-wide one unless a test gives its own (null
// restores it).
void SetInputSystem(platform::InputSystem* system);
platform::InputSystem& GetInputSystem();
