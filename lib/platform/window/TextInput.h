// Text typed into the program's windows, as the 16-bit character units the client works in.
#pragma once

#include <SDL2/SDL_events.h>

#include <string>
#include <string_view>

namespace platform {

// Lets the desktop deliver composed text (dead keys, input methods) to the focused window. SDL starts
// it with the video subsystem; the window layer keeps it on.
void StartTextInput();

// Appends the character units an SDL event types, in the order the window's character messages carry
// them: the text of SDL_TEXTINPUT as UTF-16 units, and the control character of a key press
// (ControlCharacter); nothing for other events.
void AppendTypedCharacters(const SDL_Event& event, std::u16string& out);

// Appends the UTF-16 units of a UTF-8 text: characters beyond the first 65,536 as surrogate pairs;
// malformed, overlong and surrogate sequences as one U+FFFD each.
void AppendUtf16Units(std::string_view utf8, std::u16string& out);

} // namespace platform
