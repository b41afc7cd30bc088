// Window tests without a screen: SDL's offscreen video driver (windows, GL contexts over EGL, no real
// display), and a desktop of any size for window placement.
#pragma once

#include "platform/window/Display.h"

#include <SDL2/SDL.h>

namespace testkit {

// Makes the next start of SDL's video use the offscreen driver, whatever DISPLAY or SDL_VIDEODRIVER say.
inline void UseOffscreenVideo()
{
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
}

// While it lives the window layer sees this desktop and work area.
class DisplayBounds {
public:
    DisplayBounds(const platform::ScreenRect& desktop, const platform::ScreenRect& usable)
    {
        platform::SetDisplayBoundsOverride(&desktop, &usable);
    }
    ~DisplayBounds() { platform::SetDisplayBoundsOverride(nullptr, nullptr); }
    DisplayBounds(const DisplayBounds&) = delete;
    DisplayBounds& operator=(const DisplayBounds&) = delete;
};

} // namespace testkit
