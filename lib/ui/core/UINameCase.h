// Names (of properties, tags and objects) compared with ASCII case ignored, as the markup loader compares
// them at every attribute and element.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Each byte folded to lower case by a table, without a branch on the byte ('A'..'Z' to 'a'..'z', every other
// byte as it is).
inline constexpr std::array<uint8_t, 256> kUINameFold = [] {
    std::array<uint8_t, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[static_cast<size_t>(c)] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return fold;
}();

// Equal with ASCII case ignored.
inline bool UINamesEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (kUINameFold[static_cast<uint8_t>(a[i])] != kUINameFold[static_cast<uint8_t>(b[i])])
            return false;
    }
    return true;
}
