// Leading-number readers over strtol and strtod_l in the "C" locale.
#include "utils/LeadingNumber.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text from its first non-blank character, when a number can start there; empty otherwise.
std::string NumberStart(std::string_view text, bool allowPoint)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    size_t first = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const bool starts =
        i < text.size() &&
        (IsDigit(text[i]) || (allowPoint && text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    return starts ? std::string(text.substr(first)) : std::string();
}

locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

int32_t ParseLeadingInt(std::string_view text)
{
    const std::string number = NumberStart(text, false);
    if (number.empty())
        return 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ParseLeadingDouble(std::string_view text)
{
    const std::string number = NumberStart(text, true);
    if (number.empty())
        return 0.0;
    return strtod_l(number.c_str(), nullptr, ClassicLocale());
}
