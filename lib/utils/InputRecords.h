// The records of the three input queues: key events, mouse states and joystick events.
#pragma once

#include <cstdint>

// A key press or release by scan code, or a typed character (scan code 0).
struct KeyEvent {
    static constexpr int32_t kDown = 0;
    static constexpr int32_t kUp = 1;

    // Keyboard scan code 0..255; 0 for a character.
    int32_t scanCode = 0;
    // The character typed; 0 for a scan code.
    int32_t character = 0;
    int32_t kind = kDown;
    // 1 for a key-down made by the keyboard's own auto-repeat.
    uint8_t repeat = 0;

    bool operator==(const KeyEvent&) const = default;
};

// The mouse as one read saw it: buttons held and motion since the previous read.
struct MouseState {
    // 0x1 primary, 0x2 secondary, 0x4 middle, 0x8 to 0x80 buttons 4 to 8.
    int32_t buttons = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    // In 1/120 notches, positive turned away from the user.
    int32_t wheel = 0;

    bool operator==(const MouseState&) const = default;
};

// What changed on one joystick: its axes, buttons, hats or sliders.
struct JoystickEvent {
    static constexpr int32_t kAxes = 1;
    static constexpr int32_t kButtons = 2;
    static constexpr int32_t kHats = 4;
    static constexpr int32_t kSliders = 8;

    int32_t device = 0;
    int32_t kind = kAxes;
    int32_t values[3] = {0, 0, 0};

    bool operator==(const JoystickEvent&) const = default;
};
