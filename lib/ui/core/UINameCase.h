// Names (of properties, tags and objects) compared with ASCII case ignored, as the markup loader compares
// them at every attribute and element.
#pragma once

#include <cstddef>
#include <string_view>

// Equal with ASCII case ignored. Most bytes of two names that match are equal as they stand; two that are not
// can only be the two cases of one letter, which differ in bit 5 alone.
inline bool UINamesEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        const unsigned char lower = x | 0x20;
        if ((x ^ y) != 0x20 || lower < 'a' || lower > 'z')
            return false;
    }
    return true;
}
