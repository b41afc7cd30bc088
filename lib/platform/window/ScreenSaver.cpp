// Screen-saver inhibition over SDL2.
#include "platform/window/ScreenSaver.h"

#include <SDL2/SDL.h>

namespace platform {

// Both functions first ask whether SDL's video subsystem is up; without it the setter does nothing
// and the query answers false.
void InhibitScreenSaver(bool inhibit)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (inhibit)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool IsScreenSaverInhibited()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !SDL_IsScreenSaverEnabled();
}

} // namespace platform
