// Conversion between 8-bit texts and 16-bit UIStrings without a code page (byte b is unit b), and
// ASCII-only case-folded copies of 16-bit texts.
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <string>

// Narrows unit by unit into out, resized to the unit count. At the first unit above 255 it writes a NUL at
// that place and returns false, so out holds the converted prefix followed by a NUL.
bool WideToNarrow(const UIString& text, std::string& out);

// Narrows a NUL-terminated 16-bit text (or a UIString) into a caller's buffer of bufferSize bytes, always
// NUL-terminated when bufferSize > 0. False at the first unit above 255 (the prefix before it stays in the
// buffer) and false when the text doesn't fit (the buffer then holds as much as fits).
bool WideToNarrowBuffer(const char16_t* text, char* buffer, size_t bufferSize);
bool WideToNarrowBuffer(const UIString& text, char* buffer, size_t bufferSize);

// Widens every byte to the unit of the same value; replaces out and returns the unit count.
size_t NarrowToWide(const std::string& text, UIString& out);

// A UIString from a NUL-terminated 8-bit text; null gives the empty string.
UIString MakeWideString(const char* text);

// Copies with only the 26 ASCII letters changed.
UIString WideToLowerCopy(const UIString& text);
UIString WideToUpperCopy(const UIString& text);
