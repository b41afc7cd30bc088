// Keeping the screen saver and display power-down away while the program runs.
#pragma once

namespace platform {

// While inhibited the desktop neither starts its screen saver nor powers the display down. Needs a display
// VideoSession; does nothing without one.
void InhibitScreenSaver(bool inhibit);
bool IsScreenSaverInhibited();

} // namespace platform
