// The system's mouse pointer: whether it shows, and where it is on the screen.
#pragma once

#include <cstdint>

namespace platform {

// Shows or hides the pointer over the program's windows; returns whether it was shown before. Without a
// display nothing changes and the answer is false.
bool ShowSystemCursor(bool show);

// The pointer's position in screen coordinates; (0, 0) without a display.
void GetGlobalCursorPosition(int32_t& x, int32_t& y);

} // namespace platform
