// Leading-number readers over strtoll, strtod_l and strtof_l in the "C" locale.
#include "utils/LeadingNumber.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// A fixed set, unlike isspace, whose answer follows the current C locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the number starts (its sign, after the blanks), or npos when no number can start there.
size_t NumberStart(std::string_view text, bool allowPoint)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The sign's position is kept so that the conversion sees the sign: "  -7" gives 2.
    const size_t first = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // A digit is required because strtod_l would also take "inf" and "nan". "-.5" passes only with
    // allowPoint; a lone "-" or "." never does.
    const bool starts =
        i < text.size() &&
        (IsDigit(text[i]) || (allowPoint && text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    return starts ? first : std::string_view::npos;
}

locale_t ClassicLocale()
{
    // Created once and kept for the rest of the run, so later calls pay nothing for it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Runs a C conversion over a NUL-terminated copy of the number's text; returns the characters it took,
// counted from the start of the whole text.
template <typename Convert> size_t ConvertFrom(std::string_view text, size_t start, Convert convert)
{
    // A string_view need not end in NUL, which the C conversions require, so the tail is copied.
    const std::string number(text.substr(start));
    char* end = nullptr;
    convert(number.c_str(), &end);
    // For "  -7x" start is 2 and two characters convert, so the result is 4.
    return start + static_cast<size_t>(end - number.c_str());
}

} // namespace

int32_t ParseLeadingInt(std::string_view text)
{
    int64_t value = 0;
    // The count can be ignored: when no number is found, value stays 0.
    ReadLeadingInteger(text, value);
    // The clamp works on the 64-bit result, so "3000000000" gives 2147483647 instead of wrapping.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ParseLeadingDouble(std::string_view text)
{
    const size_t start = NumberStart(text, true);
    if (start == std::string_view::npos)
        return 0.0;
    double value = 0.0;
    ConvertFrom(text, start,
                [&](const char* number, char** end) { value = strtod_l(number, end, ClassicLocale()); });
    // Unlike ReadLeadingDouble, this passes an overflow on: "1e999" gives infinity.
    return value;
}

size_t ReadLeadingInteger(std::string_view text, int64_t& value)
{
    const size_t start = NumberStart(text, false);
    if (start == std::string_view::npos)
        return 0;
    return ConvertFrom(text, start, [&](const char* number, char** end) {
        // Base 10 is explicit, so "010" reads as 10 and not as octal.
        value = std::strtoll(number, end, 10); // saturates at the limits
    });
}

size_t ReadLeadingDouble(std::string_view text, double& value)
{
    const size_t start = NumberStart(text, true);
    if (start == std::string_view::npos)
        return 0;
    double read = 0.0;
    const size_t taken = ConvertFrom(
        text, start, [&](const char* number, char** end) { read = strtod_l(number, end, ClassicLocale()); });
    // Tested before value is written, so an overflow such as "1e999" leaves the caller's value
    // alone.
    if (!std::isfinite(read))
        return 0;
    value = read;
    return taken;
}

size_t ReadLeadingFloat(std::string_view text, float& value)
{
    const size_t start = NumberStart(text, true);
    if (start == std::string_view::npos)
        return 0;
    float read = 0.0f;
    // Converted straight to float, since going through double would round twice.
    const size_t taken = ConvertFrom(
        text, start, [&](const char* number, char** end) { read = strtof_l(number, end, ClassicLocale()); });
    // "1e39" is refused here although ReadLeadingDouble accepts it: it fits a double but not a
    // float.
    if (!std::isfinite(read))
        return 0;
    value = read;
    return taken;
}
