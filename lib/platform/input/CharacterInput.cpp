// The control characters that key presses type, and which character units show as text.
#include "platform/input/CharacterInput.h"

namespace platform {
namespace {

// The letter a Control combination types: the key's letter on Latin layouts, the letter of the key's
// place on others.
char ControlLetter(const SDL_Keysym& key)
{
    if (key.sym >= 'a' && key.sym <= 'z')
        return static_cast<char>(key.sym);
    if (key.sym >= 0x80 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
    return 0;
}

} // namespace

char16_t ControlCharacter(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN)
        return 0;
    const SDL_Keysym& key = event.key.keysym;
    if ((key.mod & KMOD_ALT) != 0)
        return 0;
    if ((key.mod & KMOD_CTRL) != 0) {
        const char letter = ControlLetter(key);
        return letter ? static_cast<char16_t>(letter - 'a' + 1) : 0;
    }
    switch (key.sym) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

bool IsPrintableCharacter(uint16_t unit)
{
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
        return false;
    return unit != 0xFFFE && unit != 0xFFFF;
}

} // namespace platform
