// The desktop the windows live on: its whole area and the part left to windows (without panels and docks).
#pragma once

#include "platform/window/ScreenRect.h"

#include <string>

namespace platform {

// The first display's area in screen coordinates, from SDL's video subsystem (which must be running).
// Without a display the area is 1024 x 768 at the origin.
ScreenRect DesktopBounds();
// The part of the first display that windows may cover: the desktop less task bars, panels and docks.
ScreenRect UsableBounds();

// True when a window can be asked for: DISPLAY or WAYLAND_DISPLAY names a display, or SDL_VIDEODRIVER names
// the driver to use (an offscreen one included). Reads the environment only; the display may still refuse.
bool DisplayNamed();
// True when a window can be opened: a display is named and SDL's video starts on it (on the named driver,
// or on X11 or Wayland as DISPLAY and WAYLAND_DISPLAY say, never on one that draws nowhere). Otherwise false,
// with the reason in one line.
bool DisplayAnswers(std::string& reason);

// Replaces what the two functions answer, so that window placement can be tried on any desktop; null
// arguments return to the display's own values.
void SetDisplayBoundsOverride(const ScreenRect* desktop, const ScreenRect* usable);

} // namespace platform
