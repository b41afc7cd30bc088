// The value parsers of the definition classes, over the locale-free leading-number readers.
#include "game_objects/definitions/ValueParsers.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// 16384 angle units to 360 degrees, in single precision.
constexpr float kAngleUnitsPerDegree = 45.511112f;

std::string_view View(const char* text)
{
    // Building a string_view from a null pointer is undefined, so null becomes an empty view here
    // and the readers need no check of their own.
    return text != nullptr ? std::string_view(text) : std::string_view();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t Saturate(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// An integer in the base (2 to 10) as strtoll reads it: blanks, an optional sign, then the base's digits;
// saturated at the 64-bit limits. The characters taken, or 0 (value unchanged) without digits.
size_t ReadInteger(std::string_view text, int base, int64_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The sign is noted before it is skipped, because the magnitude is collected unsigned and
    // negated only at the end.
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t digits = i;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] < '0' + base; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests for overflow before multiplying. In base 10, a magnitude of 922337203685477580
        // still accepts the digit 7, which gives INT64_MAX, but the digit 8 saturates. The loop
        // goes on after that so the remaining digits still count as taken.
        if (magnitude > (static_cast<uint64_t>(INT64_MAX) - digit) / static_cast<uint64_t>(base))
            saturated = true;
        else
            magnitude = magnitude * static_cast<uint64_t>(base) + digit;
    }
    // Blanks or a sign alone are no number, so nothing is reported as taken.
    if (i == digits)
        return 0;
    if (saturated)
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // The count includes blanks and sign: " -12ab" gives 4, and a caller can continue at "ab".
    return i;
}

// The bool words, or nothing.
std::optional<bool> BoolWord(const char* text)
{
    const std::string_view word = View(text);
    if (AsciiEqualsNoCase(word, "true") || word == "1")
        return true;
    if (AsciiEqualsNoCase(word, "false") || word == "0")
        return false;
    return std::nullopt;
}

// Three words, each read by parse into its target in order.
template <typename T, typename Parse>
bool ParseThreeWords(const char* text, T& first, T& second, T& third, Parse parse)
{
    std::vector<std::string> words;
    SplitWords(text, words);
    if (words.size() != 3)
        return false;
    // The && stops at the first word that fails: for "1 x 3" the first target is written and the
    // third word is never read.
    return parse(words[0].c_str(), first) && parse(words[1].c_str(), second) &&
           parse(words[2].c_str(), third);
}

} // namespace

bool ParseInt(const char* text, int32_t& target)
{
    int64_t value = 0;
    if (ReadLeadingInteger(View(text), value) == 0)
        return false;
    // The value is read in 64 bits and then clamped, so "3000000000" gives 2147483647 instead of
    // wrapping.
    target = Saturate(value);
    return true;
}

bool ParseUnsigned(const char* text, uint32_t& target)
{
    int64_t value = 0;
    if (ReadLeadingInteger(View(text), value) == 0)
        return false;
    target = static_cast<uint32_t>(value);
    return true;
}

bool ParseFloat(const char* text, float& target)
{
    return ReadLeadingFloat(View(text), target) != 0;
}

bool ParseMilliseconds(const char* text, float& seconds)
{
    int32_t milliseconds = 0;
    if (!ParseInt(text, milliseconds))
        return false;
    // The product is formed in double and narrowed once: 1500 gives 1.5.
    seconds = static_cast<float>(milliseconds * 0.001);
    return true;
}

bool ParseBool(const char* text, bool& target)
{
    const std::optional<bool> value = BoolWord(text);
    if (!value)
        return false;
    target = *value;
    return true;
}

bool ParseFlag(const char* text, uint32_t& flags, uint32_t mask)
{
    const std::optional<bool> value = BoolWord(text);
    if (!value)
        return false;
    // Bits outside the mask keep their state: flags 5 with mask 4 and "false" give 1.
    flags = *value ? (flags | mask) : (flags & ~mask);
    return true;
}

bool ParseName(const char* text, InternedName& target)
{
    target = text != nullptr ? InternedName(text) : NullName();
    return true;
}

bool ParseNameList(const char* text, std::vector<InternedName>& target)
{
    std::vector<std::string> words;
    SplitWords(text, words);
    // Words are added behind what the list already holds, so a repeated key extends it.
    for (const std::string& word : words)
        target.emplace_back(word.c_str());
    return true;
}

bool ParseIntList(const char* text, std::vector<int32_t>& target)
{
    std::string_view rest = View(text);
    bool appended = false;
    int64_t value = 0;
    // Each pass drops the characters just read, and a count of 0 ends the loop. For "7 -2x" it
    // appends 7, then -2, and stops at "x".
    while (const size_t taken = ReadLeadingInteger(rest, value)) {
        target.push_back(Saturate(value));
        rest.remove_prefix(taken);
        appended = true;
    }
    return appended;
}

bool ParseFloatList(const char* text, std::vector<float>& target)
{
    std::string_view rest = View(text);
    bool appended = false;
    double value = 0.0;
    while (const size_t taken = ReadLeadingDouble(rest, value)) {
        // Read in double and narrowed on storing, unlike ParseFloat, which reads straight into a
        // float.
        target.push_back(static_cast<float>(value));
        rest.remove_prefix(taken);
        appended = true;
    }
    return appended;
}

bool ParseVector3(const char* text, float& x, float& y, float& z)
{
    return ParseThreeWords(text, x, y, z,
                           [](const char* word, float& target) { return ParseFloat(word, target); });
}

bool ParseVector3(const char* text, Vector3d& target)
{
    return ParseVector3(text, target.x, target.y, target.z);
}

bool ParseAngle(const char* text, int32_t& target)
{
    float degrees = 0.0f;
    if (!ParseFloat(text, degrees))
        return false;
    // 90 degrees gives 4096 and 1 degree, about 45.51 units, gives 46. Nothing is wrapped to one
    // turn: 720 degrees gives 32768.
    const float units = std::nearbyint(degrees * kAngleUnitsPerDegree);
    // Beyond the 32-bit range the angle has no integer value.
    if (!(units >= -2147483648.0f && units < 2147483648.0f))
        return false;
    target = static_cast<int32_t>(units);
    return true;
}

bool ParseAngles3(const char* text, int32_t& first, int32_t& second, int32_t& third)
{
    return ParseThreeWords(text, first, second, third,
                           [](const char* word, int32_t& target) { return ParseAngle(word, target); });
}

bool ParseAngles3(const char* text, EulerAngles16& target)
{
    return ParseAngles3(text, target.x, target.y, target.z);
}

bool ParseNameAndFloats(const char* text, InternedName& name, float& first, float& second)
{
    std::vector<std::string> words;
    SplitWords(text, words);
    if (words.empty())
        return true;
    name = InternedName(words[0].c_str());
    // The result is ignored on purpose of the format: in "boom x 40" the bad word leaves the first
    // number alone, and 40 still reaches the second.
    if (words.size() > 1)
        ParseFloat(words[1].c_str(), first);
    if (words.size() > 2)
        ParseFloat(words[2].c_str(), second);
    return true;
}

bool ParseLong(const char* text, int32_t& target)
{
    target = ParseLeadingInt(View(text));
    return true;
}

bool ParseDouble(const char* text, float& target)
{
    target = static_cast<float>(ParseLeadingDouble(View(text)));
    return true;
}

bool ParseRounded(const char* text, int32_t& target)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(ParseLeadingDouble(View(text)));
    // The limits are tested before the cast, since converting a double outside the int32_t range
    // is undefined.
    if (rounded >= 2147483647.0)
        target = INT32_MAX;
    else if (rounded <= -2147483648.0)
        target = INT32_MIN;
    else
        target = static_cast<int32_t>(rounded);
    return true;
}

bool ParseIndexedName(const char* keyText, const char* prefix, InternedName value,
                      std::vector<InternedName>& target)
{
    const std::string_view key = View(keyText);
    const size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
    // Only the length is checked, which keeps the pointer below inside the key. The prefix text
    // itself is not compared, so matching it is up to the caller.
    if (key.size() < prefixLength)
        return false;
    // Digits are required, so a key that is just the prefix is refused instead of writing index 0.
    const std::optional<int32_t> index = ParseKeyIndex(keyText + prefixLength, 0, kMaxKeyIndex, true);
    if (!index)
        return false;
    // Grows only: index 3 on an empty list makes four entries, with 0 to 2 left as "null". A
    // longer list keeps its size.
    if (target.size() < static_cast<size_t>(*index) + 1)
        target.resize(static_cast<size_t>(*index) + 1, NullName());
    // A repeated index replaces the earlier name.
    target[static_cast<size_t>(*index)] = value;
    return true;
}

bool SplitWords(const char* text, std::vector<std::string>& words)
{
    std::string word;
    char quote = 0;
    for (const char* p = text; p != nullptr && *p != 0; ++p) {
        const char c = *p;
        if (quote != 0) {
            if (c == quote) {
                // Pushed without an empty check, which is how '' yields an empty word. Text right
                // after the closing quote starts a new word, so 'a'b gives "a" and "b".
                words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // word is collected.
                word.clear();
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            // The word so far is not ended here: ab"c d" gives the single word "abc d". Inside the
            // quote, the other quote character is ordinary text.
            quote = c;
        } else if (IsBlank(c)) {
            // Runs of blanks, and a blank after a closing quote, find the word empty and add
            // nothing.
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return true;
}

std::optional<int32_t> ParseKeyIndex(const char* text, int32_t min, int32_t max, bool digitsRequired)
{
    size_t length = 0;
    return ParseKeyIndex(text, min, max, digitsRequired, 10, length);
}

std::optional<int32_t> ParseKeyIndex(const char* text, int32_t min, int32_t max, bool digitsRequired,
                                     int base, size_t& length)
{
    int64_t number = 0;
    length = ReadInteger(View(text), base, number);
    // When digits are optional, the number stays 0 and still has to pass the range test below, so
    // a minimum of 1 refuses a key without digits.
    if (length == 0 && digitsRequired)
        return std::nullopt;
    // Compared in 64 bits before narrowing; otherwise "4294967297" would turn into 1 and pass as a
    // valid index.
    if (number < min || number > max)
        return std::nullopt;
    return static_cast<int32_t>(number);
}

bool KeyHasPrefix(InternedName key, const char* prefix)
{
    const std::string_view text(key.Text());
    const std::string_view start(prefix);
    return text.size() >= start.size() && AsciiEqualsNoCase(text.substr(0, start.size()), start);
}

InternedName NullName()
{
    // Interned once, on the first call; later calls return a copy of the same name.
    static const InternedName null("null");
    return null;
}
