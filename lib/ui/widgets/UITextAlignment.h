// The horizontal and vertical text alignments shared by text widgets and the styles that draw labels.
#pragma once

#include "ui/core/UIString.h"

#include <string_view>

enum TextAlignment : int {
    TextAlignmentLeft = 0,
    TextAlignmentCenter = 1,
    TextAlignmentRight = 2,
};

enum TextAlignmentVertical : int {
    TextAlignmentTop = 0,
    TextAlignmentMiddle = 1,
    TextAlignmentBottom = 2,
};

// The text must be non-empty and a case-insensitive beginning of one of the three names, tried in value
// order ("L", "c" and "b" are accepted). False, with the value unchanged, when nothing matches.
bool UIParseTextAlignment(std::u16string_view text, int& value);
bool UIParseTextAlignmentVertical(std::u16string_view text, int& value);

// 0 and 1 give the first two names, every other value the third.
bool UIFormatTextAlignment(UIString& text, int value);
bool UIFormatTextAlignmentVertical(UIString& text, int value);
