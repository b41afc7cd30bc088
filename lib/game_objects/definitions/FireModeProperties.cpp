// The sub-key dispatch of a fire mode.
#include "game_objects/definitions/FireModeProperties.h"

#include "utils/AsciiCase.h"

#include <cstddef>
#include <optional>
#include <string>

namespace {

// Matches a fire mode's sub-key, ignoring ASCII case, and stores its text. SetSubProperty searches
// the value table, then the flag table, then two name lists, and last the two prefixes that carry
// an index. Its result tells the caller whether the sub-key was taken.
struct SubKeyRow {
    const char* subKey;
    void (*parse)(FireModeProperties& mode, const char* text);
};

// Ties a sub-key to one bit of the mode's flags, so these need no member of their own.
struct FlagSubKey {
    const char* subKey;
    uint32_t bit;
};

// The lambda captures nothing, so it converts to the plain function pointer in the row. The
// parser's result is dropped: a known sub-key counts as taken even if its text does not parse.
#define FIRE_MODE_ROW(member, type, def, parser)                                                             \
    SubKeyRow{#member, [](FireModeProperties& mode, const char* text) { parser(text, mode.member); }},
#define FIRE_MODE_FLAG(subKey, bit) FlagSubKey{#subKey, FireModeProperties::bit},

const SubKeyRow kRows[] = {FIRE_MODE_PROPERTIES_KEYWORDS(FIRE_MODE_ROW)};
const FlagSubKey kFlags[] = {FIRE_MODE_PROPERTIES_FLAG_KEYWORDS(FIRE_MODE_FLAG)};

constexpr std::string_view kAmmoTypes = "ammo_types";
constexpr std::string_view kDeployedWeapon = "deployed_weapon";
constexpr std::string_view kAddDamage = "add_damage";
constexpr std::string_view kZoomLevel = "zoomlevel";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first, so a text shorter than the prefix is refused before it is cut.
    return text.size() >= prefix.size() && AsciiEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Grows the list with zeros so that the index is in it.
template <typename T> void GrowTo(std::vector<T>& list, size_t index)
{
    // Index 2 on an empty list gives three entries; a list that is already long enough keeps its
    // size and values.
    if (list.size() < index + 1)
        list.resize(index + 1, T{});
}

} // namespace

FireModeProperties::~FireModeProperties() = default;

bool FireModeProperties::SetSubProperty(std::string_view subKey, const char* text)
{
    for (const SubKeyRow& row : kRows) {
        if (AsciiEqualsNoCase(subKey, row.subKey)) {
            row.parse(*this, text);
            return true;
        }
    }
    for (const FlagSubKey& flag : kFlags) {
        if (!AsciiEqualsNoCase(subKey, flag.subKey))
            continue;
        // Null and any text other than "true" count as false. That clears the bit, except for
        // kFlagAutolock, which this function can set but does not clear.
        const bool isTrue = text != nullptr && AsciiEqualsNoCase(text, "true");
        if (isTrue)
            flags |= flag.bit;
        else if (flag.bit != kFlagAutolock)
            flags &= ~flag.bit;
        return true;
    }
    if (AsciiEqualsNoCase(subKey, kAmmoTypes)) {
        ParseNameList(text, ammo_types);
        return true;
    }
    if (AsciiEqualsNoCase(subKey, kDeployedWeapon)) {
        ParseNameList(text, deployed_weapon);
        return true;
    }
    // The numbers after the prefixes are read from a copy, which ends where the sub-key ends.
    if (StartsWithNoCase(subKey, kAddDamage)) {
        const std::string number(subKey.substr(kAddDamage.size()));
        size_t length = 0;
        const std::optional<int32_t> index =
            ParseKeyIndex(number.c_str(), 0, kMaxDamageIndex, false, 4, length);
        // A refused index is reported as not taken, and the list is left as it was.
        if (!index)
            return false;
        // Growing must come before the parse, which writes straight into the entry.
        GrowTo(add_damage, static_cast<size_t>(*index));
        ParseLong(text, add_damage[static_cast<size_t>(*index)]);
        return true;
    }
    if (StartsWithNoCase(subKey, kZoomLevel)) {
        const std::string number(subKey.substr(kZoomLevel.size()));
        const std::optional<int32_t> level = ParseKeyIndex(number.c_str(), 0, kMaxZoomLevel, true);
        // The value is parsed into a local first, so a bad number neither grows the list nor
        // overwrites a level.
        float value = 0.0f;
        if (!level || !ParseFloat(text, value))
            return false;
        GrowTo(zoom_levels, static_cast<size_t>(*level));
        zoom_levels[static_cast<size_t>(*level)] = value;
        return true;
    }
    return false;
}
