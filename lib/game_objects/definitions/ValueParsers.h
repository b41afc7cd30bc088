// The value parsers that every definition class fills its members with, the word splitter they build on,
// and the reader of the number in a numbered key.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EulerAngles16;
struct Vector3d;

// Each parser takes the value text first (a null text reads as empty) and writes its target only when it
// returns true, unless it says otherwise. Numbers are read the way the C library's "%d", "%u", "%f", strtol
// and strtod read them, whatever the locale: leading blanks and a sign are taken and trailing text is
// ignored ("12abc" gives 12, "5 6" gives 5); "inf", "nan" and values beyond the target's range are no
// numbers.

// "%d": a signed integer, saturated at the 32-bit limits.
bool ParseInt(const char* text, int32_t& target);
// "%u": as "%d", the value taken modulo 2^32 ("-1" gives 4294967295).
bool ParseUnsigned(const char* text, uint32_t& target);
// "%f".
bool ParseFloat(const char* text, float& target);
// Whole milliseconds ("%d") stored as seconds.
bool ParseMilliseconds(const char* text, float& seconds);
// "true" or "1" give true, "false" or "0" false, in any case; any other text (also with blanks around it)
// fails.
bool ParseBool(const char* text, bool& target);
// The four words of ParseBool: true sets the mask's bits in the flag word, false clears them.
bool ParseFlag(const char* text, uint32_t& flags, uint32_t mask);
// The whole text as one name, blanks and all; a null text gives "null". Always true.
bool ParseName(const char* text, InternedName& target);
// The words of the text (SplitWords), each interned and appended. Always true.
bool ParseNameList(const char* text, std::vector<InternedName>& target);
// Integers as strtol reads them, one after the other from where the last one ended, until none can be read
// ("1 2 3" gives 1, 2, 3; "1,2" gives 1 alone); each is saturated to 32 bits and appended. True when at
// least one was appended.
bool ParseIntList(const char* text, std::vector<int32_t>& target);
// As ParseIntList with decimal numbers, each stored as float.
bool ParseFloatList(const char* text, std::vector<float>& target);
// Exactly three words, each "%f", written in order. False with any other number of words (nothing is
// written then); a word that is no number ends the parse there, the components before it staying written.
bool ParseVector3(const char* text, float& x, float& y, float& z);
bool ParseVector3(const char* text, Vector3d& target);
// "%f" degrees, stored in angle units (16384 to a turn) rounded to the nearest integer.
bool ParseAngle(const char* text, int32_t& target);
// Three angles, with the word rules of ParseVector3.
bool ParseAngles3(const char* text, int32_t& first, int32_t& second, int32_t& third);
bool ParseAngles3(const char* text, EulerAngles16& target);
// The first word interned into the name, the second ("%f") into the first number and the third into the
// second number; further words are ignored, and a word that is no number leaves its number. A text without
// words changes nothing. Always true.
bool ParseNameAndFloats(const char* text, InternedName& name, float& first, float& second);
// The C library's strtol, strtod and a rounded strtod, for the members that a key always writes: text that
// is no number stores 0. Always true.
// A base-10 integer, saturated at the 32-bit limits.
bool ParseLong(const char* text, int32_t& target);
// A decimal number stored as float.
bool ParseDouble(const char* text, float& target);
// A decimal number rounded to the nearest integer (ties to even), saturated at the 32-bit limits.
bool ParseRounded(const char* text, int32_t& target);
// Stores the value at the index that the key gives after its prefix ("%d", 0 to 4095), growing the list
// with "null" names up to it. False, the list unchanged, when the key has no valid index.
bool ParseIndexedName(const char* keyText, const char* prefix, InternedName value,
                      std::vector<InternedName>& target);

// Splits a text into words at blanks (space, tab, line feed, vertical tab, form feed, carriage return).
// A ' or " opens a quote that runs to the same character and keeps blanks: the word collected so far
// continues inside it, and the closing quote ends the word even when it is empty ('' is one empty word). A
// word still open at the end, also inside an unclosed quote, is kept when it is not empty. Appends; always
// true.
bool SplitWords(const char* text, std::vector<std::string>& words);

// The highest number that a numbered key may carry unless its grammar allows less: list members are grown
// up to it, so a key may never make a definition allocate more.
constexpr int32_t kMaxKeyIndex = 4095;

// The number of a numbered key, from the text after the key's prefix: a base-10 integer with optional
// leading blanks and sign, trailing text ignored. Without digits the key reads as number 0, as strtol gives
// it, unless digitsRequired. Nothing when the number lies outside min..max, or when digits are required and
// missing: the caller then treats the key as its grammar treats a key without a valid number.
std::optional<int32_t> ParseKeyIndex(const char* text, int32_t min, int32_t max, bool digitsRequired = false);
// The same in a base from 2 to 10 (digits 0 to base - 1), with the characters that the number took, blanks
// and sign included (0 when no digits were read), for grammars that go on after the number.
std::optional<int32_t> ParseKeyIndex(const char* text, int32_t min, int32_t max, bool digitsRequired,
                                     int base, size_t& length);

// Whether the key's text begins with the prefix, compared without ASCII case.
bool KeyHasPrefix(InternedName key, const char* prefix);

// The interned name "null" that definitions and catalogues use for no name, the same name that the text
// "null" in a resource gives.
InternedName NullName();
