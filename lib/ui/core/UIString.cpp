// Conversions between UI text and 8-bit text.
#include "ui/core/UIString.h"

#include <cstdint>

UIString UINarrowToWide(std::string_view text)
{
    UIString out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(c))));
    return out;
}

std::string UIWideToNarrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(static_cast<char>(static_cast<uint8_t>(c & 0xFF)));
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
