// The rules that check and clean what a player types for an outfit: its name, a rank title and the message
// of the day. Texts are UTF-16; a unit is one 16-bit character.
#pragma once

#include "utils/UIString.h"

#include <cstddef>
#include <string_view>

// A test of one unit, as the name and title rules use it.
using OutfitUnitTest = bool (*)(char16_t unit);

inline constexpr size_t kOutfitNameMinUnits = 3;
inline constexpr size_t kOutfitNameMaxUnits = 32;
inline constexpr size_t kOutfitTitleMaxUnits = 32;
inline constexpr size_t kOutfitMessageMaxUnits = 256;

// A letter or digit (by the classification of typed names, whatever the process locale) or one of the 27
// punctuation characters " !@#$%^&*()_-+=[]:;,./?<>'\"".
bool IsOutfitNameChar(char16_t unit);
// White space: the ASCII controls tab to carriage return, the space and the Unicode space separators. Of the
// name characters only the space is white space.
bool IsOutfitWhiteSpace(char16_t unit);

// Every unit passes the test, the first is not white space, no two white spaces follow each other, and at
// most maximum units (0: no limit).
bool CheckOutfitText(std::u16string_view text, OutfitUnitTest test, size_t maximum);
// As CheckOutfitText, with at least minimum units and the last not white space.
bool CheckOutfitTextStrict(std::u16string_view text, OutfitUnitTest test, size_t minimum, size_t maximum);
bool CheckOutfitNameForm(std::u16string_view text);
bool CheckOutfitName(std::u16string_view text);
bool CheckOutfitTitle(std::u16string_view text);

// Drops the units that fail the test, leading white space and every white space after another, stops after
// maximum written units (0: no limit) and removes a trailing white space. out is exactly what was kept; false
// when a minimum is given and fewer units remain.
bool NormalizeOutfitText(std::u16string_view text, UIString& out, OutfitUnitTest test, size_t minimum,
                         size_t maximum);
bool NormalizeOutfitName(std::u16string_view text, UIString& out);
bool IsValidOutfitName(std::u16string_view text);
// Titles may be empty: always true.
bool NormalizeOutfitTitle(std::u16string_view text, UIString& out);
bool IsValidOutfitTitle(std::u16string_view text);

// Space, newline, carriage return and tab trimmed from both ends, every 0 unit removed, cut to 256 units.
// Always true.
bool NormalizeMessageOfTheDay(std::u16string_view text, UIString& out);
bool CheckMessageOfTheDay(std::u16string_view text);
// At most 256 units and no 0 unit.
bool IsValidMessageOfTheDay(std::u16string_view text);
