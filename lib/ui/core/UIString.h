// The UI text type and its conversions to and from 8-bit text.
#pragma once

#include <string>
#include <string_view>

// Every property value and every text the UI shows: 16-bit code units.
using UIString = std::u16string;

// Widens each byte with sign extension: bytes 0x80..0xFF become 0xFF80..0xFFFF, whatever the sign of char.
UIString UINarrowToWide(std::string_view text);
// Keeps the low 8 bits of each code unit.
std::string UIWideToNarrow(std::u16string_view text);
// Removes leading and trailing blanks, line feeds and tabs (carriage returns stay).
UIString UITrimWhitespace(std::u16string_view text);
