// ASCII-only case folding and case-insensitive comparison of 8-bit and 16-bit texts, independent of locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Folds 'A'..'Z' to 'a'..'z'; every other value is returned unchanged.
constexpr char AsciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char16_t AsciiToLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr char16_t AsciiToUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Compares after folding, byte values as unsigned: <0, 0 or >0.
int AsciiCompareNoCase(std::string_view a, std::string_view b);
int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b);

// Inline: property and tag names are compared this way at every attribute of every page.
template <class View> inline bool AsciiEqualsNoCaseOf(View a, View b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}
inline bool AsciiEqualsNoCase(std::string_view a, std::string_view b)
{
    return AsciiEqualsNoCaseOf(a, b);
}
inline bool AsciiEqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    return AsciiEqualsNoCaseOf(a, b);
}

// Lower- or upper-cased copies.
std::string AsciiLowerCopy(std::string_view text);
std::string AsciiUpperCopy(std::string_view text);

// Orders texts case-insensitively, for maps and sets keyed on names.
struct AsciiLessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return AsciiCompareNoCase(a, b) < 0; }
};
