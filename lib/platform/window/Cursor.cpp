// The pointer over SDL2.
#include "platform/window/Cursor.h"

#include <SDL2/SDL.h>

namespace platform {

// Both functions check that SDL's video subsystem is up before they touch the pointer.
bool ShowSystemCursor(bool show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    // The query must come before the change, or the new state would be returned.
    const bool was = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return was;
}

void GetGlobalCursorPosition(int32_t& x, int32_t& y)
{
    int sx = 0, sy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_GetGlobalMouseState(&sx, &sy);
    x = sx;
    y = sy;
}

} // namespace platform
