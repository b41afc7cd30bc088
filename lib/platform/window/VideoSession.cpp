// SDL subsystem holds.
#include "platform/window/VideoSession.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace platform {

namespace {

Uint32 Flags(VideoSession::Kind kind)
{
    return kind == VideoSession::Kind::Display ? SDL_INIT_VIDEO : SDL_INIT_EVENTS;
}

// The drivers the environment names a display for. Left to itself SDL goes on to a driver that draws nowhere
// when the named display does not answer, and a window would then run unseen; an explicit SDL_VIDEODRIVER
// (an offscreen one included) still decides, since SDL reads it before the hint.
// True when it asked for the drivers (a driver asked for with a higher priority stands).
bool RestrictToNamedDisplays()
{
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && value[0] != '\0';
    };
    const bool x11 = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    return (x11 || wayland) && SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland"
                                                                 : x11          ? "x11"
                                                                                : "wayland");
}

} // namespace

std::unique_ptr<VideoSession> VideoSession::Start(Kind kind, std::string& error)
{
    const bool restricted = kind == Kind::Display && RestrictToNamedDisplays();
    if (SDL_InitSubSystem(Flags(kind)) != 0) {
        error = SDL_GetError();
        if (restricted)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return nullptr;
    }
    return std::unique_ptr<VideoSession>(new VideoSession(kind, restricted));
}

// The drivers it asked for go with it: a later start (of a session or of a dialog's display check) follows
// the environment of its own time.
VideoSession::~VideoSession()
{
    SDL_QuitSubSystem(Flags(kind_));
    if (restricted_)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

std::string VideoSession::DriverName() const
{
    const char* driver = kind_ == Kind::Display ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

} // namespace platform
