// The worn armour, as the object manager builds and releases it around an armour definition: its armour
// points, what it answers from the definition, its holster slots and fire-rate multipliers; and the
// heavy-weapon kind of objects the manager creates.
#include "game_objects/model/AvatarArmor.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryGrid.h"
#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Checks the armour a manager hands out, and the kind given to heavy weapons, against classes
// written as key and value text. The fixture writes the definitions, builds the manager over them
// and registers a maker for the heavy weapon type, so a test only has to ask for a class by name.
// Armour comes from GetArmorRecord and goes back through ReleaseArmorRecord, while the definition
// behind it is shared by the armours of its class and outlives them. The tests compare the answers
// with the text put in, and with the defaults where a key was left out.
InternedName N(const char* text)
{
    return InternedName(text);
}

// An object of the heavy weapon type, for the classes the manager makes under that type.
class HeavyWeaponStandIn : public GameObject {
public:
    HeavyWeaponStandIn(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid) {}
    // The class derives straight from GameObject, so it names its three weapon and inventory types
    // itself and leaves every other type to the base.
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == kGameObjectTypeHeavyWeapon || type == kGameObjectTypeWeapon ||
               type == kGameObjectTypeInventoryObject || GameObject::IsKindOf(type);
    }
};

class AvatarArmorTest : public ::testing::Test {
protected:
    AvatarArmorTest()
    {
        // Keys left out take their defaults, and the tests count on some of them: the left hip and
        // right back holsters are there, jumping, running and crouching are allowed, and there is
        // no shield.
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("max_integrity", "80")
            .Set("capacitor_max", "0.5")
            .Set("hasrighthipholster", "false")
            .Set("hasleftbackholster", "false")
            .Set("can_anchor", "true")
            .Set("weapon1", "suppressor")
            .Set("firemodefireratemultipliers1_trhev_dualcycler", "1.5 0.5")
            .Set("firemodefireratemultipliers2_trhev_dualcycler", "2.0 3.0");
        // All four holster flags are off, so a slot this armour still has can't depend on them.
        definitions.Define("trhev_antivehicular")
            .Set("armortype", "heavy")
            .Set("weaponloadoutid", "2")
            .Set("can_jump", "false")
            .Set("hasrighthipholster", "false")
            .Set("haslefthipholster", "false")
            .Set("hasrightbackholster", "false")
            .Set("hasleftbackholster", "false");
        // The spelling of VSHEV_COMET matters: the constructor runs before the test body, so the
        // capitals are met ahead of the lower-case name used there.
        for (const char* heavy :
             {"trhev_dualcycler", "nchev_falcon", "nchev_sparrow", "VSHEV_COMET", "big_gun"})
            definitions.Define(heavy).Set("type", "heavy_weapon");
        definitions.Define("trhev_burster").Set("type", "generic");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The factory belongs to the manager, so this has to be done again for each new manager,
        // and before an object of a heavy weapon class is created. Such objects are then
        // HeavyWeaponStandIn, with their properties fetched through GetWeaponProperties.
        manager->GetFactory().RegisterPlain<HeavyWeaponStandIn, WeaponProperties>(
            kGameObjectTypeHeavyWeapon, "CreateHeavyWeapon", &GameObjectManager::GetWeaponProperties);
    }

    // Declared before the manager, which is built on this database; members are destroyed in
    // reverse order, so the manager goes first.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
};

TEST_F(AvatarArmorTest, TheManagerBuildsEachArmourAroundTheSharedDefinition)
{
    AvatarArmor* first = manager->GetArmorRecord(N("trmlite"));
    // Capitals find the same definition, as names match without regard to case. Each call still
    // gives an armour of its own, so points lost by one wearer don't touch another.
    AvatarArmor* second = manager->GetArmorRecord(N("TRMLITE"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetArmorProperties(), manager->GetArmorProperties(N("trmlite")));
    EXPECT_EQ(first->GetArmorProperties(), second->GetArmorProperties());
    // One key, max_integrity, fills both the present and the greatest points: a new armour starts
    // whole.
    EXPECT_EQ(first->mArmorPoints, 80.0f);
    EXPECT_EQ(first->mMaxArmorPoints, 80.0f);
    EXPECT_EQ(first->mClientArmor, nullptr);
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(manager->liveArmorRecords, 2);

    // An unknown class gives null and not an armour made from defaults, so callers have to check
    // the result.
    EXPECT_EQ(manager->GetArmorRecord(N("no_such_armor")), nullptr);
    manager->ReleaseArmorRecord(first);
    manager->ReleaseArmorRecord(second);
    // Null may be released like an armour. The count ends at 0 for the two armours got and the two
    // given back.
    manager->ReleaseArmorRecord(nullptr);
    EXPECT_EQ(manager->liveArmorRecords, 0);
    // The definition stays with the manager for the next armour of the class.
    AvatarArmor* again = manager->GetArmorRecord(N("trmlite"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetArmorType(), ArmorProperties::kTypeLite);
    manager->ReleaseArmorRecord(again);
}

TEST_F(AvatarArmorTest, EachAccessorAnswersItsOwnField)
{
    // Every numeric field of the table a value of its own, so that an accessor reading a neighbour shows.
    definitions.Define("numbered_armor");
    // The order is tied to the accessor table below: key i is checked against accessor i. A new
    // key needs its accessor at the same place there.
    const char* const keys[] = {"walk_forward_speed",
                                "run_forward_speed",
                                "run_forward_mesh_speed",
                                "autorun_init_delay_ms",
                                "autorun_acceltime_ms",
                                "autorun_deceltime_ms",
                                "heavy_armor_turn_rate_cap",
                                "min_pitch_rate",
                                "max_pitch_rate",
                                "heavy_armor_pitch_rate_cap",
                                "jump_interval",
                                "jump_stamina",
                                "recoilaimrecoverybonus",
                                "jumpcofpenalty",
                                "crouchwalkcofpenalty",
                                "walkcofpenalty",
                                "runcofpenalty",
                                "stationarycrouchrecoilaimrecoverybonus",
                                "stationaryrecoilaimrecoverybonus",
                                "damagecofpenalty",
                                "damagecofpenalty_max",
                                "experience_bonus",
                                "anchor_delay",
                                "capacitor_max",
                                "capacitor_recharge_delay_ms",
                                "capacitor_recharge_per_second",
                                "capacitor_shield_depletion_per_sec",
                                "capacitor_shield_override_time",
                                "capacitor_jump_lift",
                                "capacitor_jump_min",
                                "capacitor_jump_power_per_second",
                                "inventory_x_dim",
                                "inventory_y_dim",
                                "weaponloadoutid",
                                "falling_damage_velocity_threshold",
                                "falling_damage_stop_velocity_threshold",
                                "falling_damage_factor",
                                "water_maxdragdepth",
                                "water_maxspeedpercentage",
                                "water_underwaterlifespan",
                                "water_underwaterlifespanrecovery",
                                "no_held_weapon_run_speed_multiplier",
                                "collision_mass_factor",
                                "collision_force_factor",
                                "purchase_interval"};
    // Key i gets the value 100 + i: walk_forward_speed is 100, jump_interval, at index 10, is 110,
    // and purchase_interval, the last, is 144.
    int value = 100;
    for (const char* key : keys)
        definitions.Set(key, std::to_string(value++));
    // The class was added after the manager was built, and the manager still finds it when asked.
    AvatarArmor* armor = manager->GetArmorRecord(N("numbered_armor"));
    ASSERT_NE(armor, nullptr);
    // The accessors return different number types; std::function converts each result to double,
    // so one table and one loop serve them all.
    const std::function<double(const AvatarArmor&)> accessors[] = {
        &AvatarArmor::GetWalkForwardSpeed,
        &AvatarArmor::GetRunForwardSpeed,
        &AvatarArmor::GetRunForwardMeshSpeed,
        &AvatarArmor::GetAutorunInitDelay,
        &AvatarArmor::GetAutorunAccelTime,
        &AvatarArmor::GetAutorunDecelTime,
        &AvatarArmor::GetHeavyTurnRateCap,
        &AvatarArmor::GetMinPitchRate,
        &AvatarArmor::GetMaxPitchRate,
        &AvatarArmor::GetHeavyPitchRateCap,
        &AvatarArmor::GetJumpInterval,
        &AvatarArmor::GetJumpStamina,
        &AvatarArmor::GetRecoilAimRecoveryBonus,
        &AvatarArmor::GetJumpCofPenalty,
        &AvatarArmor::GetCrouchWalkCofPenalty,
        &AvatarArmor::GetWalkCofPenalty,
        &AvatarArmor::GetRunCofPenalty,
        &AvatarArmor::GetStationaryCrouchRecoilAimRecoveryBonus,
        &AvatarArmor::GetStationaryRecoilAimRecoveryBonus,
        &AvatarArmor::GetDamageCofPenalty,
        &AvatarArmor::GetDamageCofPenaltyMax,
        &AvatarArmor::GetExperienceBonus,
        &AvatarArmor::GetAnchorDelay,
        &AvatarArmor::GetCapacitorMax,
        &AvatarArmor::GetCapacitorRechargeDelay,
        &AvatarArmor::GetCapacitorRechargeRate,
        &AvatarArmor::GetShieldDepletionRate,
        &AvatarArmor::GetShieldOverrideTime,
        &AvatarArmor::GetJumpLift,
        &AvatarArmor::GetJumpMinCapacitor,
        &AvatarArmor::GetJumpPower,
        &AvatarArmor::GetInventoryWidth,
        &AvatarArmor::GetInventoryHeight,
        &AvatarArmor::GetWeaponLoadoutId,
        &AvatarArmor::GetFallingDamageThreshold,
        &AvatarArmor::GetFallingDamageStopThreshold,
        &AvatarArmor::GetFallingDamageFactor,
        &AvatarArmor::GetWaterMaxDragDepth,
        &AvatarArmor::GetWaterMaxSpeedPercentage,
        &AvatarArmor::GetWaterUnderwaterLifespan,
        &AvatarArmor::GetWaterUnderwaterLifespanRecovery,
        &AvatarArmor::GetNoHeldWeaponRunSpeedMultiplier,
        &AvatarArmor::GetCollisionMassFactor,
        &AvatarArmor::GetCollisionForceFactor,
        &AvatarArmor::GetPurchaseInterval};
    // Stops the build when one table has grown without the other. Two entries in the wrong order
    // pass here and show up in the loop below.
    static_assert(std::size(accessors) == std::size(keys));
    // Whole numbers this small are exact in float and in double, so the comparison needs no
    // tolerance.
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(accessors[i](*armor), 100.0 + static_cast<double>(i)) << keys[i];
    manager->ReleaseArmorRecord(armor);
}

TEST_F(AvatarArmorTest, FlagsHolsterSlotsCapacitorAndLoadout)
{
    AvatarArmor* lite = manager->GetArmorRecord(N("trmlite"));
    AvatarArmor* heavy = manager->GetArmorRecord(N("trhev_antivehicular"));
    ASSERT_NE(lite, nullptr);
    ASSERT_NE(heavy, nullptr);

    // For lite, the slots 0 and 3 are the right hip and left back holsters its definition turns
    // off. Slot 4 is there for both armours, even with every holster flag off, and -1 and 5 lie
    // outside the range.
    const struct {
        int32_t slot;
        bool lite;
        bool heavy;
    } holsters[] = {{-1, false, false}, {0, false, false}, {1, true, false}, {2, true, false},
                    {3, false, false},  {4, true, true},   {5, false, false}};
    for (const auto& h : holsters) {
        EXPECT_EQ(lite->HasHolsterSlot(h.slot), h.lite) << h.slot;
        EXPECT_EQ(heavy->HasHolsterSlot(h.slot), h.heavy) << h.slot;
    }

    // The capacitor of lite is 0.5, so any amount above zero counts; cutting the value to a whole
    // number would lose it. The heavy class leaves the key out and has none.
    EXPECT_TRUE(lite->HasCapacitor());
    EXPECT_FALSE(heavy->HasCapacitor());
    EXPECT_FALSE(lite->HasShield());
    EXPECT_TRUE(lite->CanAnchor() && lite->CanJump() && lite->CanRun() && lite->CanCrouch());
    // Anchoring is off by default and jumping on: the heavy class sets only can_jump, to false,
    // and has neither.
    EXPECT_FALSE(heavy->CanAnchor() || heavy->CanJump());
    EXPECT_EQ(heavy->GetArmorType(), ArmorProperties::kTypeHeavy);
    // The name is the armortype text, not the class name trhev_antivehicular.
    EXPECT_EQ(heavy->GetArmorName(), N("heavy"));
    EXPECT_EQ(heavy->GetWeaponLoadoutId(), 2);

    // Keys count from 1 and indexes from 0, so weapon1 is loadout entry 0. An index outside the
    // list gives "null", with no fallback to the first weapon.
    EXPECT_EQ(lite->GetLoadoutWeaponCount(), 1);
    EXPECT_EQ(lite->GetLoadoutWeapon(0), N("suppressor"));
    EXPECT_EQ(lite->GetLoadoutWeapon(1), N("null"));
    EXPECT_EQ(lite->GetLoadoutWeapon(-1), N("null"));

    // Two entries for one class: the later decides where it has the fire mode.
    EXPECT_EQ(lite->GetFireRateMultiplier("trhev_dualcycler", 0), 2.0f);
    // The entries are 1.5 0.5 and then 2.0 3.0, so mode 1 gives 3.0 and not 0.5.
    EXPECT_EQ(lite->GetFireRateMultiplier("trhev_dualcycler", 1), 3.0f);
    // Neither entry has a third value, and the answer is 1.0, a factor that changes nothing. An
    // armour without entries, as below, answers the same.
    EXPECT_EQ(lite->GetFireRateMultiplier("trhev_dualcycler", 2), 1.0f);
    EXPECT_EQ(heavy->GetFireRateMultiplier("trhev_dualcycler", 0), 1.0f);
    manager->ReleaseArmorRecord(lite);
    manager->ReleaseArmorRecord(heavy);
}

TEST_F(AvatarArmorTest, AGridSizeOutOfRangeIsKeptAndTheGridBuiltFromItRefusesIt)
{
    definitions.Define("bad_grid").Set("inventory_x_dim", "-3").Set("inventory_y_dim", "5");
    definitions.Define("wide_grid").Set("inventory_x_dim", "65").Set("inventory_y_dim", "5");
    definitions.Define("good_grid").Set("inventory_x_dim", "64").Set("inventory_y_dim", "5");
    // The widths 64 and 65 stand on either side of the grid's limit. The armour reports each width
    // as written, since the check belongs to the grid.
    const struct {
        const char* armor;
        int32_t width;
        bool built;
        const char* logged;
    } cases[] = {{"bad_grid", -3, false, "Refused a -3 x 5 grid"},
                 {"wide_grid", 65, false, "Refused a 65 x 5 grid"},
                 {"good_grid", 64, true, nullptr}};
    for (const auto& c : cases) {
        // A new sink for each case keeps the messages apart. It is in place before the armour is
        // fetched, so a message from reading the definition would also count and break the
        // expected number of lines.
        testkit::CapturingLogSink log;
        AvatarArmor* armor = manager->GetArmorRecord(N(c.armor));
        ASSERT_NE(armor, nullptr) << c.armor;
        EXPECT_EQ(armor->GetInventoryWidth(), c.width) << c.armor;
        InventoryGrid grid;
        // The cast turns -3 into 4294967293, that is 2^32 - 3. Init has to refuse that too, and
        // its message still shows the width as -3.
        EXPECT_EQ(grid.Init(0, static_cast<uint32_t>(armor->GetInventoryWidth()),
                            static_cast<uint32_t>(armor->GetInventoryHeight())),
                  c.built)
            << c.armor;
        // This has to stop the test on a wrong count, because the first line is read next without
        // another check.
        ASSERT_EQ(log.Lines().size(), c.logged ? 1u : 0u) << c.armor;
        if (c.logged) {
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix and leaves the rest of the message free.
            EXPECT_EQ(log.Lines()[0].text.rfind(c.logged, 0), 0u) << log.Lines()[0].text;
        }
        manager->ReleaseArmorRecord(armor);
    }
}

TEST_F(AvatarArmorTest, HeavyWeaponKindsFollowTheExactClassNameOfAHeavyWeapon)
{
    // Interning keeps the first spelling of a name: this one must have been met in capitals first.
    ASSERT_STREQ(N("vshev_comet").Text(), "VSHEV_COMET");
    // Interned names match without regard to case, but the kind goes by the exact text, so
    // VSHEV_COMET gets none. A listed name isn't enough either: the object must also be of the
    // heavy weapon type.
    const struct {
        const char* className;
        int32_t kind;
    } cases[] = {
        {"trhev_dualcycler", kHeavyWeaponAntiPersonnel},
        {"nchev_falcon", kHeavyWeaponAntiVehicle},
        {"nchev_sparrow", kHeavyWeaponAntiAircraft},
        {"VSHEV_COMET", kHeavyWeaponNone}, // capitals
        {"big_gun", kHeavyWeaponNone},
        {"trhev_burster", kHeavyWeaponNone}, // a kind's name, but no heavy weapon
    };
    // Each object gets a guid of its own, 1 to 6, as they all live in the same manager.
    uint16_t guid = 1;
    for (const auto& c : cases) {
        GameObject* object = manager->Create(c.className, guid++);
        ASSERT_NE(object, nullptr) << c.className;
        EXPECT_EQ(GetHeavyWeaponKind(object), c.kind) << c.className;
    }
    // Null has no kind, so callers may pass an object pointer without checking it first.
    EXPECT_EQ(GetHeavyWeaponKind(nullptr), kHeavyWeaponNone);
}

} // namespace
