// The characters that the window's key and text events type, as the 16-bit units of a character message:
// text as UTF-16 units, and the control characters of Backspace (8), Tab (9), Enter (13), Escape (27) and
// Control with a letter (1..26).
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>

namespace platform {

// Appends the characters the event types to units; most events type none. Text events give their text;
// key presses give the control characters, again on every repeat while the key is held. With Alt held no
// control character is typed, with Control only the letters type theirs.
void TranslateCharacters(const SDL_Event& event, std::u16string& units);

// Whether a character unit is shown as text: every unit but the C0 and C1 control characters and the two
// non-characters 0xFFFE and 0xFFFF. Surrogates count, so both halves of a pair arrive as text.
bool IsPrintableCharacter(uint16_t unit);

} // namespace platform
