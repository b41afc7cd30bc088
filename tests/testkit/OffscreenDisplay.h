// Window tests without a screen: SDL's offscreen video driver (windows, GL contexts over EGL, no real
// display), and a desktop of any size for window placement.
#pragma once

#include "platform/window/Display.h"

#include <SDL2/SDL.h>

#include <optional>
#include <string>

namespace testkit {

// While it lives, every start of SDL's video uses the offscreen driver, whatever DISPLAY or SDL_VIDEODRIVER
// say; the driver asked for before comes back with its end, so that a later test's window or dialog finds
// the display it names.
class OffscreenVideo {
public:
    OffscreenVideo()
    {
        if (const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER))
            m_before = driver;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    ~OffscreenVideo()
    {
        if (m_before)
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, m_before->c_str(), SDL_HINT_OVERRIDE);
        else
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    OffscreenVideo(const OffscreenVideo&) = delete;
    OffscreenVideo& operator=(const OffscreenVideo&) = delete;

private:
    std::optional<std::string> m_before;
};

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
