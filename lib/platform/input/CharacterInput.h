// The characters that key presses type besides text: the control characters of the desktop's character
// messages, Backspace (8), Tab (9), Enter (13), Escape (27) and Control with a letter (1..26); and which
// character units show as text.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>

namespace platform {

// The control character a key press types, again on each of SDL's repeats while the key is held; 0 for
// every other event. With Alt held no key types one, with Control only the letters do. Text arrives in the
// window's text events, which SDL keeps free of control characters.
char16_t ControlCharacter(const SDL_Event& event);

// Whether a character unit is shown as text: every unit but the C0 and C1 control characters and the two
// non-characters 0xFFFE and 0xFFFF. Surrogates count, so both halves of a pair arrive as text.
bool IsPrintableCharacter(uint16_t unit);

} // namespace platform
