// The ammunition, applicator and spawn tube definitions: their defaults, the numbered projectile keys, and
// the keys each passes on, all reaching one game object part.
#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/definitions/SpawnTubeProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets keys on definitions, directly or by loading a resource from the fixture, and checks which
// member each key fills and which stay behind as raw text. The ammunition and spawn tube tests
// call SetProperty themselves, while the applicator test goes through the fixture's Define and
// Load. The helper keeps the interned names in the tables short.
InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(AmmunitionProperties, ProjectileKeysFillTheListByNumber)
{
    // The number is a position counted from 0, and gaps are filled with the name "null":
    // "projectile3" makes a list of four. Numbers run up to 63; 64 and -1 leave the default list
    // of one "null".
    const struct {
        const char* key;
        const char* text;
        std::vector<InternedName> projectiles;
    } cases[] = {
        {"projectile", "bullet", {N("bullet")}},
        {"projectile3", "rocket", {N("null"), N("null"), N("null"), N("rocket")}},
        {"Projectile1", "he shell", {N("null"), N("he shell")}},
        {"projectile0", "slug", {N("slug")}},
        {"projectile_type", "slug", {N("slug")}}, // no digits: projectile 0
        {"projectile63", "x",
         [] {
             std::vector<InternedName> list(64, N("null"));
             list.back() = N("x");
             return list;
         }()},
        {"projectile64", "x", {N("null")}},
        {"projectile-1", "x", {N("null")}},
    };
    for (const auto& c : cases) {
        AmmunitionProperties ammo;
        ammo.SetProperty(N(c.key), c.text);
        EXPECT_EQ(ammo.projectiles, c.projectiles) << c.key;
        // Numbers out of range are swallowed as well: they change nothing and are not kept raw.
        EXPECT_TRUE(ammo.RawValues().empty()) << c.key;
    }

    AmmunitionProperties ammo;
    EXPECT_EQ(ammo.projectiles, std::vector<InternedName>{N("null")});
    EXPECT_EQ(ammo.repairamount, 0);
    EXPECT_EQ(ammo.reviveamount, 0);
    ammo.SetProperty(N("repairamount"), "25");
    // The key matches in any case, and a text that is no number leaves the amount at 0.
    ammo.SetProperty(N("ReviveAmount"), "many");
    ammo.SetProperty(N("stack_size_max"), "50");
    ammo.SetProperty(N("maxhealth"), "5");
    EXPECT_EQ(ammo.repairamount, 25);
    EXPECT_EQ(ammo.reviveamount, 0);
    EXPECT_EQ(ammo.stack_size_max, 50);
    EXPECT_EQ(ammo.maxhealth, 5.0f);
}

TEST(ApplicatorProperties, ItsOwnKeysComeFirstAndFireModeKeysReachItsWeaponPart)
{
    const ApplicatorProperties fresh;
// The keyword list expands this once per entry, so a new keyword is checked against its declared
// default without touching the test. The parser argument is unused here.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_EQ(fresh.member, type{def}) << #member;
    APPLICATOR_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(fresh.revive_time, 10000);

    testkit::DefinitionsFixture defs;
    defs.Define("med_tool")
        .Set("type", "applicator")
        .Set("heal_time", "800")
        .Set("revive_ammo_required", "none")
        .Set("firemode0_ammopershot", "2")
        .Set("firemode1_use_common_ammo", "true")
        .Set("firemode0_ammo_types", "medical_canister")
        .Set("animationtype", "pistol")
        .Set("radius", "0.25")
        .Set("heal_sound", "beep");
    const auto tool = defs.Load<ApplicatorProperties>("med_tool", 7);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->heal_time, 800);
    // "none" is no number, and the result is 50 rather than 0.
    EXPECT_EQ(tool->revive_ammo_required, 50);
    // Naming fire mode 1 in a key is enough to create it, so two modes exist although mode 1 has
    // just one key.
    ASSERT_EQ(tool->fire_modes.size(), 2u);
    EXPECT_EQ(tool->fire_modes[0]->ammopershot, 2);
    InternedName ammo;
    // Mode 1 has no ammo types of its own; with use_common_ammo set it answers with those of mode
    // 0.
    EXPECT_TRUE(tool->GetAmmoType(1, ammo));
    EXPECT_EQ(ammo, N("medical_canister"));
    EXPECT_TRUE(tool->FitsInHipHolster());
    EXPECT_EQ(tool->radius, 0.25f);

    // Every part reaches one game object part, whichever way it is named.
    const GameObjectProperties& object = *tool;
    const InventoryObjectProperties& carried = *tool;
    const WeaponProperties& weapon = *tool;
    // Equal addresses show that the inventory and weapon parts share one base object; with
    // separate copies, a key set through one part would be missing from the other.
    EXPECT_EQ(&object, static_cast<const GameObjectProperties*>(&carried));
    EXPECT_EQ(&object, static_cast<const GameObjectProperties*>(&weapon));
    EXPECT_EQ(object.name, N("med_tool"));
    EXPECT_EQ(object.class_code, 7);
    std::string sound;
    EXPECT_TRUE(object.GetValueString(N("heal_sound"), sound));
    // Nine keys were set, and the other seven were taken by members, which leave no raw copy.
    EXPECT_EQ(object.RawValues().size(), 2u); // heal_sound and type
}

TEST(SpawnTubeProperties, ItIsTheGameObjectDefinitionAlone)
{
    SpawnTubeProperties tube;
    tube.SetProperty(N("maxhealth"), "3000");
    // A key without a member stays readable as text, whereas maxhealth above is parsed into a
    // number.
    tube.SetProperty(N("spawn_group"), "3");
    EXPECT_EQ(tube.maxhealth, 3000.0f);
    std::string group;
    EXPECT_TRUE(tube.GetValueString(N("spawn_group"), group));
    EXPECT_EQ(group, "3");
}

} // namespace
