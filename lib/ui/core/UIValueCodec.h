// The text forms of property values: one parse and one format operation per value kind.
#pragma once

#include "ui/core/UIString.h"
#include "ui/core/UITypes.h"

#include <string_view>
#include <vector>

// Parses fail with false and leave the destination exactly as it was. Numbers are read and written without
// locale; blanks are the ASCII space, tab, line feed, vertical tab, form feed and carriage return only. The
// lenient reads of several numbers (pairs, points, rectangles, point lists) note a text they took only in
// part with UIPropertyNotes, so that the markup loader can report it.

// Exactly "true" or "false", ASCII case ignored; no blanks around.
bool UIParseBoolean(std::u16string_view text, bool& value);
// Optional leading blanks, optional '-', digits to the end. Digits beyond 32 bits wrap, so an unsigned value
// written as its signed form reads back to the same bits.
bool UIParseInteger(std::u16string_view text, int& value);
bool UIParseInteger(std::u16string_view text, unsigned& value);
bool UIParseInteger(std::u16string_view text, long& value);
// Optional leading blanks, optional '-', then only digits and '.', at least one; the longest decimal prefix
// of those is the value («1.2.3» gives 1.2, «.» gives 0).
bool UIParseFloat(std::u16string_view text, float& value);
// Two numbers around the first ','; each is read leniently (sign, digits, fraction, exponent) and stops at
// the first character that does not fit; a part without a number gives 0.
bool UIParseFloatPair(std::u16string_view text, UIFloatPoint& value);
// As UIParseFloatPair with integers.
bool UIParsePoint(std::u16string_view text, UIPoint& value);
// Four integers after the start and after each of the first three commas.
bool UIParseRect(std::u16string_view text, UIRect& value);
// An even number of numbers separated by ','. At most 127 commas are considered, giving at most 64 points.
bool UIParsePointList(std::u16string_view text, std::vector<UIFloatPoint>& value);
// '#' and three hex pairs (R, G, B) after optional blanks and before optional blanks; alpha becomes 255.
bool UIParseColor(std::u16string_view text, UIColor& value);
// "horizontal" gives 0, "vertical" gives 1, ASCII case ignored.
bool UIParseOrientation(std::u16string_view text, int& value);

// Formats replace the whole destination text and return true.
bool UIFormatBoolean(UIString& text, bool value);
bool UIFormatInteger(UIString& text, int value);
bool UIFormatInteger(UIString& text, unsigned value);
bool UIFormatInteger(UIString& text, long value);
// Three decimals, always («2.000», «0.123»).
bool UIFormatFloat(UIString& text, float value);
bool UIFormatFloatPair(UIString& text, const UIFloatPoint& value);
bool UIFormatPoint(UIString& text, const UIPoint& value);
bool UIFormatRect(UIString& text, const UIRect& value);
// Points joined by ","; an empty list writes the empty text.
bool UIFormatPointList(UIString& text, const std::vector<UIFloatPoint>& value);
// "#RRGGBB" in upper-case hex; the alpha byte is not written.
bool UIFormatColor(UIString& text, const UIColor& value);
// 1 gives "Vertical", every other value "Horizontal".
bool UIFormatOrientation(UIString& text, int value);
