// Classification of 16-bit text units that does not depend on the process locale: the letter-or-digit test
// that names typed by players are checked with.
#pragma once

// Whether the UTF-16 unit is a letter or a decimal digit: ASCII letters and digits, and the letters and
// digits of the Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic, Devanagari, Thai, Georgian, Hangul, kana,
// Bopomofo, CJK and full-width blocks. Surrogates, marks, punctuation, symbols and spaces are not.
bool IsWideLetterOrDigit(char16_t unit);
