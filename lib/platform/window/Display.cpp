// Display areas through SDL, or the values a test put in their place.
#include "platform/window/Display.h"

#include "platform/window/VideoSession.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// Window areas come from an override when one is set, else from SDL's display 0, else from a fixed
// fallback. Each override is separate, so one can be replaced while the other still follows the
// display. The display checks ignore both and look at the environment and at SDL itself.
std::optional<ScreenRect> g_desktop, g_usable;

ScreenRect FromSdl(const SDL_Rect& r)
{
    return ScreenRect{r.x, r.y, r.x + r.w, r.y + r.h};
}

constexpr ScreenRect kNoDisplay{0, 0, 1024, 768};

} // namespace

ScreenRect DesktopBounds()
{
    if (g_desktop)
        return *g_desktop;
    SDL_Rect r;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &r) != 0)
        return kNoDisplay;
    return FromSdl(r);
}

ScreenRect UsableBounds()
{
    if (g_usable)
        return *g_usable;
    SDL_Rect r;
    // Falling back through DesktopBounds lets a desktop override answer here too.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(0, &r) != 0)
        return DesktopBounds();
    return FromSdl(r);
}

bool DisplayNamed()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

bool DisplayAnswers(std::string& reason)
{
    if (!DisplayNamed()) {
        reason = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    std::string error;
    // The returned session is a temporary that ends with this test, so a caller still has to start
    // its own.
    if (VideoSession::Start(VideoSession::Kind::Display, error))
        return true;
    std::string named = "of SDL_VIDEODRIVER";
    // DISPLAY comes last and so replaces WAYLAND_DISPLAY in the message when both are set.
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0')
            named = std::string(value) + " (" + variable + ")";
    reason = "the display " + named + " does not answer: " + error;
    return false;
}

void SetDisplayBoundsOverride(const ScreenRect* desktop, const ScreenRect* usable)
{
    g_desktop = desktop ? std::optional<ScreenRect>(*desktop) : std::nullopt;
    g_usable = usable ? std::optional<ScreenRect>(*usable) : std::nullopt;
}

} // namespace platform
