// The key-mapping page of the options window, as the UI controller hands it the input while the player
// rebinds a key.
#pragma once

#include "utils/InputRecords.h"

#include <cstdint>

class KeyMapUI {
public:
    virtual ~KeyMapUI() = default;

    // The page is attached and visible.
    virtual bool IsPageVisible() const = 0;
    // An 8-bit key code with the held modifier set (1 Shift, 2 Ctrl, 4 Alt).
    virtual void OnKeyDown(uint8_t code, int32_t modifiers) = 0;
    virtual void OnKeyUp(uint8_t code, int32_t modifiers) = 0;
    virtual void OnMouseInput(const MouseState& state) = 0;
    virtual void OnJoystickInput(const JoystickEvent& event) = 0;
};
