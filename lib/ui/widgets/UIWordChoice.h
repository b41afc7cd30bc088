// Properties whose value is one word of a fixed list: the word's position is the stored number.
#pragma once

#include "ui/core/UIString.h"
#include "utils/AsciiCase.h"

#include <cstdint>
#include <initializer_list>

// Sets value to the position of the word that equals the text (ASCII case ignored); false, leaving the value,
// when no word does.
inline bool UIParseWordChoice(std::u16string_view text, std::initializer_list<const char*> words,
                              int32_t& value)
{
    int32_t index = 0;
    for (const char* word : words) {
        if (AsciiEqualsNoCase(text, UINarrowToWide(word))) {
            value = index;
            return true;
        }
        ++index;
    }
    return false;
}

// The word at the value's position; false for a value outside the list.
inline bool UIFormatWordChoice(UIString& text, std::initializer_list<const char*> words, int32_t value)
{
    if (value < 0 || value >= static_cast<int32_t>(words.size()))
        return false;
    text = UINarrowToWide(words.begin()[value]);
    return true;
}
