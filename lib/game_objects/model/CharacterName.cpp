// Character name rules.
#include "game_objects/model/CharacterName.h"

#include "utils/WideCharClass.h"

#include <algorithm>
#include <cstddef>
#include <locale.h>
#include <wctype.h>

namespace {

constexpr size_t kNameLimit = 32;
constexpr size_t kMinCompleteLength = 3;

// A private UTF-8 classification locale: the process locale stays as it is, and the default "C" locale would
// accept ASCII alone. Made once and kept for the process.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsLetterOrDigit(char16_t unit)
{
    // Surrogates are halves of characters outside the basic plane, never letters by themselves.
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return false;
    const locale_t locale = UnicodeLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return IsWideLetterOrDigit(unit); // a system without the locale: the built-in table
    return iswalnum_l(static_cast<wint_t>(unit), locale) != 0;
}

std::u16string_view UpToFirstZero(std::u16string_view name)
{
    const size_t end = name.find(u'\0');
    return end == std::u16string_view::npos ? name : name.substr(0, end);
}

} // namespace

bool IsPartialCharacterName(std::u16string_view name)
{
    name = UpToFirstZero(name);
    return name.size() < kNameLimit && std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

bool IsCompleteCharacterName(std::u16string_view name)
{
    return UpToFirstZero(name).size() >= kMinCompleteLength && IsPartialCharacterName(name);
}
