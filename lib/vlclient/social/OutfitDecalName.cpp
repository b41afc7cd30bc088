// The outfit logos among the engine's materials.
#include "vlclient/social/OutfitDecalName.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

// Reads a logo's number and optional empire suffix from a material name in one pass from left to
// right: prefix, digits, then suffix. Both helpers compare plain ASCII without the locale, and the
// result is handed out only on success.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlankAscii(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool ParseOutfitDecalName(std::string_view name, OutfitDecalName& out)
{
    constexpr std::string_view kPrefix = "oi_decal";
    if (name.size() < kPrefix.size())
        return false;
    for (size_t at = 0; at < kPrefix.size(); ++at)
        if (LowerAscii(name[at]) != kPrefix[at])
            return false;
    size_t at = kPrefix.size();
    uint64_t decal = 0;
    const size_t digitsStart = at;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
        decal = decal * 10 + static_cast<uint64_t>(name[at] - '0');
        // Checked after each digit, so the 64-bit value stays below 43 billion and can't wrap;
        // 4294967295 passes, 4294967296 fails.
        if (decal > UINT32_MAX)
            return false;
    }
    if (at == digitsStart)
        return false;
    OutfitDecalName parsed;
    parsed.decal = static_cast<uint32_t>(decal);
    if (at < name.size() && name[at] == '_') {
        std::string suffix;
        // "oi_decal12_NCx" stops after two characters and gives decal 12, suffix "nc", empire 1.
        for (++at; at < name.size() && suffix.size() < 2 && name[at] != '\0' && !IsBlankAscii(name[at]); ++at)
            suffix.push_back(LowerAscii(name[at]));
        // A bare trailing underscore counts as no suffix.
        if (!suffix.empty()) {
            parsed.hasSuffix = true;
            constexpr std::array<std::string_view, 3> kEmpires = {"tr", "nc", "vs"};
            for (size_t empire = 0; empire < kEmpires.size(); ++empire)
                if (suffix == kEmpires[empire])
                    parsed.empire = static_cast<int32_t>(empire);
        }
    }
    out = parsed;
    return true;
}
