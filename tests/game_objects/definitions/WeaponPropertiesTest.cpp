// The weapon definition: its defaults, the fire-mode key grammar with its numbered sub-keys and bounds, the
// flag words, animation types, and the fire-mode queries with their fallbacks, filled as the object manager
// fills it from a resource chain.
#include "game_objects/definitions/WeaponProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"
#include "utils/AsciiCase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Whether a member holds what the text 33.5 gives it.
template <typename T> bool Holds33(T value)
{
    // The cast gives the expected value for each member type: 33.5 for a float and 33 for an
    // integer, where the fraction is cut.
    return value == static_cast<T>(33.5);
}
// A name member keeps the whole text, so it is compared as a name. This overload is preferred to
// the template for an InternedName.
bool Holds33(InternedName value)
{
    return value == N("33.5");
}

using Steps = std::vector<std::pair<const char*, const char*>>;

// Applies the steps strictly in the order given. Several tests depend on that, because a later
// step may add to, replace or fail to clear what an earlier one set.
void Apply(WeaponProperties& weapon, const Steps& steps)
{
    for (const auto& [key, text] : steps)
        weapon.SetProperty(N(key), text);
}

// Which fire-mode slots hold a fire mode, as a text of '1' and '0'.
std::string Slots(const WeaponProperties& weapon)
{
    // Slot 0 is the leftmost character and the length is the size of the list: "01" is a list of
    // two whose first slot is null, while an empty text means that no slot was made at all.
    std::string slots;
    for (const auto& mode : weapon.fire_modes)
        slots += mode ? '1' : '0';
    return slots;
}

TEST(WeaponProperties, AFreshDefinitionHasItsDefaultsAndAFreshFireModeItsOwn)
{
    const WeaponProperties weapon;
// The expected value comes from the keyword table itself, so each row is covered without being
// listed here.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(weapon.member, type{def}) << #member;
    WEAPON_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(weapon.weapon_flags, 0x8u);
    // "pistol" also gives type 0, but it sets a holster flag as well. A fresh weapon has the type
    // without the flag.
    EXPECT_EQ(weapon.animation_type, 0);
    EXPECT_TRUE(weapon.fire_modes.empty());
    EXPECT_EQ(weapon.inventory_flags, InventoryObjectProperties::kDefaultFlags); // no holster flag of its own

    const FireModeProperties mode;
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(mode.member, type{def}) << #member;
    FIRE_MODE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(mode.flags, 0u);
    // A new mode already has level 0 at 1.0. The zoom queries rely on this: a mode with nothing
    // but that level counts as having no zoom of its own.
    EXPECT_EQ(mode.zoom_levels, std::vector<float>{1.0f});
    EXPECT_TRUE(mode.ammo_types.empty() && mode.deployed_weapon.empty() && mode.add_damage.empty());
}

TEST(WeaponProperties, FireModeKeysMakeTheirModeOnDemandWithinBounds)
{
    // A key for fire mode N makes the list N + 1 long and fills that slot only, so firemode3 gives
    // "0001". The mode is made before the sub-key is looked at, which is why a missing or unknown
    // sub-key still leaves one behind. 63 is the highest number; 64, a negative number and one too
    // large to hold make nothing.
    const struct {
        Steps steps;
        std::string slots;
    } cases[] = {
        {{{"firemode0_refiretime", "250"}}, "1"},
        {{{"FIREMODE1_AMMO_MAX", "30"}}, "01"},
        {{{"firemode3", "x"}}, "0001"},
        {{{"firemode2_", "x"}}, "001"},
        {{{"firemode_ammo_max", "5"}}, "1"}, // no digits: fire mode 0
        {{{"firemode0_no_such_subkey", "5"}}, "1"},
        {{{"firemode63_ammo_max", "5"}}, std::string(63, '0') + "1"},
        {{{"firemode64_ammo_max", "5"}}, ""},
        {{{"firemode-1_ammo_max", "5"}}, ""},
        {{{"firemode99999999999999999999_ammo_max", "5"}}, ""},
        {{{"firemode1_recoil", "2"}, {"firemode0_recoil", "1"}, {"firemode1_maxCOF", "3"}}, "11"},
    };
    for (const auto& c : cases) {
        WeaponProperties weapon;
        Apply(weapon, c.steps);
        // The last case names mode 1, then 0, then 1 again: making a lower mode later fills the
        // empty slot and does not lengthen the list.
        EXPECT_EQ(Slots(weapon), c.slots) << c.steps.front().first;
        EXPECT_TRUE(weapon.RawValues().empty()) << c.steps.front().first; // never kept raw
    }

    WeaponProperties weapon;
    Apply(weapon, {{"firemode0_refiretime", "250"}, {"FireMode1_Ammo_Max", "30"}, {"firemode1_recoil", "2"}});
    EXPECT_EQ(weapon.fire_modes[0]->refiretime, 250.0f);
    // Still the default of 10: the 30 was meant for mode 1, and modes share no values.
    EXPECT_EQ(weapon.fire_modes[0]->ammo_max, 10);
    EXPECT_EQ(weapon.fire_modes[0]->zoom_levels, std::vector<float>{1.0f});
    EXPECT_EQ(weapon.fire_modes[1]->ammo_max, 30);
    EXPECT_EQ(weapon.fire_modes[1]->recoil, 2.0f);
    // The default again, since only mode 0 was given a refire time.
    EXPECT_EQ(weapon.fire_modes[1]->refiretime, 500.0f);
}

TEST(WeaponProperties, EverySubKeyFillsItsMemberWhateverItsCase)
{
    // A text of letters stores 0 in the number members; a number with a fraction is rounded in the rounded
    // ones and cut in the long ones.
#define CHECK_SUBKEY(member, type, def, parser)                                                              \
    {                                                                                                        \
        WeaponProperties weapon;                                                                             \
        weapon.SetProperty(N(("firemode0_" + AsciiUpperCopy(#member)).c_str()), "33.5");                     \
        const type parsed = weapon.fire_modes.at(0)->member;                                                 \
        EXPECT_TRUE(parsed == type(33.5) || parsed == type(34)) << #member;                                  \
        weapon.SetProperty(N("firemode0_" #member), "none");                                                 \
        EXPECT_EQ(weapon.fire_modes.at(0)->member, type(0)) << #member;                                      \
    }
    // Each row is written twice. The first text, 33.5 under an upper-case key, may end as 33.5 in
    // a float, 33 where it is cut or 34 where it is rounded, so two results are accepted. The
    // second text, "none", comes after a value other than zero, so a 0 shows that the member was
    // written and not just left alone.
    FIRE_MODE_PROPERTIES_KEYWORDS(CHECK_SUBKEY)
#undef CHECK_SUBKEY

    const struct {
        const char* subKey;
        const char* text;
        int32_t autofiretime;
    } rounded[] = {{"autofiretime", "150.5", 150},
                   {"autofiretime", "151.5", 152},
                   {"autofiretime", "-2.6", -3},
                   {"autofiretime", "1e20", 2147483647}};
    // A half goes to the even neighbour: 150.5 becomes 150 and 151.5 becomes 152. -2.6 goes to the
    // nearest whole number, -3, and 1e20 stops at the largest 32-bit value instead of overflowing.
    for (const auto& c : rounded) {
        FireModeProperties mode;
        // Called on the mode itself, so the sub-key comes without its "firemode0_" prefix. The
        // result tells that the sub-key was recognised.
        EXPECT_TRUE(mode.SetSubProperty(c.subKey, c.text));
        EXPECT_EQ(mode.autofiretime, c.autofiretime) << c.text;
    }
}

// A list of zeros but for the last entry.
std::vector<int32_t> EndingIn(size_t size, int32_t last)
{
    // The size must be at least 1, because back() needs an element. EndingIn(64, 1) is 63 zeros
    // followed by a 1 at index 63.
    std::vector<int32_t> list(size, 0);
    list.back() = last;
    return list;
}

TEST(WeaponProperties, NumberedSubKeysGrowTheirListsWithinBounds)
{
    // Damage indexes are read in base 4: "10" is 1 * 4 + 0 = 4, "333" is 3 * 16 + 3 * 4 + 3 = 63,
    // and "1000" is 64, one too many. Zoom indexes are decimal and stop below 16. Slots skipped on
    // the way are filled with 0, also in the zoom list, where only level 0 starts at 1.0.
    const struct {
        const char* key;
        const char* text;
        std::vector<int32_t> damage;
        std::vector<float> zoom;
    } cases[] = {
        {"firemode0_add_damage3", "5", {0, 0, 0, 5}, {1.0f}},
        {"firemode0_add_damage4", "5", {5}, {1.0f}},              // 4 is no digit of base 4: index 0
        {"firemode0_add_damage10", "7", {0, 0, 0, 0, 7}, {1.0f}}, // base 4
        {"firemode0_ADD_DAMAGE", "9", {9}, {1.0f}},
        {"firemode0_add_damage2", "lots", {0, 0, 0}, {1.0f}},
        {"firemode0_add_damage333", "1", EndingIn(64, 1), {1.0f}}, // 63, the highest index
        {"firemode0_add_damage1000", "1", {}, {1.0f}},             // 64
        {"firemode0_add_damage-1", "1", {}, {1.0f}},
        {"firemode0_zoomlevel2", "4", {}, {1.0f, 0.0f, 4.0f}},
        {"firemode0_ZoomLevel0", "2.5", {}, {2.5f}},
        {"firemode0_zoomlevel2", "near", {}, {1.0f}},
        {"firemode0_zoomlevel", "4", {}, {1.0f}},
        {"firemode0_zoomlevel16", "4", {}, {1.0f}},
        {"firemode0_zoomlevel-1", "4", {}, {1.0f}},
    };
    // The two lists treat bad text differently: "lots" still lengthens the damage list and stores
    // 0, while "near" leaves the zoom list as it was.
    for (const auto& c : cases) {
        WeaponProperties weapon;
        weapon.SetProperty(N(c.key), c.text);
        // at() finds a mode in every case, because even a refused sub-key has made fire mode 0 by
        // then.
        const FireModeProperties& mode = *weapon.fire_modes.at(0);
        EXPECT_EQ(mode.add_damage, c.damage) << c.key << ' ' << c.text;
        EXPECT_EQ(mode.zoom_levels, c.zoom) << c.key << ' ' << c.text;
    }
}

TEST(WeaponProperties, OnlyTheWordTrueSetsFireModeFlagsAndAutolockIsNeverCleared)
{
    // The word may be in any case, but "1" does not count as true. For deploy_on_wall any other
    // text clears the flag; for autolock it does nothing. The six keys of the last case add up to
    // 0x01 + 0x02 + 0x08 + 0x10 + 0x40 + 0x80 = 0xDB, which leaves out wall (0x04) and autolock
    // (0x20).
    const struct {
        Steps steps;
        uint32_t flags;
    } cases[] = {
        {{{"firemode0_autolock", "TRUE"}}, 0x20},
        {{{"firemode0_autolock", "1"}}, 0x00},
        {{{"firemode0_autolock", "true"}, {"firemode0_autolock", "false"}}, 0x20},
        {{{"firemode0_deploy_on_wall", "true"}, {"firemode0_deploy_on_wall", "false"}}, 0x00},
        {{{"firemode0_deploy_on_wall", "true"}, {"firemode0_deploy_on_wall", "1"}}, 0x00},
        {{{"firemode0_deploy_on_terrain", "true"},
          {"firemode0_deploy_on_building", "True"},
          {"firemode0_deploy_on_ceiling", "true"},
          {"firemode0_deploy_outside", "true"},
          {"firemode0_use_common_ammo", "true"},
          {"firemode0_is_special", "true"}},
         0xDB},
    };
    for (const auto& c : cases) {
        WeaponProperties weapon;
        Apply(weapon, c.steps);
        EXPECT_EQ(weapon.fire_modes.at(0)->flags, c.flags)
            << c.steps.back().first << ' ' << c.steps.back().second;
    }

    WeaponProperties weapon;
    Apply(weapon, {{"firemode1_deploy_on_wall", "true"}, {"firemode1_autolock", "true"}});
    // The mode's flags are 0x04 + 0x20 = 0x24, but only the surface bit comes back: autolock is
    // masked out.
    EXPECT_EQ(weapon.GetDeploySurfaces(1), 0x4u);
    EXPECT_EQ(weapon.GetDeploySurfaces(0), 0u); // an empty slot
    EXPECT_EQ(weapon.GetDeploySurfaces(2), 0u); // beyond the list
    EXPECT_EQ(weapon.GetDeploySurfaces(-1), 0u);
}

TEST(WeaponProperties, WeaponKeywordsAndFlagsFillTheirMembersAndTheRestGoesToTheCarriedObject)
{
#define CHECK_KEYWORD(member, type, def, parser)                                                             \
    {                                                                                                        \
        WeaponProperties weapon;                                                                             \
        weapon.SetProperty(N(AsciiUpperCopy(#member).c_str()), "33.5");                                      \
        EXPECT_TRUE(Holds33(weapon.member)) << #member;                                                      \
        EXPECT_TRUE(weapon.RawValues().empty()) << #member;                                                  \
    }
    // Each keyword gets a weapon of its own and an upper-case key. The empty raw values show that
    // the weapon used the key up itself and did not pass it on to be stored as text.
    WEAPON_PROPERTIES_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD

    const struct {
        const char* key;
        const char* text;
        uint32_t flags;
    } flags[] = {
        {"is_a_knife", "true", 0x09},           {"hasinfiniteammo", "1", 0x0A},
        {"deployable_is_active", "TRUE", 0x0C}, {"deployable_requires_soi", "false", 0x00},
        {"pounder_weapon", "true", 0x18},       {"pounder_weapon", "yes", 0x08},
    };
    // The flags start at 0x08, so each expected value is that bit plus the key's own: 0x01 for the
    // knife gives 0x09, 0x10 for the pounder gives 0x18. The 0x08 belongs to
    // deployable_requires_soi, which is why "false" there leaves 0. Unlike the fire-mode flags,
    // these accept "1" as true; "yes" is still false.
    for (const auto& c : flags) {
        WeaponProperties weapon;
        weapon.SetProperty(N(c.key), c.text);
        EXPECT_EQ(weapon.weapon_flags, c.flags) << c.key << ' ' << c.text;
    }

    WeaponProperties weapon;
    Apply(weapon, {{"weaponloadoutid", "none"},
                   {"experience_bonus", "none"},
                   {"stack_size_max", "40"},
                   {"zoomlevel1", "3"},
                   {"maxhealth", "60"},
                   {"price", "120"}});
    EXPECT_EQ(weapon.weaponloadoutid, 0);  // strtol: no number is 0
    EXPECT_EQ(weapon.experience_bonus, 0); // "%d": no number leaves it
    EXPECT_EQ(weapon.stack_size_max, 40);
    // Without a fire-mode prefix the key fills the carried object's own list, at index 1 after the
    // default 1.0.
    EXPECT_EQ(weapon.zoom_levels, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(weapon.maxhealth, 60.0f);
    // No member takes this key at any level, so it ends among the raw values and can be read back
    // as the text it was given.
    std::string price;
    EXPECT_TRUE(weapon.GetValueString(N("price"), price));
    EXPECT_EQ(price, "120");
}

TEST(WeaponProperties, AnimationTypesSetHolsterFlagsAndAnUnknownTypeIsLogged)
{
    // Types match in any case. Pistol sets the hip holster bit 0x1, the three long types set the
    // back holster bit 0x2, and base sets neither. Unknown text, the empty text included, leaves
    // type 0 and no holster bit, so only the log line tells it from a fresh weapon.
    const struct {
        const char* text;
        int32_t type;
        uint32_t holsterFlags;
        bool logged;
    } cases[] = {
        {"pistol", 0, 0x1, false},   {"Rifle", 1, 0x2, false}, {"LOW", 2, 0x2, false},
        {"chaingun", 3, 0x2, false}, {"base", 4, 0x0, false},  {"cannon", 0, 0x0, true},
        {"%s%n%x", 0, 0x0, true},    {"", 0, 0x0, true},
    };
    for (const auto& c : cases) {
        // A new sink for each case, made before the key is set, keeps the line count to that one
        // case.
        testkit::CapturingLogSink log;
        WeaponProperties weapon;
        weapon.SetProperty(N("animationtype"), c.text);
        EXPECT_EQ(weapon.animation_type, c.type) << c.text;
        // The mask picks out the two holster bits, since the inventory flags have other defaults
        // that this test does not care about.
        EXPECT_EQ(weapon.inventory_flags & 0x3u, c.holsterFlags) << c.text;
        // Fatal on purpose: the checks below read the first line, which must exist.
        ASSERT_EQ(log.Lines().size(), c.logged ? 1u : 0u) << c.text;
        if (c.logged) {
            EXPECT_EQ(log.Lines()[0].level, LOG_ERROR);
            EXPECT_EQ(log.Lines()[0].category, "WeaponProperties");
            EXPECT_EQ(log.Lines()[0].source, "SetProperty()");
            // The text has to appear unchanged, percent signs and all. This fails if the value is
            // ever used as the format string itself.
            EXPECT_EQ(log.Lines()[0].text, std::string("Unrecognized weapon type definition: ") + c.text);
        }
        EXPECT_TRUE(weapon.RawValues().empty());
    }

    // Set by the animation type, never cleared by it; the flag keys themselves still clear them.
    WeaponProperties weapon;
    // The type is replaced each time and ends as base, 4, but the holster bits add up: 0x1 from
    // pistol and 0x2 from rifle give 0x3, and base takes nothing away.
    Apply(weapon, {{"animationtype", "pistol"}, {"animationtype", "rifle"}, {"animationtype", "base"}});
    EXPECT_EQ(weapon.animation_type, 4);
    EXPECT_EQ(weapon.inventory_flags & 0x3u, 0x3u);
    weapon.SetProperty(N("fitsinhipholster"), "false");
    EXPECT_FALSE(weapon.FitsInHipHolster());
}

// A weapon class and its parent, through the test manager as the game fills it.
class WeaponChain : public ::testing::Test {
protected:
    WeaponChain()
    {
        // The parent is the only one with a type key; the child is still found as a weapon, so the
        // type is inherited.
        definitions.Define("gun_base")
            .Set("type", "weapon")
            .Set("zoomlevel1", "2")
            .Set("firemode0_ammo_types", "bullet_9mm")
            .Set("firemode0_autolock", "true")
            .Set("firemode1_zoomlevel1", "4");
        // The child repeats some of the parent's keys to show which values append, which stay and
        // which are new. Fire mode 3 is left out while 4 is given, which makes slot 3 the empty
        // slot used by the queries below.
        definitions.Define("gun", "gun_base")
            .Set("animationtype", "rifle")
            .Set("firemode0_ammo_types", "bullet_9mm_ap shotgun_shell")
            .Set("firemode0_autolock", "false")
            .Set("firemode0_bogus", "1")
            .Set("firemode1_use_common_ammo", "true")
            .Set("firemode2_ammo_types", "rocket")
            .Set("firemode4_refiretime", "100");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        gun = manager->GetWeaponProperties(N("gun"));
    }

    // Declared before the manager, so it is destroyed after it; the manager is built on this
    // database.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    WeaponProperties* gun = nullptr;
};

TEST_F(WeaponChain, ListsAppendAlongTheChainAndParentFlagsStay)
{
    // Checked here because a fatal assertion cannot be used in the fixture's constructor. The
    // other test of this chain relies on the same lookup.
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->name, N("gun"));
    EXPECT_EQ(gun->class_code, manager->Code("gun"));
    EXPECT_EQ(gun->fire_modes.at(0)->ammo_types,
              (std::vector<InternedName>{N("bullet_9mm"), N("bullet_9mm_ap"), N("shotgun_shell")}));
    // The child says "false", but autolock set by the parent stays, because this flag is never
    // cleared.
    EXPECT_TRUE(gun->fire_modes.at(0)->HasFlag(FireModeProperties::kFlagAutolock));
    // The back holster bit comes from the child's animation type, rifle, and not from a holster
    // key.
    EXPECT_TRUE(gun->FitsInBackHolster());
    InternedName raw;
    // An unknown sub-key is dropped and does not fall through to the raw values.
    EXPECT_FALSE(gun->GetValue(N("firemode0_bogus"), raw));
    EXPECT_EQ(manager->GetWeaponProperties(N("gun")), gun); // cached
    EXPECT_EQ(manager->GetWeaponProperties(N("no_such_gun")), nullptr);
}

TEST_F(WeaponChain, AmmoTypesFollowTheCommonAmmunitionAndZoomLevelsFallBack)
{
    const struct {
        int32_t fireMode;
        int32_t index;
        bool found;
        const char* ammo;
    } ammo[] = {
        {0, 0, true, "bullet_9mm"}, {0, 2, true, "shotgun_shell"},
        {0, 3, false, ""},          {0, -1, false, ""},
        {1, 0, true, "bullet_9mm"}, {1, 1, true, "bullet_9mm_ap"}, // fire mode 0's list
        {2, 0, true, "rocket"},     {3, 0, false, ""},             // an empty slot
        {4, 0, false, ""},          {5, 0, false, ""},
        {-1, 0, false, ""},
    };
    // Mode 1 uses the common ammunition, so it reads mode 0's list of three. Mode 2 has a list of
    // its own, and mode 4 exists but has no ammunition, so it fails just as an empty slot does.
    for (const auto& c : ammo) {
        // Starting from a name that no definition uses shows that a failed query leaves the output
        // alone.
        InternedName found = N("unset");
        EXPECT_EQ(gun->GetAmmoTypeAt(found, c.index, c.fireMode), c.found) << c.fireMode << ' ' << c.index;
        EXPECT_EQ(found, c.found ? N(c.ammo) : N("unset")) << c.fireMode << ' ' << c.index;
    }
    InternedName first;
    // The short form asks for index 0 and follows the same common list. Its arguments run the
    // other way round: fire mode first, output last.
    EXPECT_TRUE(gun->GetAmmoType(1, first));
    EXPECT_EQ(first, N("bullet_9mm"));

    const struct {
        int32_t fireMode;
        size_t count;
        float level1;
    } zoom[] = {
        {0, 2, 2.0f}, // no zoom keys: the carried object's levels
        {1, 2, 4.0f}, // its own levels [1.0, 4.0]
        {3, 1, 2.0f}, // an empty slot: count 1, the carried object's level
        {9, 1, 2.0f}, // beyond the list
        {-1, 1, 2.0f},
    };
    // The carried object's levels are [1.0, 2.0], the second from the parent's zoomlevel1. Without
    // a usable mode the level still comes from that list but the count is 1, so the count must not
    // be taken as the length of the list the level was read from.
    for (const auto& c : zoom) {
        EXPECT_EQ(gun->GetZoomLevelCount(c.fireMode), c.count) << c.fireMode;
        EXPECT_EQ(gun->GetZoomLevel(c.fireMode, 1), c.level1) << c.fireMode;
    }
    // An index outside the list, too high or negative, gives 1.0, which is no zoom. Mode 1 does
    // not go on to the carried object's list, because it has levels of its own.
    EXPECT_EQ(gun->GetZoomLevel(1, 2), 1.0f); // beyond the mode's levels
    EXPECT_EQ(gun->GetZoomLevel(0, 5), 1.0f); // beyond the carried object's levels
    EXPECT_EQ(gun->GetZoomLevel(1, -1), 1.0f);
    EXPECT_EQ(gun->GetZoomLevelCount(), 2u); // the carried object's own count stays reachable
}

TEST(WeaponProperties, AWeaponWithoutFireModesZoomsAsACarriedObject)
{
    WeaponProperties weapon;
    weapon.SetProperty(N("zoomlevel1"), "6");
    EXPECT_EQ(weapon.GetZoomLevel(0, 1), 6.0f);
    // With no fire mode in the list the count is 1, although level 1 is found in the carried
    // object's [1.0, 6.0].
    EXPECT_EQ(weapon.GetZoomLevelCount(0), 1u);
    InternedName ammo = N("unset");
    EXPECT_FALSE(weapon.GetAmmoType(0, ammo));
    EXPECT_EQ(ammo, N("unset"));

    // A fire mode whose zoom level 0 was set to 1.0 again still has only the default level.
    weapon.SetProperty(N("firemode0_zoomlevel0"), "1");
    // The key made fire mode 0 with the list [1.0], the same as a fresh mode. The slot is now
    // filled, so the count changes from 1 to the carried object's 2, and the level still comes
    // from there.
    EXPECT_EQ(weapon.GetZoomLevelCount(0), 2u);
    EXPECT_EQ(weapon.GetZoomLevel(0, 1), 6.0f);
}

} // namespace
