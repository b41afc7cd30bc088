// ASCII-only case folding and comparison.
#include "utils/AsciiCase.h"

namespace {

// Orders and copies texts with only ASCII letters folded. Both AsciiCompareNoCase overloads run
// this template, which decides at the first unit that differs after folding.
template <typename Char, typename Unsigned>
int CompareFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // sort before 'a'.
        const Unsigned ca = static_cast<Unsigned>(AsciiToLower(a[i]));
        const Unsigned cb = static_cast<Unsigned>(AsciiToLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal common parts the shorter text comes first: "ab" against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

int AsciiCompareNoCase(std::string_view a, std::string_view b)
{
    return CompareFolded<char, unsigned char>(a, b);
}

int AsciiCompareNoCase(std::u16string_view a, std::u16string_view b)
{
    return CompareFolded<char16_t, char16_t>(a, b);
}

std::string AsciiLowerCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

std::string AsciiUpperCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiToUpper(c);
    return out;
}
