// Conversions between UI text and 8-bit text.
#include "ui/core/UIString.h"

#include <cstdint>

// Sized once and filled in one loop (the compiler widens or narrows many bytes at a time).
UIString UINarrowToWide(std::string_view text)
{
    UIString out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(text[i])));
    return out;
}

std::string UIWideToNarrow(std::u16string_view text)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(text[i] & 0xFF));
    return out;
}

UIString UITrimWhitespace(std::u16string_view text)
{
    auto isTrimmed = [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\t'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return UIString(text.substr(begin, end - begin));
}
