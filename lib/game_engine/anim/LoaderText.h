// Character helpers of the skeleton and animation loaders.
#pragma once

#include "utils/AsciiCase.h"

// Lower-cases A to Z in place; returns the text.
inline char* LowerCaseAscii(char* text)
{
    for (char* c = text; *c; ++c)
        *c = AsciiToLower(*c);
    return text;
}

// The control character of a backslash escape letter: 12 for 'f', 10 for 'n', 9 for 't'; any other
// character unchanged.
constexpr char EscapeLetterToControl(char letter)
{
    return letter == 'f' ? '\f' : letter == 'n' ? '\n' : letter == 't' ? '\t' : letter;
}
