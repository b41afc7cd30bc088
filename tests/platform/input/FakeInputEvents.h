// SDL events built by hand, standing in for what a window's pump takes from SDL.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <cstring>

namespace inputtest {

// Builds SDL events field by field so that input code can be driven without a window or a running
// SDL event queue. Each helper starts from a zeroed event, sets the type and fills in the members
// of the union that belong to that type, so whatever is not set reads as zero. The results are
// returned by value and can be passed straight to a HandleEvent call.
inline SDL_Event Key(SDL_Scancode scancode, bool down, bool sdlRepeat = false, SDL_Keycode sym = SDLK_UNKNOWN,
                     uint16_t mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = sdlRepeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// Text that does not fit the event's fixed array is cut by bytes, which may split a multi-byte
// character. The last byte is never written and stays zero from the initialiser, so the string is
// terminated.
inline SDL_Event Text(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

inline SDL_Event Focus(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

// Position and movement are independent: nothing derives dx and dy from an earlier event, so a
// test may pass values that do not agree.
inline SDL_Event Motion(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

// The number is stored as given, so buttons without an SDL name, such as 8 or 9, can be sent too.
inline SDL_Event Button(uint8_t button, bool down, int32_t x = 0, int32_t y = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event Wheel(float notches, bool flipped = false)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = notches;
    // The whole-notch field drops the fraction, so 0.25 notches give y = 0 and only preciseY keeps
    // the movement.
    event.wheel.y = static_cast<int32_t>(notches);
    // Flipping marks the direction only; the sign of the amounts stays, and the receiver has to
    // turn it round.
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

} // namespace inputtest
