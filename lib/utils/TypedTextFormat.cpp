// The typed printf-style formatter of shown texts.
#include "utils/TypedTextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr int kMaxPrecision = 17;

// What one conversion asks for, read from the format.
struct Conversion {
    bool leftJustify = false;
    bool zeroPad = false;
    int width = 0;
    int precision = -1;
    char16_t type = 0;
    size_t length = 0; // units of the format it spans, "%" included
};

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Reads one or two digits at format[at]; -1 when none are there, and too long a number is no conversion.
int ReadSmallNumber(std::u16string_view format, size_t& at, bool& tooLong)
{
    int value = -1;
    int digits = 0;
    while (at < format.size() && IsDigit(format[at])) {
        // The digits past the second only make the number too long: they are not added up, so that a
        // format of any length cannot overflow the value.
        if (++digits > 2)
            tooLong = true;
        else
            value = (value < 0 ? 0 : value * 10) + (format[at] - u'0');
        ++at;
    }
    return value;
}

// Parses the conversion that starts with the "%" at format[start]; false when it is none this formatter
// knows, in which case it is copied as text.
bool ParseConversion(std::u16string_view format, size_t start, Conversion& conversion)
{
    size_t at = start + 1;
    if (at < format.size() && (format[at] == u'-' || format[at] == u'0')) {
        (format[at] == u'-' ? conversion.leftJustify : conversion.zeroPad) = true;
        ++at;
    }
    bool tooLong = false;
    const int width = ReadSmallNumber(format, at, tooLong);
    conversion.width = width < 0 ? 0 : width;
    if (at < format.size() && format[at] == u'.') {
        ++at;
        conversion.precision = ReadSmallNumber(format, at, tooLong);
        if (conversion.precision < 0 || conversion.precision > kMaxPrecision)
            return false;
    }
    if (tooLong || at >= format.size())
        return false;
    conversion.type = format[at];
    conversion.length = at + 1 - start;
    switch (conversion.type) {
    case u's':
    case u'S':
    case u'c':
        return conversion.precision < 0 && !conversion.zeroPad;
    case u'd':
    case u'u':
        return conversion.precision < 0;
    case u'f':
        return true;
    default:
        return false;
    }
}

TextArgument::Type TypeOf(char16_t conversionType)
{
    switch (conversionType) {
    case u's':
        return TextArgument::Type::Text;
    case u'S':
        return TextArgument::Type::NarrowText;
    case u'c':
        return TextArgument::Type::Character;
    case u'd':
        return TextArgument::Type::Signed;
    case u'u':
        return TextArgument::Type::Unsigned;
    default:
        return TextArgument::Type::Real;
    }
}

// Digits of the exact decimal expansion with the given number of decimals, halves away from zero; the
// magnitude only (the sign is written by the caller).
size_t WriteReal(char* first, char* last, double magnitude, int precision)
{
    if (!std::isfinite(magnitude)) {
        const std::string_view word = std::isinf(magnitude) ? "inf" : "nan";
        if (static_cast<size_t>(last - first) < word.size())
            return 0;
        return static_cast<size_t>(std::copy(word.begin(), word.end(), first) - first);
    }
    // A value exactly half way between two results rounds away from zero. Such a value has a finite decimal
    // expansion of precision + 1 decimals ending in 5, so its shortest form is that expansion, and it is
    // exact only when its decimals are a multiple of 5^(precision + 1).
    char shortest[400];
    const auto [end, error] =
        std::to_chars(shortest, shortest + sizeof(shortest), magnitude, std::chars_format::fixed);
    if (error == std::errc()) {
        const std::string_view text(shortest, end - shortest);
        const size_t point = text.find('.');
        if (point != std::string_view::npos &&
            text.size() - point - 1 == static_cast<size_t>(precision) + 1 && text.back() == '5') {
            uint64_t decimals = 0;
            uint64_t fivePower = 1;
            for (size_t i = point + 1; i < text.size(); ++i) {
                decimals = decimals * 10 + static_cast<uint64_t>(text[i] - '0');
                fivePower *= 5;
            }
            if (decimals % fivePower == 0)
                magnitude = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
        }
    }
    const auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
    return result.ec == std::errc() ? static_cast<size_t>(result.ptr - first) : 0;
}

// Builds the text of one conversion; false when the argument does not fit it.
bool ConvertArgument(const Conversion& conversion, const TextArgument& argument, UIString& field)
{
    if (argument.GetType() != TypeOf(conversion.type))
        return false;
    if (conversion.type == u's') {
        field.assign(argument.GetText());
        return true;
    }
    if (conversion.type == u'S') {
        const std::string_view narrow = argument.GetNarrowText();
        field.clear();
        for (const char byte : narrow)
            field.push_back(static_cast<unsigned char>(byte));
        return true;
    }
    if (conversion.type == u'c') {
        field.assign(1, argument.GetCharacter());
        return true;
    }
    // Numbers: sign and digits in ASCII, widened.
    char digits[400];
    bool negative = false;
    size_t count = 0;
    char* const last = digits + sizeof(digits);
    if (conversion.type == u'd') {
        const int64_t value = argument.GetSigned();
        negative = value < 0;
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        count = std::to_chars(digits, last, magnitude).ptr - digits;
    } else if (conversion.type == u'u') {
        count = std::to_chars(digits, last, argument.GetUnsigned()).ptr - digits;
    } else {
        const double value = argument.GetReal();
        negative = std::signbit(value) && !std::isnan(value);
        count =
            WriteReal(digits, last, std::fabs(value), conversion.precision < 0 ? 6 : conversion.precision);
    }
    field.clear();
    if (negative)
        field.push_back(u'-');
    const size_t length = count + (negative ? 1 : 0);
    const bool finite = conversion.type != u'f' || std::isfinite(argument.GetReal());
    if (conversion.zeroPad && !conversion.leftJustify && finite && length < size_t(conversion.width))
        field.append(size_t(conversion.width) - length, u'0');
    for (size_t i = 0; i < count; ++i)
        field.push_back(static_cast<char16_t>(digits[i]));
    return true;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void AppendTypedText(UIString& out, std::u16string_view format, std::span<const TextArgument> arguments,
                     size_t maxUnits)
{
    const size_t begin = out.size();
    const size_t limit = begin + std::min(maxUnits, out.max_size() / 2);
    size_t nextArgument = 0;
    UIString field;
    // One unit past the limit is kept while writing, so that a cut can tell a split pair.
    auto append = [&](std::u16string_view text) {
        if (out.size() <= limit)
            out.append(text.substr(0, limit + 1 - out.size()));
    };

    for (size_t at = 0; at < format.size() && out.size() <= limit;) {
        const size_t percent = format.find(u'%', at);
        if (percent == std::u16string_view::npos) {
            append(format.substr(at));
            break;
        }
        append(format.substr(at, percent - at));
        if (percent + 1 < format.size() && format[percent + 1] == u'%') {
            append(u"%");
            at = percent + 2;
            continue;
        }
        Conversion conversion;
        if (!ParseConversion(format, percent, conversion)) {
            append(u"%");
            at = percent + 1;
            continue;
        }
        const std::u16string_view source = format.substr(percent, conversion.length);
        at = percent + conversion.length;
        if (nextArgument >= arguments.size() ||
            !ConvertArgument(conversion, arguments[nextArgument++], field)) {
            append(source);
            continue;
        }
        const size_t padding = field.size() < size_t(conversion.width) ? conversion.width - field.size() : 0;
        if (!conversion.leftJustify)
            append(UIString(padding, u' '));
        append(field);
        if (conversion.leftJustify)
            append(UIString(padding, u' '));
    }

    if (out.size() > limit) {
        const bool splitsPair =
            limit > begin && IsHighSurrogate(out[limit - 1]) && IsLowSurrogate(out[limit]);
        out.resize(splitsPair ? limit - 1 : limit);
    }
}

UIString FormatTypedText(std::u16string_view format, std::span<const TextArgument> arguments, size_t maxUnits)
{
    UIString out;
    AppendTypedText(out, format, arguments, maxUnits);
    return out;
}
