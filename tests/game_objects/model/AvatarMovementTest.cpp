// The avatar's movement and combat values through the object manager: speeds from the armour or the class,
// the surge implant, stamina and fatigue, jumping on the hand-driven clock, deploying heavy armour with the
// held weapon's fire modes, flags and values with their events, the cone of fire, protected health, the
// interaction with another avatar and missile guiding.
#include "game_objects/model/Avatar.h"

#include "game_objects/model/AvatarArmor.h"
#include "game_objects/model/Weapon.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Implant type number that SetImplant takes; the factors come from the "surge" definition in the
// fixture.
constexpr int32_t kSurge = 9;

// Defines armours, weapons and an implant with known numbers, so the expected values in the tests
// can be worked out from the constructor. RebuildManager has to stay last there, because the
// manager that creates the objects is built over the definitions.
class AvatarMovementTest : public testkit::AvatarTestBase {
protected:
    AvatarMovementTest()
    {
        // These speeds differ from the avatar class's own (walk 3.5 against 2, turn rate 0.5
        // against 1), so a test can tell which source answered. The backward walking speed has no
        // key here, which leaves GetWalkBackwardSpeed with the armour's default of 1.
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6")
            .Set("walk_forward_speed", "3.5")
            .Set("strafe_crouch_mesh_speed", "7")
            .Set("max_turn_rate", "0.5")
            .Set("jump_interval", "400")
            .Set("run_forward_speed", "6")
            .Set("run_forward_mesh_speed", "8")
            .Set("no_held_weapon_run_speed_multiplier", "0.5")
            .Set("capacitor_jump_lift", "2")
            .Set("recoilaimrecoverybonus", "20")
            .Set("jumpcofpenalty", "3")
            .Set("crouchwalkcofpenalty", "1.5")
            .Set("walkcofpenalty", "2")
            .Set("runcofpenalty", "4")
            .Set("stationarycrouchrecoilaimrecoverybonus", "30")
            .Set("stationaryrecoilaimrecoverybonus", "10")
            .Set("damagecofpenalty", "0.1")
            .Set("damagecofpenalty_max", "2");
        // The run speed is 6 in all four armours, so a surge result divided by 6 is the factor of
        // that armour type.
        definitions.Define("trmmed").Set("armortype", "med_armor").Set("run_forward_speed", "6");
        definitions.Define("trmsth").Set("armortype", "stealth_armor").Set("run_forward_speed", "6");
        definitions.Define("trhev_antipersonnel")
            .Set("armortype", "heavy")
            .Set("weaponloadoutid", "1")
            .Set("can_anchor", "true")
            .Set("run_forward_speed", "6");
        // Light armour takes effect_data2 (6 x 1.5 = 9) and medium takes effect_data3 (6 x 1.25 =
        // 7.5). Stealth and heavy keep a factor of 1, so the other two keys must both stay 1.0 for
        // the cases below.
        definitions.Define("surge")
            .Set("heavy_armor_OK", "true")
            .Set("effect_data0", "1.0")
            .Set("effect_data1", "1.0")
            .Set("effect_data2", "1.5")
            .Set("effect_data3", "1.25");
        // Mode 0 carries the cone values: a floor of 2 standing and 1 crouched, and a ceiling of
        // 10. The recovery is a divisor of 1000, so 100 means 10 units per second. Modes 1 to 3
        // get a single key each, which makes them exist with defaults for the rest.
        definitions.Define("cof_gun")
            .Set("type", "weapon")
            .Set("turncofpenalty", "0.5")
            .Set("turncofpenalty_max", "3")
            .Set("firemode0_defaultCOF", "2")
            .Set("firemode0_crouchCOF", "1")
            .Set("firemode0_maxCOF", "10")
            .Set("firemode0_COFrecovery", "100")
            .Set("firemode0_reloadtime", "3")
            .Set("firemode1_refiretime", "100")
            .Set("firemode2_refiretime", "100")
            .Set("firemode3_refiretime", "100");
        definitions.Define("pounder").Set("type", "weapon").Set("pounder_weapon", "true");
        definitions.Define("laser").Set("type", "weapon").Set("hasinfiniteammo", "true");
        definitions.Define("slow_kit").Set("type", "inventoryobject").Set("holstertime", "250");
        RebuildManager();
    }

    // An avatar of empire 0, male, in the armour type given (none for kArmorNone), the journal cleared.
    Avatar* Wearing(int32_t armorType, int32_t subtype = 0, uint16_t guid = 20)
    {
        // Empire and sex are set before the armour, so they are in place when SetArmorType looks
        // for a matching definition such as trmlite.
        Avatar* avatar = MakeAvatar("avatar", guid);
        avatar->SetEmpire(0);
        avatar->SetSex(Avatar::kSexMale);
        if (armorType != Avatar::kArmorNone)
            avatar->SetArmorType(armorType, subtype);
        journal.Clear();
        return avatar;
    }
    // The cast is unchecked, so className must be defined with type weapon. The weapon becomes a
    // child of the avatar before it is made the held object, and the events of both steps are
    // dropped from the journal.
    Weapon* Held(Avatar* avatar, const char* className, uint16_t guid = 30)
    {
        auto* weapon = static_cast<Weapon*>(manager->Create(className, guid));
        avatar->AddChild(weapon, 0);
        avatar->SetHeldObject(weapon);
        journal.Clear();
        return weapon;
    }
    // ASSERT_TRUE works only in a function returning void, and a failure here leaves this helper
    // but not the calling test.
    static void GiveSurge(Avatar* avatar, bool enabled)
    {
        // Slot 1 is the second slot, so two slots must be open before SetImplant accepts it.
        // Enabling comes before activating, since an implant that isn't enabled can't be
        // activated.
        avatar->SetImplantSlotCount(2);
        ASSERT_TRUE(avatar->SetImplant(1, kSurge));
        if (enabled) {
            ASSERT_TRUE(avatar->SetImplantEnabled(1, true));
            ASSERT_TRUE(avatar->SetImplantActive(1, true));
        }
    }
};

TEST_F(AvatarMovementTest, SpeedsComeFromTheArmourElseTheClass)
{
    Avatar* bare = Wearing(Avatar::kArmorNone);
    Avatar* armored = Wearing(Avatar::kArmorLite, 0, 21);
    // Without an armour object the getters would answer from the class, so the comparisons below
    // would mean nothing.
    ASSERT_NE(armored->mArmor, nullptr);
    EXPECT_EQ(bare->GetWalkForwardSpeed(), 2.0f);
    EXPECT_EQ(armored->GetWalkForwardSpeed(), 3.5f);
    EXPECT_EQ(bare->GetStrafeCrouchMeshSpeed(), 2.0f);
    EXPECT_EQ(armored->GetStrafeCrouchMeshSpeed(), 7.0f);
    EXPECT_EQ(bare->GetMaxTurnRate(), 1.0f);
    EXPECT_EQ(armored->GetMaxTurnRate(), 0.5f);
    EXPECT_EQ(bare->GetJumpInterval(), 1000u);
    EXPECT_EQ(armored->GetJumpInterval(), 400u);
    EXPECT_EQ(armored->GetWalkBackwardSpeed(), 1.0f); // the armour's default, not the class's
    EXPECT_FALSE(bare->HasJumpJets());
    EXPECT_TRUE(armored->HasJumpJets());
    EXPECT_FALSE(armored->CanAnchorArmor());

    // Run speed: empty hands take the armour's multiplier; without armour the speed stays.
    EXPECT_EQ(bare->GetRunSpeed(), 5.0f);
    // Run speed 6 x 0.5 for empty hands gives 3. Holding a weapon below removes the multiplier and
    // brings back the full 6.
    EXPECT_EQ(armored->GetRunSpeed(), 3.0f);
    Held(armored, "cof_gun");
    EXPECT_EQ(armored->GetRunSpeed(), 6.0f);
    EXPECT_EQ(armored->GetRunMeshSpeed(), 8.0f);
}

TEST_F(AvatarMovementTest, SurgeFactorsByArmourType)
{
    struct Case {
        int32_t armorType;
        bool enabled;
        float runSpeed;
    };
    // Expected speeds are 6 times the factor: 9 / 6 = 1.5 for light, 7.5 / 6 = 1.25 for medium,
    // and 1 for stealth and heavy. The last row has the implant in its slot but not enabled, so it
    // must add nothing.
    const Case cases[] = {
        {Avatar::kArmorLite, true, 9.0f},    {Avatar::kArmorMedium, true, 7.5f},
        {Avatar::kArmorStealth, true, 6.0f}, {Avatar::kArmorHeavy, true, 6.0f},
        {Avatar::kArmorLite, false, 6.0f},
    };
    // The avatars take guids 20 to 24 and their weapons 120 to 124, so objects that live in the
    // same manager don't collide.
    uint16_t guid = 20;
    for (const Case& c : cases) {
        Avatar* avatar = Wearing(c.armorType, c.armorType == Avatar::kArmorHeavy ? 1 : 0, guid);
        // The weapon keeps the empty-hands multiplier out of the result; without it the light case
        // would give 4.5 instead of 9.
        Held(avatar, "cof_gun", static_cast<uint16_t>(guid + 100));
        GiveSurge(avatar, c.enabled);
        EXPECT_FLOAT_EQ(avatar->GetRunSpeed(), c.runSpeed) << c.armorType << " " << c.enabled;
        ++guid;
    }
    // The mesh speed takes the factor without the empty-hands multiplier.
    Avatar* lite = Wearing(Avatar::kArmorLite, 0, 40);
    GiveSurge(lite, true);
    // Mesh speed: 8 x 1.5 = 12. Run speed with empty hands: 6 x 1.5 x 0.5 = 4.5.
    EXPECT_FLOAT_EQ(lite->GetRunMeshSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(lite->GetRunSpeed(), 4.5f);
}

TEST_F(AvatarMovementTest, StaminaAndFatigue)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    // Starting from 50 shows that the next call does raise the value and that it stops at the
    // maximum of 100.
    avatar->SetStamina(50.0f);
    avatar->SetStamina(150.0f);
    EXPECT_EQ(avatar->mStamina, 100.0f);
    journal.Clear();

    avatar->SetStamina(0.0f);
    EXPECT_TRUE(avatar->IsFatigued());
    EXPECT_FALSE(avatar->CanRun());
    // Each line is an event number and the avatar's guid. Reaching zero raises the fatigue event
    // 76 before the stamina event 107.
    EXPECT_EQ(Lines(), (Strings{"76 #20", "107 #20"}));
    journal.Clear();
    // Fatigue has a gap between its two limits: it starts at 0 but ends only above 20. At 15 there
    // is stamina again, yet the avatar still can't run.
    avatar->SetStamina(15.0f);
    EXPECT_TRUE(avatar->IsFatigued());
    avatar->SetStamina(20.0f); // the threshold itself keeps fatigue
    EXPECT_TRUE(avatar->IsFatigued());
    EXPECT_FALSE(avatar->CanRun());
    avatar->SetStamina(21.0f);
    EXPECT_FALSE(avatar->IsFatigued());
    EXPECT_TRUE(avatar->CanRun());
    // One 107 for each of the three new values; the 76 stands just before the last, where 21 ends
    // the fatigue.
    EXPECT_EQ(Lines(), (Strings{"107 #20", "107 #20", "76 #20", "107 #20"}));

    journal.Clear();
    // Repeating a maximum or a fatigue state that already holds raises nothing. Neither setter
    // touches the stamina, which stays at 21.
    avatar->SetMaxStamina(120.0f);
    avatar->SetMaxStamina(120.0f);
    avatar->SetFatigued(true);
    avatar->SetFatigued(true);
    EXPECT_EQ(avatar->mStamina, 21.0f);
    EXPECT_EQ(Lines(), (Strings{"92 #20", "76 #20"}));
}

TEST_F(AvatarMovementTest, JumpingNeedsStaminaAndTheInterval)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    avatar->SetTimedFlag(false); // on the ground
    // A jump costs a minimum of 2 stamina, and the limit itself is enough: 1.9 is refused and 2.0
    // accepted.
    avatar->SetStamina(1.9f);
    EXPECT_FALSE(avatar->CanAnchor());
    avatar->SetStamina(2.0f);
    EXPECT_TRUE(avatar->CanAnchor());
    journal.Clear();

    avatar->TryAnchor();
    // In this model a jump sets kFlagAnchored in mFlags. It is a different bit from
    // kAvatarAnchored in mAvatarFlags, which stands for deployed heavy armour.
    EXPECT_TRUE((avatar->mFlags & GameObject::kFlagAnchored) != 0);
    EXPECT_FALSE(avatar->CanAnchor());
    avatar->Unanchor();
    avatar->Unanchor(); // on the ground already
    // Back on the ground, so that only the jump interval can refuse the checks that follow.
    avatar->SetTimedFlag(false);
    EXPECT_FALSE(avatar->IsJumpIntervalOver());
    EXPECT_FALSE(avatar->CanAnchor());
    // The class's interval is 1000 ms: 999 is still too early and the next millisecond allows the
    // jump.
    AdvanceMilliseconds(999);
    EXPECT_FALSE(avatar->CanAnchor());
    AdvanceMilliseconds(1);
    EXPECT_TRUE(avatar->CanAnchor());
    EXPECT_EQ(Lines(), (Strings{"55 #20", "72 #20"}));

    // Held commands and the forbidding flag stop a jump too.
    avatar->mAvatarFlags |= Avatar::kAvatarJumpForbidden;
    EXPECT_FALSE(avatar->CanAnchor());
    avatar->mAvatarFlags &= ~Avatar::kAvatarJumpForbidden;
    // The forbidding flag was taken away first, so this flag alone has to block the jump.
    avatar->mFlags |= GameObject::kFlagEventsHeld;
    EXPECT_FALSE(avatar->CanAnchor());
}

TEST_F(AvatarMovementTest, DeployingHeavyArmourSetsTheWeaponsFireMode)
{
    // {pounder, fire mode before, fire mode after anchoring, fire mode after unanchoring}
    struct Case {
        const char* weapon;
        uint32_t before;
        uint32_t anchored;
        uint32_t unanchored;
    };
    // An ordinary weapon goes to mode 1 when deploying and to 0 afterwards, whatever it had
    // before: 2, 1, 0. A pounder keeps its pair, 0 with 1 and 2 with 3, so 2 becomes 3 and then 2
    // again. A mode outside the pairs, such as 5, is left alone.
    const Case cases[] = {
        {"cof_gun", 2, 1, 0}, {"cof_gun", 0, 1, 0}, {"pounder", 0, 1, 0},
        {"pounder", 2, 3, 2}, {"pounder", 3, 3, 2}, {"pounder", 5, 5, 5},
    };
    uint16_t guid = 20;
    for (const Case& c : cases) {
        Avatar* avatar = Wearing(Avatar::kArmorHeavy, 1, guid);
        ASSERT_TRUE(avatar->CanAnchorArmor());
        Weapon* weapon = Held(avatar, c.weapon, static_cast<uint16_t>(guid + 100));
        weapon->SetFireMode(c.before);
        avatar->StartAnchoring();
        EXPECT_EQ(weapon->GetFireMode(), c.anchored) << c.weapon << " " << c.before;
        // Ends the anchoring phase by hand. StartUnanchoring does nothing unless the armour is
        // fully anchored, so the fire mode would otherwise not change back.
        avatar->SetAnchored(true);
        avatar->StartUnanchoring();
        EXPECT_EQ(weapon->GetFireMode(), c.unanchored) << c.weapon << " " << c.before;
        ++guid;
    }

    Avatar* avatar = Wearing(Avatar::kArmorHeavy, 1, 40);
    avatar->StartUnanchoring(); // not anchored
    avatar->mAvatarFlags |= Avatar::kAvatarMoving;
    avatar->StartAnchoring(); // moving
    avatar->mAvatarFlags &= ~Avatar::kAvatarMoving;
    avatar->StartAnchoring();
    avatar->StartAnchoring(); // anchoring already
    // Anchoring and anchored exclude each other: the mask covers both bits, so a leftover one
    // would fail the comparison here and after SetAnchored.
    EXPECT_EQ(avatar->mAvatarFlags & (Avatar::kAvatarAnchoring | Avatar::kAvatarAnchored),
              Avatar::kAvatarAnchoring);
    avatar->SetAnchored(true);
    EXPECT_EQ(avatar->mAvatarFlags & (Avatar::kAvatarAnchoring | Avatar::kAvatarAnchored),
              Avatar::kAvatarAnchored);
    avatar->StartUnanchoring();
    avatar->StartUnanchoring();
    // Seven calls leave two lines, so the refused and the repeated calls stay silent.
    EXPECT_EQ(Lines(), (Strings{"53 #40", "57 #40"}));

    // Only heavy armour that can deploy anchors.
    Avatar* lite = Wearing(Avatar::kArmorLite, 0, 41);
    lite->StartAnchoring();
    EXPECT_EQ(lite->mAvatarFlags & Avatar::kAvatarAnchoring, 0u);
}

TEST_F(AvatarMovementTest, FlagsAndValuesRaiseTheirEventsOnChanges)
{
    Avatar* bare = Wearing(Avatar::kArmorNone);
    bare->StartJumpJets(); // no armour: no jets
    Avatar* avatar = Wearing(Avatar::kArmorLite, 0, 21);
    avatar->StartJumpJets();
    avatar->StartJumpJets();
    avatar->StopJumpJets();
    avatar->StopJumpJets();
    avatar->SetCrouching();
    avatar->SetCrouching();
    avatar->ClearCrouching();
    avatar->SetCapacitor(5.0f);
    avatar->SetCapacitorShield(true);
    avatar->SetCapacitorShield(true);
    // The capacitor event 50 comes first and the shield event 60 follows from it, which is why the
    // pair appears twice in the journal.
    avatar->SetCapacitor(0.0f); // an empty capacitor drops its shield
    avatar->SetGrenadeState(1);
    avatar->SetGrenadeState(1);
    // The third angle wraps at 16384 and keeps its sign: 16385 becomes 1 and -16385 becomes -1.
    // The second angle passes through as given.
    avatar->SetViewAngles(10, 20, 16385);
    EXPECT_EQ(avatar->GetViewAngles().y, 20);
    EXPECT_EQ(avatar->GetViewAngles().z, 1);
    avatar->SetViewAngles(0, 0, -16385);
    EXPECT_EQ(avatar->GetViewAngles().z, -1);
    avatar->ClearViewAngles();
    EXPECT_EQ(avatar->GetViewAngles().z, 0);
    EXPECT_EQ(Lines(), (Strings{"56 #21", "73 #21", "54 #21", "71 #21", "50 #21", "60 #21", "50 #21",
                                "60 #21", "80 #21", "82 #21", "82 #21", "82 #21"}));
    EXPECT_EQ(avatar->mAvatarFlags & Avatar::kAvatarCapacitorShield, 0u);
}

TEST_F(AvatarMovementTest, ProtectedHealthDoesNotGoDown)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    avatar->SetHealth(80.0f);
    // Protection has two independent sources, this flag and SetProtected. Either one refuses a
    // lower value but lets a higher one through, so 50 is ignored and 90 is taken.
    avatar->mAvatarFlags |= Avatar::kAvatarProtectedByServer;
    EXPECT_FALSE(avatar->IsVulnerable());
    avatar->SetHealth(50.0f);
    EXPECT_EQ(avatar->mHealth, 80.0f);
    avatar->SetHealth(90.0f);
    EXPECT_EQ(avatar->mHealth, 90.0f);
    avatar->mAvatarFlags &= ~Avatar::kAvatarProtectedByServer;
    avatar->SetProtected(true);
    // Even zero is refused, so a protected avatar keeps its 90 instead of dying.
    avatar->SetHealth(0.0f);
    EXPECT_EQ(avatar->mHealth, 90.0f);
    avatar->SetProtected(false);
    EXPECT_TRUE(avatar->IsVulnerable());
    avatar->SetHealth(50.0f);
    EXPECT_EQ(avatar->mHealth, 50.0f);
}

TEST_F(AvatarMovementTest, TheConeOfFireFollowsStanceMovementTurnsAndDamage)
{
    // One update each: the flags, the turn and damage gathered so far, the cone before, the time
    // passed and the cone after.
    struct Case {
        const char* what;
        uint32_t objectFlags;
        uint32_t avatarFlags;
        float turn;
        float damage;
        float cone;
        float seconds;
        float expected;
    };
    constexpr uint32_t kAir = GameObject::kFlagAnchored;
    constexpr uint32_t kMoving = Avatar::kAvatarMoving;
    constexpr uint32_t kCrouch = Avatar::kAvatarCrouching;
    constexpr uint32_t kWalk = Avatar::kAvatarWalking;
    // The armour's bonuses shorten the weapon's 100: minus 20 gives 80 in the air, minus a further
    // 10 standing still gives 70, and minus 20 and 30 crouched gives 50. So 9 - 12.5 x 0.2 = 6.5.
    // A cone below its floor jumps up to it at once, as in the running case from 0 to 6.
    const Case cases[] = {
        {"in the air: floor 2 + 3", kAir, 0, 0, 0, 0.0f, 0.0f, 5.0f},
        {"in the air recovers at 1000 / 80", kAir, 0, 0, 0, 9.0f, 0.2f, 6.5f},
        {"stationary recovers at 1000 / 70", 0, 0, 0, 0, 8.0f, 0.07f, 7.0f},
        {"stationary crouched recovers at 1000 / 50 to floor 1", 0, kCrouch, 0, 0, 2.0f, 1.0f, 1.0f},
        {"running: floor 2 + 4", 0, kMoving, 0, 0, 0.0f, 0.1f, 6.0f},
        {"walking: floor 2 + 2", 0, kMoving | kWalk, 0, 0, 0.0f, 0.1f, 4.0f},
        {"moving crouched: floor 1 + 1.5", 0, kMoving | kCrouch, 0, 0, 0.0f, 0.1f, 2.5f},
        {"a small turn: floor 2 + 10 x 0.1", 0, 0, 2.0f, 0, 0.0f, 0.0f, 3.0f},
        {"a large turn is capped at 3", 0, 0, 10.0f, 0, 0.0f, 0.0f, 5.0f},
        {"small damage: floor 2 + 5 x 0.1", 0, 0, 0, 5.0f, 0.0f, 0.0f, 2.5f},
        {"large damage is capped at 2", 0, 0, 0, 50.0f, 0.0f, 0.0f, 4.0f},
        {"never above the maximum", 0, 0, 0, 0, 20.0f, 0.0f, 10.0f},
    };
    Avatar* avatar = Wearing(Avatar::kArmorLite);
    Weapon* weapon = Held(avatar, "cof_gun");
    for (const Case& c : cases) {
        // A single avatar serves all cases, so its state is set anew each time. Only the air bit
        // of mFlags is replaced, while mAvatarFlags is overwritten whole.
        avatar->mFlags = (avatar->mFlags & ~kAir) | c.objectFlags;
        avatar->mAvatarFlags = c.avatarFlags;
        avatar->mTurnAmount = c.turn;
        avatar->mDamageSpread = c.damage;
        weapon->SetConeOfFire(c.cone);
        avatar->UpdateConeOfFire(c.seconds);
        EXPECT_NEAR(weapon->GetConeOfFire(), c.expected, 1e-4f) << c.what;
        // The update uses up the turn and the damage, so they widen the cone once and not again in
        // the next update.
        EXPECT_EQ(avatar->mTurnAmount, 0.0f) << c.what;
        EXPECT_EQ(avatar->mDamageSpread, 0.0f) << c.what;
    }

    // Without armour: the fire mode's own recovery (1000 / 100) and floor; the damage waits.
    Avatar* bare = Wearing(Avatar::kArmorNone, 0, 21);
    Weapon* other = Held(bare, "cof_gun", 31);
    bare->mDamageSpread = 50.0f;
    other->SetConeOfFire(5.0f);
    bare->UpdateConeOfFire(0.2f);
    // 5 - 10 x 0.2 = 3. Damage penalties are read from the armour, so here the 50 neither widens
    // the cone nor gets cleared.
    EXPECT_NEAR(other->GetConeOfFire(), 3.0f, 1e-4f);
    EXPECT_EQ(bare->mDamageSpread, 50.0f);
    // Nothing in hand: nothing to do.
    bare->SetHeldObject(nullptr);
    bare->UpdateConeOfFire(1.0f);
    // A second of recovery would have brought the cone down to its floor of 2, so 3 proves it was
    // not touched.
    EXPECT_NEAR(other->GetConeOfFire(), 3.0f, 1e-4f);
}

TEST_F(AvatarMovementTest, WeaponAndItemTimes)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    Weapon* gun = Held(avatar, "cof_gun");
    EXPECT_FLOAT_EQ(avatar->GetReloadTime(gun), 3.0f);
    avatar->mReloadSpeedFactor = 2.0f;
    // The factor divides the time: 3 / 2 = 1.5. It stays at 2 for the two modes below.
    EXPECT_FLOAT_EQ(avatar->GetReloadTime(gun), 1.5f);
    gun->SetFireMode(1); // no reloadtime of its own: 1.5, the sub-key's default
    EXPECT_FLOAT_EQ(avatar->GetReloadTime(gun), 0.75f);
    gun->SetFireMode(7); // no such mode
    EXPECT_FLOAT_EQ(avatar->GetReloadTime(gun), 0.0f);

    // The gun was never loaded, so it counts as empty. Infinite ammunition never does, and neither
    // do empty hands.
    EXPECT_TRUE(avatar->IsHeldWeaponEmpty());
    Held(avatar, "laser", 31);
    EXPECT_FALSE(avatar->IsHeldWeaponEmpty());
    avatar->SetHeldObject(nullptr);
    EXPECT_FALSE(avatar->IsHeldWeaponEmpty());

    // holstertime is in milliseconds and the result in seconds. The kit has no equip time, which
    // gives the default of 1 second, and an object that isn't an inventory item gives 0.
    EXPECT_FLOAT_EQ(Avatar::GetHolsterTime(manager->Create("slow_kit", 32)), 0.25f);
    EXPECT_FLOAT_EQ(Avatar::GetEquipTime(manager->Create("slow_kit", 33)), 1.0f);
    EXPECT_FLOAT_EQ(Avatar::GetHolsterTime(avatar), 0.0f);
}

TEST_F(AvatarMovementTest, InteractionWithAnotherAvatar)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    Avatar* actor = Wearing(Avatar::kArmorNone, 0, 21);
    // The actor stays at the origin, so the x coordinate is the distance. The range includes its
    // limit, while 1.6 further down gives 0.
    avatar->SetPosition({1.5f, 0.0f, 0.0f}); // exactly at the default range of 1.5
    EXPECT_EQ(avatar->GetInteraction(actor), 9);
    avatar->SetHealth(0.0f);
    EXPECT_EQ(avatar->GetInteraction(actor), 10);
    // Release undoes the result for a dead avatar: 10 while it is dead and unreleased, then 9
    // again although its health is still 0.
    avatar->SetReleased(true);
    EXPECT_EQ(avatar->GetInteraction(actor), 9);
    avatar->SetPosition({1.6f, 0.0f, 0.0f});
    EXPECT_EQ(avatar->GetInteraction(actor), 0);
    EXPECT_EQ(avatar->GetInteraction(nullptr), 0);
}

TEST_F(AvatarMovementTest, GuidingAMissile)
{
    Avatar* avatar = Wearing(Avatar::kArmorNone);
    GameObject* missile = manager->Create("thing", 40);
    // Nothing is guided yet, so a plain comparison of pointers would find null equal to null; the
    // answer must still be false.
    EXPECT_FALSE(avatar->IsGuidingObject(nullptr));
    avatar->SetGuidedObject(missile);
    EXPECT_EQ(avatar->GetGuidedObject(), missile);
    EXPECT_TRUE(avatar->IsGuidingObject(missile));
    // Guiding is recorded on both sides, in the avatar and as a state of the missile, and
    // StopGuiding has to clear both.
    EXPECT_TRUE(missile->mStates.IsPresent(kStateGuided));
    avatar->StopGuiding();
    EXPECT_EQ(avatar->GetGuidedObject(), nullptr);
    EXPECT_FALSE(missile->mStates.IsPresent(kStateGuided));
    avatar->SetGuidedObject(missile);
    // Passing null ends the guiding too, just as StopGuiding does.
    avatar->SetGuidedObject(nullptr);
    EXPECT_FALSE(avatar->IsGuidingObject(missile));
}

} // namespace
