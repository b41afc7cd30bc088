// The armour definition: its defaults, the armour type keywords, the loadout weapons within their bounds,
// fire-rate entries and their lookup, the flags, and the keys that are also or only kept raw.
#include "game_objects/definitions/ArmorProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Checks how armour keys end up in members, lists, flags and raw text. Most tests set keys on a
// fresh object through SetProperty; the first and last load resources from the fixture, the last
// with a parent whose keys apply before the child's. Some keys fill a member and are also kept
// raw, others leave no raw copy, so the tests look at both sides. Expansions of the keyword list
// check its members without naming them one by one.
InternedName N(const char* text)
{
    return InternedName(text);
}

std::string Raw(const ArmorProperties& armor, const char* key)
{
    // The result of the lookup is ignored, so the preset text is what makes a missing key show up
    // as a readable mismatch.
    std::string value = "(none)";
    armor.GetValueString(N(key), value);
    return value;
}

template <typename T> bool Holds33(T value)
{
    // Converts 33.5 to the member's own type before comparing, so an integer member is expected to
    // hold 33 and a float 33.5.
    return value == static_cast<T>(33.5);
}
// A name cannot be cast from a number, so this overload is chosen for names and expects the whole
// text.
bool Holds33(InternedName value)
{
    return value == N("33.5");
}

TEST(ArmorProperties, AResourceWithoutKeysGivesTheDefaults)
{
    testkit::DefinitionsFixture defs;
    defs.Define("plain_armor");
    const auto armor = defs.Load<ArmorProperties>("plain_armor");
    ASSERT_NE(armor, nullptr);
// Expanded once per keyword with its declared type and default; the hand-written values further
// down also catch a changed default in the list itself.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(armor->member, type{def}) << #member;
    ARMOR_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(armor->armor_type, ArmorProperties::kTypeNone);
    EXPECT_EQ(armor->armor_name, N("null"));
    EXPECT_EQ(armor->flags, 0x1EFu);
    EXPECT_EQ(armor->walk_forward_speed, 2.0f);
    EXPECT_EQ(armor->max_integrity, 50.0f);
    EXPECT_EQ(armor->loadout_weapon_count, 0);
    EXPECT_TRUE(armor->loadout_weapons.empty() && armor->fire_rate_entries.empty());
    // Asking an empty loadout for a weapon gives the "null" name instead of reading past the end.
    EXPECT_EQ(armor->GetLoadoutWeapon(0), N("null"));
    EXPECT_TRUE(armor->RawValues().empty());
}

TEST(ArmorProperties, ArmourTypesAreNamedInAnyCaseAndAlsoKeptRaw)
{
    // The whole text has to match a keyword: "heavy" is known but "heavy armor" is not. Unknown
    // texts give type 4 with the name "null", and the raw text keeps the spelling it was given.
    const struct {
        const char* text;
        int32_t type;
        const char* name;
    } cases[] = {
        {"lite_armor", 0, "lite_armor"},
        {"MED_ARMOR", 1, "med_armor"},
        {"HEAVY", 2, "heavy"},
        {"Stealth_Armor", 3, "stealth_armor"},
        {"standard_issue_armor", 5, "standard_issue_armor"},
        {"tank", 4, "null"},
        {"heavy armor", 4, "null"},
    };
    for (const auto& c : cases) {
        ArmorProperties armor;
        armor.SetProperty(N("ArmorType"), c.text);
        EXPECT_EQ(armor.armor_type, c.type) << c.text;
        EXPECT_STREQ(armor.armor_name.Text(), c.name) << c.text; // the keyword's own spelling
        EXPECT_EQ(Raw(armor, "armortype"), c.text);
    }
}

TEST(ArmorProperties, LoadoutWeaponsAreNumberedFrom1To64AndAlsoKeptRaw)
{
    using Steps = std::vector<std::pair<const char*, const char*>>;
    // Keys count from 1 and the list from 0, so "weapon3" fills index 2 and pads the gap with
    // "null", whichever key comes first. The count is the length of the list, gaps included: two
    // weapons at 1 and 3 give 3. A number that is missing or outside 1 to 64 adds nothing.
    const struct {
        Steps steps;
        std::vector<InternedName> loadout;
        int32_t count;
    } cases[] = {
        {{{"weapon1", "gun"}, {"weapon3", "knife"}}, {N("gun"), N("null"), N("knife")}, 3},
        {{{"weapon3", "knife"}, {"Weapon1", "gun"}}, {N("gun"), N("null"), N("knife")}, 3},
        {{{"weapon1", "gun"}, {"weapon3", "knife"}, {"weapon1", "rifle"}},
         {N("rifle"), N("null"), N("knife")},
         3},
        {{{"weapon64", "gun"}},
         [] {
             std::vector<InternedName> loadout(64, N("null"));
             loadout.back() = N("gun");
             return loadout;
         }(),
         64},
        {{{"weapon0", "gun"}}, {}, 0},
        {{{"weapon", "gun"}}, {}, 0},
        {{{"weapon65", "gun"}}, {}, 0},
        {{{"weapon-1", "gun"}}, {}, 0},
        {{{"weaponry", "gun"}}, {}, 0},
    };
    for (const auto& c : cases) {
        ArmorProperties armor;
        for (const auto& [key, text] : c.steps)
            armor.SetProperty(N(key), text);
        EXPECT_EQ(armor.loadout_weapons, c.loadout) << c.steps.front().first;
        EXPECT_EQ(armor.loadout_weapon_count, c.count) << c.steps.front().first;
        // The raw copy is kept even for keys the loadout refuses, such as "weapon65".
        EXPECT_EQ(Raw(armor, c.steps.back().first), c.steps.back().second) << c.steps.back().first;
    }

    ArmorProperties armor;
    armor.SetProperty(N("weapon2"), "spare gun"); // the whole text is one name
    // Leading digits are read and the rest is ignored, which gives 12, while the raw copy keeps
    // the full text.
    armor.SetProperty(N("weaponloadoutid"), "12abc");
    EXPECT_EQ(armor.GetLoadoutWeapon(1), N("spare gun"));
    // Index 0 is the gap left by setting only "weapon2"; 2 and -1 lie outside the list. All three
    // answer "null".
    EXPECT_EQ(armor.GetLoadoutWeapon(0), N("null"));
    EXPECT_EQ(armor.GetLoadoutWeapon(2), N("null"));
    EXPECT_EQ(armor.GetLoadoutWeapon(-1), N("null"));
    EXPECT_EQ(armor.weaponloadoutid, 12);
    EXPECT_EQ(Raw(armor, "weaponloadoutid"), "12abc");
    armor.SetProperty(N("weaponloadoutid"), "none");
    // A text without digits resets this id to 0 and does not keep the earlier 12, unlike
    // max_integrity, which keeps its value when given "lots".
    EXPECT_EQ(armor.weaponloadoutid, 0);
}

TEST(ArmorProperties, FireRateEntriesComeFromTheirKeysAndTheLastUsableEntryDecides)
{
    ArmorProperties armor;
    // The weapon class is what follows the digits and the separator; the value is one multiplier
    // per fire mode, starting at mode 0.
    armor.SetProperty(N("firemodefireratemultipliers1_trhev_dualcycler"), "1.5 0.5");
    ASSERT_EQ(armor.fire_rate_entries.size(), 1u);
    EXPECT_EQ(armor.fire_rate_entries[0]->weapon_class, N("trhev_dualcycler"));
    EXPECT_EQ(armor.fire_rate_entries[0]->multipliers, (std::vector<float>{1.5f, 0.5f}));

    // Keys that add nothing: no separator and name, an empty value; none is kept raw.
    for (const char* key :
         {"firemodefireratemultipliers", "firemodefireratemultipliers1", "firemodefireratemultipliers12_"})
        armor.SetProperty(N(key), "2");
    armor.SetProperty(N("firemodefireratemultipliers2_trhev_dualcycler"), "");
    // The prefix matches in any case. The unreadable "x" becomes 0 and still takes its place, so
    // 100 stays with fire mode 2.
    armor.SetProperty(N("FIREMODEFIRERATEMULTIPLIERS_nchev_falcon"), "3 x 1e2"); // no digits: still an entry
    // A colon separates the number from the name just as an underscore does.
    armor.SetProperty(N("firemodefireratemultipliers7:vshev_starfire"), "4");
    // One entry from the start plus the last two keys; the four unusable ones in between added
    // none.
    EXPECT_EQ(armor.fire_rate_entries.size(), 3u);
    EXPECT_EQ(armor.fire_rate_entries[1]->multipliers, (std::vector<float>{3.0f, 0.0f, 100.0f}));
    EXPECT_TRUE(armor.RawValues().empty());

    armor.SetProperty(N("firemodefireratemultipliers9_trhev_dualcycler"), "2.0 3.0 4.0");
    // Entries are ordered by when they were added, not by the number in the key: 3 comes after 9
    // here and so wins for fire mode 0.
    armor.SetProperty(N("firemodefireratemultipliers3_trhev_dualcycler"), "6.0");
    // The search runs from the newest entry back to one that has the fire mode. For
    // trhev_dualcycler the entries are {1.5, 0.5}, {2, 3, 4} and {6}, so mode 2 gives 4. With no
    // usable entry, or a negative mode, the multiplier is 1.
    const struct {
        const char* weapon;
        int32_t fireMode;
        float multiplier;
    } lookups[] = {
        {"trhev_dualcycler", 0, 6.0f}, // the last entry
        {"trhev_dualcycler", 1, 3.0f}, // the last entry has no fire mode 1: the one before it decides
        {"trhev_dualcycler", 2, 4.0f},  {"trhev_dualcycler", 3, 1.0f},
        {"trhev_dualcycler", -1, 1.0f}, {"TRHEV_DUALCYCLER", 0, 1.0f}, // compared byte for byte
        {"nchev_falcon", 2, 100.0f},    {"vshev_starfire", 0, 4.0f},
        {"trhev_pounder", 0, 1.0f},     {"", 0, 1.0f},
    };
    for (const auto& c : lookups)
        EXPECT_EQ(armor.GetFireRateMultiplier(c.weapon, c.fireMode), c.multiplier)
            << c.weapon << ' ' << c.fireMode;
}

TEST(ArmorProperties, KeywordsAndFlagsFillTheirMembersAndOtherKeysAreKeptRaw)
{
// Upper-case keys show that matching ignores case. A new object per keyword means an empty raw
// list proves that this very key left no copy.
#define CHECK_KEYWORD(member, type, def, parser)                                                             \
    {                                                                                                        \
        ArmorProperties armor;                                                                               \
        armor.SetProperty(N(AsciiUpperCopy(#member).c_str()), "33.5");                                       \
        EXPECT_TRUE(Holds33(armor.member)) << #member;                                                       \
        EXPECT_TRUE(armor.RawValues().empty()) << #member;                                                   \
    }
    ARMOR_PROPERTIES_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD

    const struct {
        const char* key;
        const char* text;
        uint32_t flags;
    } flags[] = {
        {"can_anchor", "TRUE", 0x1FF},   {"can_anchor", "yes", 0x1EF},
        {"can_run", "false", 0x1EE},     {"hasrightbackholster", "0", 0x0EF},
        {"has_shield", "1", 0x5EF},      {"has_alternate_radar_stealth_level", "true", 0x3EF},
        {"can_unequip", "False", 0x1E7},
    };
    for (const auto& c : flags) {
        ArmorProperties armor;
        armor.SetProperty(N(c.key), c.text);
        EXPECT_EQ(armor.flags, c.flags) << c.key << ' ' << c.text;
    }

    ArmorProperties armor;
    armor.SetProperty(N("max_integrity"), "lots");
    armor.SetProperty(N("air_control"), "0.5");
    armor.SetProperty(N("inventory_x_dim"), "-3"); // kept: the grid refuses it
    EXPECT_EQ(armor.max_integrity, 50.0f);
    EXPECT_EQ(armor.inventory_x_dim, -3);
    EXPECT_EQ(Raw(armor, "air_control"), "0.5");
    // Only air_control is left raw; the unreadable max_integrity text was dropped, and the
    // negative dimension went into its member.
    EXPECT_EQ(armor.RawValues().size(), 1u);
}

TEST(ArmorProperties, AChildResourceReplacesItsParentsLoadoutEntriesAndAddsFireRateEntries)
{
    testkit::DefinitionsFixture defs;
    defs.Define("hev_base")
        .Set("armortype", "heavy")
        .Set("weapon1", "trhev_dualcycler")
        .Set("weapon2", "suppressor")
        .Set("firemodefireratemultipliers1_trhev_dualcycler", "0.5 0.5");
    // The second argument names the parent resource, whose keys the child inherits or overrides.
    defs.Define("trhev_antivehicular", "hev_base")
        .Set("weapon1", "trhev_pounder")
        .Set("weaponloadoutid", "2")
        .Set("firemodefireratemultipliers1_trhev_dualcycler", "0.75");
    const auto armor = defs.Load<ArmorProperties>("trhev_antivehicular");
    ASSERT_NE(armor, nullptr);
    EXPECT_EQ(armor->armor_type, ArmorProperties::kTypeHeavy);
    // The child's "weapon1" replaces index 0, while the parent's "weapon2" stays at index 1.
    EXPECT_EQ(armor->loadout_weapons, (std::vector<InternedName>{N("trhev_pounder"), N("suppressor")}));
    EXPECT_EQ(armor->loadout_weapon_count, 2);
    EXPECT_EQ(armor->weaponloadoutid, 2);
    // The same key in parent and child gives two entries. The child's {0.75} is newer and decides
    // mode 0; it has no mode 1, so the parent's 0.5 still applies there.
    EXPECT_EQ(armor->GetFireRateMultiplier("trhev_dualcycler", 0), 0.75f);
    EXPECT_EQ(armor->GetFireRateMultiplier("trhev_dualcycler", 1), 0.5f);
    EXPECT_EQ(Raw(*armor, "weapon1"), "trhev_pounder");
}

} // namespace
