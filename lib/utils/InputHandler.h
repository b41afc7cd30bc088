// The receiver of a frame's input: the input dispatcher calls it once per queued record, once per frame with
// the joystick object, and, while a recording plays back, once per recorded server message.
#pragma once

#include "utils/InputRecords.h"

#include <cstdint>

class Joystick;

// Every operation does nothing unless a receiver overrides it.
class InputHandler {
public:
    virtual ~InputHandler() = default;

    // Once per frame with the frame's mouse states merged into one; not called when none was queued.
    virtual void OnMouseState(const MouseState& /*state*/) {}
    virtual void OnJoystickEvent(const JoystickEvent& /*event*/) {}
    // Only from a recording.
    virtual void OnReservedEvent(int32_t /*value*/) {}
    virtual void OnKeyUp(int32_t /*scanCode*/, int32_t /*character*/) {}
    // For every key-down record, OnKeyDown first (flag false for live input), then OnKeyInput.
    virtual void OnKeyDown(int32_t /*scanCode*/, int32_t /*character*/, bool /*flag*/) {}
    virtual void OnKeyInput(int32_t /*scanCode*/, int32_t /*character*/, bool /*repeat*/) {}
    virtual void OnJoystick(Joystick& /*joystick*/) {}
    // While a recording plays back: one recorded server message, exactly as it was received, without its
    // length prefix.
    virtual void OnReservedPair(const uint8_t* /*bytes*/, int32_t /*length*/) {}
};
