// What the event pump hands the window procedure: one window message made from an SDL event.
#pragma once

#include <cstdint>

namespace platform {

struct WindowEvent {
    enum class Kind : uint8_t {
        // Of no concern to the window procedure (keys, buttons, joysticks: the input devices take those).
        Other,
        // The user, the desktop or a signal (SIGINT, SIGTERM) asks to close; windowId 0 asks the program.
        CloseRequested,
        // Minimised or hidden: the window stops being active.
        Minimised,
        // Shown, restored or maximised: the window is active again.
        Restored,
        FocusGained,
        FocusLost,
        // A move or a resize has ended; the client size may have changed.
        SizeMoveEnded,
        // Part of the window must be drawn again.
        Exposed,
        // One UTF-16 unit of typed text.
        Character,
        // The pointer moved over the window, to (x, y) in client coordinates.
        MouseMoved,
        // The quit request (PostQuit): the pump's caller stops, with the code.
        Quit,
    };

    Kind kind = Kind::Other;
    // The window the event is addressed to; 0 for the whole program.
    uint32_t windowId = 0;
    int32_t x = 0, y = 0;
    char16_t character = 0;
    int32_t code = 0;
};

} // namespace platform
