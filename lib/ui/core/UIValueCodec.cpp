// Parsing and formatting of property value texts, independent of locale.
#include "ui/core/UIValueCodec.h"

#include "ui/core/UIPropertyNotes.h"
#include "utils/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Turns property value texts into booleans, numbers, points, rectangles, point lists and colours,
// and back into text. Single numbers go through strict checks that refuse foreign characters,
// while comma-separated values go through lenient readers that take the numeric prefix of each
// part. Points and rectangles first try a one-pass reader for plain integers. When the lenient
// path used only part of a text, UIPropertyNotes is told, if it is collecting. A parser that
// returns false leaves the caller's value as it was.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Gives 0 to 15 for a digit in either case and -1 for anything else, which the colour parser takes
// as a refusal.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Returns text.size() when nothing but blanks is left, so callers compare the result with the size
// before they read a character.
size_t SkipBlanks(std::u16string_view text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// Accumulates decimal digits modulo 2^32, so over-long numbers keep their low 32 bits.
uint32_t AccumulateDigits(std::u16string_view text, size_t& pos)
{
    uint32_t value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // Unsigned arithmetic wraps by definition, where signed overflow would be undefined:
        // 4294967297 comes out as 1.
        value = value * 10u + static_cast<uint32_t>(text[pos] - u'0');
        ++pos;
    }
    return value;
}

int32_t ApplySign(uint32_t magnitude, bool negative)
{
    // Negating while still unsigned lets the lowest value through: "-2147483648" has the magnitude
    // 2147483648, and 0 minus that keeps the same bits, which the cast reads as the smallest
    // int32_t.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// Converts an ASCII decimal number: optional '-', digits with an optional '.', optional exponent. A value
// too large for a float becomes an infinity and one too small a zero, as the C library's conversion does.
float ConvertDecimal(const std::string& number)
{
    const bool negative = !number.empty() && number[0] == '-';
    float value = 0.0f;
    const char* first = number.data();
    const char* last = first + number.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc())
        return value;
    // A range error is sorted out below. Any other error means there was no number at all, which
    // reads as zero with the sign kept.
    if (result.ec != std::errc::result_out_of_range)
        return negative ? -0.0f : 0.0f;

    // Decide between overflow and underflow from the position of the first significant digit.
    long long magnitude = 0;
    long long exponent = 0;
    bool seenPoint = false;
    bool seenSignificant = false;
    long long digitsBeforePoint = 0;
    long long zerosAfterPoint = 0;
    size_t i = negative ? 1 : 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            seenPoint = true;
        } else if (!seenPoint) {
            // Leading zeros do not count as digits: "0012" has two digits before the point, as
            // "12" has.
            if (seenSignificant || c != '0') {
                seenSignificant = true;
                ++digitsBeforePoint;
            }
        } else if (!seenSignificant) {
            if (c == '0')
                ++zerosAfterPoint;
            else
                seenSignificant = true;
        }
    }
    if (i < number.size()) {
        ++i;
        bool expNegative = false;
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            expNegative = number[i++] == '-';
        for (; i < number.size(); ++i) {
            // The exponent stops growing once it reaches 1000000000, so a very long run of digits
            // cannot overflow the 64-bit sum below; by then the outcome is normally settled.
            if (exponent < 1000000000LL)
                exponent = exponent * 10 + (number[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    // The power of ten of the first significant digit. "1e39" has one digit before the point, so 0
    // + 39 = 39 and the result is an infinity; "0.001e-50" has two zeros after the point, so -3 -
    // 50 = -53 and the result is zero.
    magnitude = (digitsBeforePoint > 0 ? digitsBeforePoint - 1 : -(zerosAfterPoint + 1)) + exponent;
    const float limit = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -limit : limit;
}

// Reads a number the way the C library's lenient conversion does: blanks, sign, digits, fraction, exponent;
// stops at the first character that does not fit. No number gives 0.
float ReadLenientFloat(std::u16string_view text, size_t pos)
{
    pos = SkipBlanks(text, pos);
    std::string number;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        // Only a minus is copied: std::from_chars accepts no leading plus, so passing it on would
        // turn "+5" into 0.
        if (text[pos] == u'-')
            number.push_back('-');
        ++pos;
    }
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." or a lone
    // sign gives 0.
    size_t mantissaDigits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        number.push_back(static_cast<char>(text[pos++]));
        ++mantissaDigits;
    }
    if (pos < text.size() && text[pos] == u'.') {
        number.push_back('.');
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            number.push_back(static_cast<char>(text[pos++]));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0f;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        // The exponent is read ahead with its own position and joined only if a digit follows.
        // "2em" therefore reads as 2, not as a malformed "2e".
        size_t p = pos + 1;
        std::string exponent = "e";
        if (p < text.size() && (text[p] == u'-' || text[p] == u'+'))
            exponent.push_back(static_cast<char>(text[p++]));
        if (p < text.size() && IsDigit(text[p])) {
            while (p < text.size() && IsDigit(text[p]))
                exponent.push_back(static_cast<char>(text[p++]));
            number += exponent;
        }
    }
    return ConvertDecimal(number);
}

// Reads blanks, an optional sign and digits, stopping at the first non-digit. No digits gives 0.
int32_t ReadLenientInteger(std::u16string_view text, size_t pos)
{
    pos = SkipBlanks(text, pos);
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
        negative = text[pos++] == u'-';
    return ApplySign(AccumulateDigits(text, pos), negative);
}

// Steps shared by the strict integer and float parses: blanks, then an optional '-' that must be followed by
// something. Returns false when nothing usable is left.
bool ReadStrictStart(std::u16string_view text, size_t& pos, bool& negative)
{
    pos = SkipBlanks(text, 0);
    if (pos == text.size())
        return false;
    negative = text[pos] == u'-';
    // Steps past the minus, so on success pos is at the first character after it. A plus sign is
    // not consumed here, so the strict parses refuse "+5".
    if (negative && ++pos == text.size())
        return false;
    return true;
}

bool ParseStrictInteger(std::u16string_view text, int32_t& value)
{
    size_t pos = 0;
    bool negative = false;
    if (!ReadStrictStart(text, pos, negative))
        return false;
    const uint32_t magnitude = AccumulateDigits(text, pos);
    // The digits must reach the very end: "12 " and "12px" are refused, although blanks in front
    // are allowed. A text without digits, such as "abc", fails here too because pos has not moved
    // to the end.
    if (pos != text.size())
        return false;
    value = ApplySign(magnitude, negative);
    return true;
}

UIString Widen(std::string_view ascii)
{
    return UIString(ascii.begin(), ascii.end());
}

void AppendInteger(std::string& out, int32_t value)
{
    // The longest text, "-2147483648", takes 11 characters. std::to_chars adds no terminator, so
    // the length comes from result.ptr.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value)
{
    // Fixed notation writes out every integer digit: the largest float needs 39 of them, plus
    // sign, point and three decimals, 44 characters in all.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
}

// Positions just after each of the first `limit` commas.
std::vector<size_t> CommaEnds(std::u16string_view text, size_t limit)
{
    // Each entry is the index where the next part starts, ready to be given to a reader. It equals
    // text.size() after a trailing comma, which the readers take as an empty part and read as 0.
    std::vector<size_t> ends;
    for (size_t i = 0; i < text.size() && ends.size() < limit; ++i) {
        if (text[i] == u',')
            ends.push_back(i + 1);
    }
    return ends;
}

// Whether a part between commas is one whole number with nothing but blanks around it: what the lenient
// readers above take in full. Floats may have a fraction and an exponent.
bool IsWholeNumber(std::u16string_view part, bool integer)
{
    size_t pos = SkipBlanks(part, 0);
    if (pos < part.size() && (part[pos] == u'-' || part[pos] == u'+'))
        ++pos;
    size_t digits = 0;
    for (; pos < part.size() && IsDigit(part[pos]); ++pos)
        ++digits;
    if (!integer && pos < part.size() && part[pos] == u'.') {
        for (++pos; pos < part.size() && IsDigit(part[pos]); ++pos)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (!integer && pos < part.size() && (part[pos] == u'e' || part[pos] == u'E')) {
        ++pos;
        if (pos < part.size() && (part[pos] == u'-' || part[pos] == u'+'))
            ++pos;
        // Stricter than ReadLenientFloat, which drops an unfinished exponent: "2e" is read as 2
        // but counts as partial here.
        if (pos == part.size() || !IsDigit(part[pos]))
            return false;
        while (pos < part.size() && IsDigit(part[pos]))
            ++pos;
    }
    return SkipBlanks(part, pos) == part.size();
}

// Notes a text of numbers that the lenient readers took only in part: a part that is no whole number, or
// more parts than were read (maxParts).
void NoteIfPartial(std::u16string_view text, size_t maxParts, bool integers)
{
    // The values are already read by now, so the second scan is worth its time only while notes
    // are collected.
    if (!UIPropertyNotes::IsCollecting())
        return;
    size_t parts = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(u',', start);
        const size_t end = comma == std::u16string_view::npos ? text.size() : comma;
        // The count goes up before the test, so a surplus part is noted even when it is a proper
        // number: "1,2,3" read as a point is noted at its third part. One note per text is enough,
        // hence the return.
        if (++parts > maxParts || !IsWholeNumber(text.substr(start, end - start), integers)) {
            UIPropertyNotes::NotePartialValue();
            return;
        }
        if (comma == std::u16string_view::npos)
            return;
        start = comma + 1;
    }
}

} // namespace

// The text is compared as it stands, without skipping blanks as the number parsers do.
bool UIParseBoolean(std::u16string_view text, bool& value)
{
    if (AsciiEqualsNoCase(text, u"true")) {
        value = true;
        return true;
    }
    if (AsciiEqualsNoCase(text, u"false")) {
        value = false;
        return true;
    }
    return false;
}

bool UIParseInteger(std::u16string_view text, int& value)
{
    return ParseStrictInteger(text, value);
}

bool UIParseInteger(std::u16string_view text, unsigned& value)
{
    int32_t parsed = 0;
    if (!ParseStrictInteger(text, parsed))
        return false;
    // The text is read as a signed number and its bits are kept, so "-1" gives 4294967295 where
    // unsigned has 32 bits.
    value = static_cast<unsigned>(parsed);
    return true;
}

bool UIParseInteger(std::u16string_view text, long& value)
{
    // Read through 32 bits even where long is wider, so a text gives the same number on every
    // platform.
    int32_t parsed = 0;
    if (!ParseStrictInteger(text, parsed))
        return false;
    value = parsed;
    return true;
}

bool UIParseFloat(std::u16string_view text, float& value)
{
    size_t pos = 0;
    bool negative = false;
    if (!ReadStrictStart(text, pos, negative))
        return false;
    // Refuses exponents, plus signs and trailing blanks before anything is converted. Several
    // points pass this check and are dealt with below.
    for (size_t i = pos; i < text.size(); ++i) {
        if (!IsDigit(text[i]) && text[i] != u'.')
            return false;
    }
    // The longest decimal prefix: digits, at most one '.', digits.
    std::string number = negative ? "-" : "";
    bool seenPoint = false;
    bool seenDigit = false;
    for (; pos < text.size(); ++pos) {
        // A second point ends the number without refusing the text: "1.2.3" gives 1.2.
        if (text[pos] == u'.') {
            if (seenPoint)
                break;
            seenPoint = true;
        } else {
            seenDigit = true;
        }
        number.push_back(static_cast<char>(text[pos]));
    }
    // A text of points only, such as ".", is accepted as zero, whereas an empty text or a lone "-"
    // was already refused by ReadStrictStart.
    if (!seenDigit) {
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    value = ConvertDecimal(number);
    return true;
}

bool UIParseFloatPair(std::u16string_view text, UIFloatPoint& value)
{
    const size_t comma = text.find(u',');
    if (text.empty() || comma == std::u16string_view::npos)
        return false;
    // Reading x needs no end position, because the reader stops at the comma by itself. A part
    // without a number becomes 0, so "abc,2" gives 0 and 2.
    value.x = ReadLenientFloat(text, 0);
    value.y = ReadLenientFloat(text, comma + 1);
    NoteIfPartial(text, 2, false);
    return true;
}

namespace {

// The plain form of most points and rectangles, Count integers with optional '-' joined by commas and
// nothing else, read in one pass; false (parts untouched) for any other text, which the lenient reader takes.
template <int Count> bool ParsePlainIntegers(std::u16string_view text, int32_t (&parts)[Count])
{
    // Numbers are gathered here and copied out only after the whole text has matched, which keeps
    // the caller's array untouched on failure.
    int32_t read[Count];
    size_t pos = 0;
    for (int part = 0; part < Count; ++part) {
        const bool negative = pos < text.size() && text[pos] == u'-';
        if (negative)
            ++pos;
        const size_t digitsStart = pos;
        const uint32_t magnitude = AccumulateDigits(text, pos);
        // An empty part or a leading blank or plus ends the plain form here, and the caller falls
        // back to the lenient reader.
        if (pos == digitsStart)
            return false;
        read[part] = ApplySign(magnitude, negative);
        // A comma is required between parts but not after the last one, so "1,2," fails the end
        // check below.
        if (part + 1 < Count) {
            if (pos == text.size() || text[pos] != u',')
                return false;
            ++pos;
        }
    }
    if (pos != text.size())
        return false;
    std::copy(read, read + Count, parts);
    return true;
}

bool ParsePlainPoint(std::u16string_view text, UIPoint& value)
{
    int32_t parts[2];
    if (!ParsePlainIntegers(text, parts))
        return false;
    value = {parts[0], parts[1]};
    return true;
}

} // namespace

bool UIParsePoint(std::u16string_view text, UIPoint& value)
{
    // Both paths agree on plain texts; this one just saves the comma search and the partial check.
    // "1.5,2" fails here, then reads leniently as 1 and 2 and is noted as partial.
    if (ParsePlainPoint(text, value))
        return true;
    const size_t comma = text.find(u',');
    if (text.empty() || comma == std::u16string_view::npos)
        return false;
    value.x = ReadLenientInteger(text, 0);
    value.y = ReadLenientInteger(text, comma + 1);
    NoteIfPartial(text, 2, true);
    return true;
}

bool UIParseRect(std::u16string_view text, UIRect& value)
{
    if (int32_t parts[4]; ParsePlainIntegers(text, parts)) {
        value = {parts[0], parts[1], parts[2], parts[3]};
        return true;
    }
    // The places after the first three commas, found without a list (a rectangle is read for many elements).
    size_t commas[3];
    size_t found = 0;
    for (size_t i = 0; i < text.size() && found < 3; ++i)
        if (text[i] == u',')
            commas[found++] = i + 1;
    // Fewer than four parts is a refusal, but a fifth is merely ignored and noted.
    if (found < 3)
        return false;
    value.left = ReadLenientInteger(text, 0);
    value.top = ReadLenientInteger(text, commas[0]);
    value.right = ReadLenientInteger(text, commas[1]);
    value.bottom = ReadLenientInteger(text, commas[2]);
    NoteIfPartial(text, 4, true);
    return true;
}

bool UIParsePointList(std::u16string_view text, std::vector<UIFloatPoint>& value)
{
    // The limit of 127 commas caps the list at 128 numbers, or 64 points; numbers beyond that are
    // left out and noted.
    const std::vector<size_t> commas = CommaEnds(text, 127);
    // Whole pairs need an even count of numbers and so an odd count of commas. This also refuses
    // an empty text, which has none.
    if (commas.size() % 2 == 0)
        return false;
    value.clear();
    const size_t pairs = (commas.size() + 1) / 2;
    for (size_t k = 0; k < pairs; ++k) {
        // Entry 2k-1 starts the x of pair k and entry 2k its y. In "1,2,3,4" the entries are 2, 4
        // and 6, so pair 1 reads x at 4 and y at 6, giving 3 and 4.
        const size_t start = k == 0 ? 0 : commas[2 * k - 1];
        value.push_back({ReadLenientFloat(text, start), ReadLenientFloat(text, commas[2 * k])});
    }
    NoteIfPartial(text, 2 * pairs, false);
    return true;
}

bool UIParseColor(std::u16string_view text, UIColor& value)
{
    size_t pos = SkipBlanks(text, 0);
    if (pos == text.size() || text[pos] != u'#')
        return false;
    ++pos;
    uint8_t channels[3];
    for (uint8_t& channel : channels) {
        // Checked before both digits are read, so a short text such as "#FF8" is refused rather
        // than read past its end.
        if (pos + 2 > text.size())
            return false;
        const int high = HexValue(text[pos]);
        const int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit is the high half: "F0" gives 15 * 16 + 0 = 240.
        channel = static_cast<uint8_t>(high * 16 + low);
        pos += 2;
    }
    // Only blanks may follow the six digits, so a text with an alpha pair is refused and alpha is
    // set to 255.
    if (SkipBlanks(text, pos) != text.size())
        return false;
    value = UIColor{channels[0], channels[1], channels[2], 255};
    return true;
}

// Horizontal is 0 and vertical is 1, the numbers UIFormatOrientation expects back.
bool UIParseOrientation(std::u16string_view text, int& value)
{
    if (AsciiEqualsNoCase(text, u"horizontal")) {
        value = 0;
        return true;
    }
    if (AsciiEqualsNoCase(text, u"vertical")) {
        value = 1;
        return true;
    }
    return false;
}

bool UIFormatBoolean(UIString& text, bool value)
{
    text = value ? u"true" : u"false";
    return true;
}

bool UIFormatInteger(UIString& text, int value)
{
    std::string out;
    AppendInteger(out, value);
    text = Widen(out);
    return true;
}

// Values above 2147483647 come out negative, 4294967295 as "-1", which the unsigned parser turns
// back into the same number.
bool UIFormatInteger(UIString& text, unsigned value)
{
    return UIFormatInteger(text, static_cast<int>(value));
}

bool UIFormatInteger(UIString& text, long value)
{
    // Keeps the low 32 bits, matching the width in which the long parser reads.
    return UIFormatInteger(text, static_cast<int>(static_cast<int32_t>(value)));
}

// Three decimals are written, so finer detail is lost on the way back: 0.0004 becomes "0.000".
bool UIFormatFloat(UIString& text, float value)
{
    std::string out;
    AppendFloat(out, value);
    text = Widen(out);
    return true;
}

bool UIFormatFloatPair(UIString& text, const UIFloatPoint& value)
{
    std::string out;
    AppendFloat(out, value.x);
    out.push_back(',');
    AppendFloat(out, value.y);
    text = Widen(out);
    return true;
}

bool UIFormatPoint(UIString& text, const UIPoint& value)
{
    std::string out;
    AppendInteger(out, value.x);
    out.push_back(',');
    AppendInteger(out, value.y);
    text = Widen(out);
    return true;
}

bool UIFormatRect(UIString& text, const UIRect& value)
{
    std::string out;
    // The order left, top, right, bottom must match the one UIParseRect reads.
    for (int32_t field : {value.left, value.top, value.right, value.bottom}) {
        if (!out.empty())
            out.push_back(',');
        AppendInteger(out, field);
    }
    text = Widen(out);
    return true;
}

bool UIFormatPointList(UIString& text, const std::vector<UIFloatPoint>& value)
{
    std::string out;
    // Coordinates are joined by the same comma within and between points, so the parser tells x
    // from y by position alone. An empty list gives an empty text.
    for (size_t i = 0; i < value.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        AppendFloat(out, value[i].x);
        out.push_back(',');
        AppendFloat(out, value[i].y);
    }
    text = Widen(out);
    return true;
}

bool UIFormatColor(UIString& text, const UIColor& value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    // Alpha is not written, so a translucent colour reads back as opaque.
    for (uint8_t channel : {value.r, value.g, value.b}) {
        out.push_back(digits[channel >> 4]);
        out.push_back(digits[channel & 15]);
    }
    text = Widen(out);
    return true;
}

bool UIFormatOrientation(UIString& text, int value)
{
    // Any number other than 1 is written as horizontal, so there is no failing case.
    text = value == 1 ? u"Vertical" : u"Horizontal";
    return true;
}
