// SDL subsystem holds.
#include "platform/window/VideoSession.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

Uint32 Flags(VideoSession::Kind kind)
{
    return kind == VideoSession::Kind::Display ? SDL_INIT_VIDEO : SDL_INIT_EVENTS;
}

} // namespace

std::unique_ptr<VideoSession> VideoSession::Start(Kind kind, std::string& error)
{
    if (SDL_InitSubSystem(Flags(kind)) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<VideoSession>(new VideoSession(kind));
}

VideoSession::~VideoSession()
{
    SDL_QuitSubSystem(Flags(kind_));
}

std::string VideoSession::DriverName() const
{
    const char* driver = kind_ == Kind::Display ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

} // namespace platform
