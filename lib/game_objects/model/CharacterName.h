// The rules of character names: what may be typed, and what may be sent as a new character's name.
#pragma once

#include <string_view>

// Letters and digits only (the name ends at its first 0 unit) and fewer than 32 of them; the empty name
// passes. Letters and digits are those of Unicode, whatever the process locale says.
bool IsPartialCharacterName(std::u16string_view name);
// A partial name of at least 3 units.
bool IsCompleteCharacterName(std::u16string_view name);
