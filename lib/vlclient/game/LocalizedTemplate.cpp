// Localised templates filled with typed arguments.
#include "vlclient/game/LocalizedTemplate.h"

#include "utils/LogSink.h"
#include "utils/VorlaneStringMap.h"

#include <string>

namespace {

// Checks a localised template against its typed arguments before formatting it.
// FillLocalizedTemplate looks up the text and lets TemplateTakes walk its conversions, pairing
// each with the next argument. A match goes on to the typed formatter; a mismatch is logged and
// yields the key instead. So with a text and a signed number, "%s: %d" is filled, while a
// translation that swaps the two is refused.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Skips up to two digits; false when more follow.
bool SkipDigits(std::u16string_view format, size_t& at)
{
    size_t count = 0;
    // A third digit is consumed just to expose the excess: "12" ends with count 2 and passes,
    // "123" reaches 3 and fails. No digits at all also passes.
    while (at < format.size() && IsDigit(format[at]) && count < 3) {
        ++at;
        ++count;
    }
    return count <= 2;
}

} // namespace

bool TemplateTakes(std::u16string_view format, std::span<const TextArgument> arguments)
{
    size_t next = 0;
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != u'%')
            continue;
        ++at;
        // The index rests on the second percent sign, and the loop's own step moves past it.
        if (at < format.size() && format[at] == u'%')
            continue;
        if (at < format.size() && (format[at] == u'-' || format[at] == u'0'))
            ++at;
        if (!SkipDigits(format, at))
            return false;
        // Remembered because only "%f" accepts a precision: "%.2f" passes, "%.2s" does not.
        bool precision = false;
        if (at < format.size() && format[at] == u'.') {
            precision = true;
            ++at;
            if (!SkipDigits(format, at))
                return false;
        }
        // Catches a template that ends inside a conversion, such as a lone "%" at the end, and one
        // with more conversions than arguments.
        if (at >= format.size() || next >= arguments.size())
            return false;
        const TextArgument::Type type = arguments[next++].GetType();
        switch (format[at]) {
        case u's':
            if (precision || type != TextArgument::Type::Text)
                return false;
            break;
        case u'd':
            if (precision || type != TextArgument::Type::Signed)
                return false;
            break;
        case u'u':
            if (precision || type != TextArgument::Type::Unsigned)
                return false;
            break;
        case u'f':
            if (type != TextArgument::Type::Real)
                return false;
            break;
        default:
            return false;
        }
    }
    return next == arguments.size();
}

UIString FillLocalizedTemplate(const VorlaneStringMap& map, std::string_view key,
                               std::initializer_list<TextArgument> arguments, size_t maxUnits)
{
    const std::span<const TextArgument> list(arguments.begin(), arguments.size());
    const UIString format = map.LookupString(key);
    if (!TemplateTakes(format, list)) {
        // A string_view need not end in a null, which the "%s" of the log call needs.
        const std::string name(key);
        LogWrite(LOG_ERROR, "VorlaneGame", "FillLocalizedTemplate",
                 "The text of %s does not take its %zu arguments", name.c_str(), list.size());
        return UIString(key.begin(), key.end());
    }
    UIString text;
    AppendTypedText(text, format, list, maxUnits);
    return text;
}
