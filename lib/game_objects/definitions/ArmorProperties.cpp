// The keyword dispatch of the armour definition: type, loadout and fire-rate keys, then the tables.
#include "game_objects/definitions/ArmorProperties.h"

#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Takes an armour definition one key and text at a time. SetProperty tries the specially handled
// keys first, then the member table, then the flag table, and hands what is left to
// ObjectProperties. Armour type, loadout id and loadout weapon keys go to ObjectProperties as well
// as being parsed, while fire-rate, table and flag keys stop here. The two getters read the lists
// these calls build up, so a fire-rate answer depends on the order in which the keys arrived.
struct FlagKeyword {
    InternedName key;
    uint32_t bit;
};

#define ARMOR_ROW(member, type, def, parser) KEYWORD_ROW(ArmorProperties, member, parser),
// The # makes the keyword argument a string, so can_run becomes the name "can_run" paired with
// kFlagCanRun.
#define ARMOR_FLAG(keyword, bit) FlagKeyword{InternedName(#keyword), ArmorProperties::bit},

const std::vector<KeywordRow<ArmorProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ArmorProperties>> rows{ARMOR_PROPERTIES_KEYWORDS(ARMOR_ROW)};
    return rows;
}

const std::vector<FlagKeyword>& FlagKeywords()
{
    static const std::vector<FlagKeyword> rows{ARMOR_PROPERTIES_FLAG_KEYWORDS(ARMOR_FLAG)};
    return rows;
}

// The armour type keywords, their names interned at start-up so that they keep their lower-case spelling
// whatever case a resource writes them in.
struct ArmorTypeName {
    const char* keyword;
    InternedName name;
    int32_t type;
};
const ArmorTypeName kArmorTypes[] = {
    {"lite_armor", InternedName("lite_armor"), ArmorProperties::kTypeLite},
    {"med_armor", InternedName("med_armor"), ArmorProperties::kTypeMedium},
    {"heavy", InternedName("heavy"), ArmorProperties::kTypeHeavy},
    {"stealth_armor", InternedName("stealth_armor"), ArmorProperties::kTypeStealth},
    {"standard_issue_armor", InternedName("standard_issue_armor"), ArmorProperties::kTypeStandardIssue},
};

const InternedName kArmorTypeKey("armortype");
const InternedName kWeaponLoadoutIdKey("weaponloadoutid");
constexpr const char* kLoadoutWeaponPrefix = "weapon";
constexpr const char* kFireRatePrefix = "firemodefireratemultipliers";

} // namespace

ArmorFireRateEntry::~ArmorFireRateEntry() = default;

ArmorProperties::~ArmorProperties() = default;

void ArmorProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kArmorTypeKey) {
        const std::string_view value = text != nullptr ? text : "";
        // A text that matches no row leaves the type and name as they were.
        for (const ArmorTypeName& type : kArmorTypes) {
            if (AsciiEqualsNoCase(value, type.keyword)) {
                armor_type = type.type;
                armor_name = type.name;
                break;
            }
        }
        ObjectProperties::SetProperty(key, text);
        return;
    }
    // Has to come before the "weapon" prefix test: this key begins with that prefix too, and the
    // branch there returns without setting weaponloadoutid.
    if (key == kWeaponLoadoutIdKey) {
        ParseLong(text, weaponloadoutid);
        ObjectProperties::SetProperty(key, text);
        return;
    }
    if (KeyHasPrefix(key, kLoadoutWeaponPrefix)) {
        const std::optional<int32_t> number =
            ParseKeyIndex(key.Text() + std::strlen(kLoadoutWeaponPrefix), 1, kMaxLoadoutWeapon);
        if (number) {
            // Weapon N is stored at N - 1. On an empty list "weapon3" resizes it to 3, fills entry
            // 2 and leaves entries 0 and 1 "null".
            if (loadout_weapons.size() < static_cast<size_t>(*number))
                loadout_weapons.resize(static_cast<size_t>(*number), NullName());
            ParseName(text, loadout_weapons[static_cast<size_t>(*number) - 1]);
            // Taking the maximum keeps the count from falling when a lower number arrives later.
            loadout_weapon_count = std::max(loadout_weapon_count, *number);
        }
        ObjectProperties::SetProperty(key, text);
        return;
    }
    if (KeyHasPrefix(key, kFireRatePrefix)) {
        // The number after the prefix is read and not used; one separator character follows it, and then
        // the weapon class.
        const char* afterPrefix = key.Text() + std::strlen(kFireRatePrefix);
        int64_t unused = 0;
        // For a key ending in "2_gun" the digits are skipped, rest is "_gun" and the class becomes
        // "gun".
        const std::string_view rest(afterPrefix + ReadLeadingInteger(afterPrefix, unused));
        // Needs the separator and at least one character of class name; a shorter key is dropped
        // and not kept raw.
        if (rest.size() < 2)
            return;
        std::vector<std::string> words;
        SplitWords(text, words);
        if (words.empty())
            return;
        auto entry = std::make_unique<ArmorFireRateEntry>();
        entry->weapon_class = InternedName(std::string(rest.substr(1)).c_str());
        for (const std::string& word : words)
            entry->multipliers.push_back(static_cast<float>(ParseLeadingDouble(word)));
        // A repeated class adds another entry instead of replacing the first; the lookup settles
        // which one counts.
        fire_rate_entries.push_back(std::move(entry));
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    for (const FlagKeyword& flag : FlagKeywords()) {
        if (flag.key == key) {
            ParseFlag(text, flags, flag.bit);
            return;
        }
    }
    ObjectProperties::SetProperty(key, text);
}

InternedName ArmorProperties::GetLoadoutWeapon(int32_t index) const
{
    // The count and the list are separate public members, so the index is checked against both.
    if (index < 0 || index >= loadout_weapon_count || static_cast<size_t>(index) >= loadout_weapons.size())
        return NullName();
    return loadout_weapons[static_cast<size_t>(index)];
}

float ArmorProperties::GetFireRateMultiplier(std::string_view weaponClass, int32_t fireMode) const
{
    float multiplier = 1.0f;
    if (fireMode < 0)
        return multiplier;
    // The loop runs to the end so that later entries win. With {0.5, 0.8} followed by {0.6} for
    // one class, mode 0 gives 0.6, but mode 1 stays at 0.8 because the later entry is too short.
    for (const std::unique_ptr<ArmorFireRateEntry>& entry : fire_rate_entries) {
        if (weaponClass == entry->weapon_class.Text() &&
            static_cast<size_t>(fireMode) < entry->multipliers.size())
            multiplier = entry->multipliers[static_cast<size_t>(fireMode)];
    }
    return multiplier;
}
