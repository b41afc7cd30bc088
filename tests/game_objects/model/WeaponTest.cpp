// Weapons made by the factory from their definitions: the firing clock and bursts on a hand-driven clock,
// ammunition spent and lacking, shared ammunition, fire-mode cycling, default ammunition, the reload search
// in the holder's grid, recoil and spread with a pinned random sequence, range, guiding, and the firing
// state in the description stream.
#include "game_objects/model/Weapon.h"

#include "game_objects/model/Ammunition.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/Projectile.h"
#include "messages/MessageBitStream.h"
#include "support/NamePrinter.h"
#include "support/ObjectModelFixture.h"
#include "utils/RandomFloat01.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::ObjectModelTest;

// A holder with a 2 x 2 grid in slots 10 to 13.
class GridHolder : public GameObject {
public:
    // The grid is set up here, so a holder can be searched for reload stacks as soon as the
    // factory has made it.
    GridHolder(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid)
    {
        // Slots run from 10 to 10 + 2 * 2 - 1 = 13; the reload test puts a stack in slot 14 to
        // land just outside.
        grid.Init(10, 2, 2);
    }
    InventoryGrid* GetInventoryGrid() const override { return &grid; }
    // Mutable because the const GetInventoryGrid hands out a non-const pointer to it.
    mutable InventoryGrid grid;
};

// Shared ground for the weapon tests: a set of definitions, a manager built from them, and helpers
// that make a weapon alone or held and loaded. Tests read results from the weapon itself and from
// the journal of events, which they usually clear after the setup so that only the calls under
// test are counted.
class WeaponTest : public ObjectModelTest {
protected:
    WeaponTest()
    {
        // The fixture's manager goes first; its replacement is built further down, once every
        // definition is in place. The new one needs its listener and its avatar registration set
        // again.
        manager.reset();
        // One trigger cycle is a shot plus 2 automatic ones 100 ms apart, then 250 ms until the
        // next cycle. The order of the ammunition types matters: switching while gun_ammo is
        // loaded looks for ap_ammo.
        definitions.Define("burst_gun")
            .Set("type", "weapon")
            .Set("firemode0_refiretime", "250")
            .Set("firemode0_autofirecount", "2")
            .Set("firemode0_autofiretime", "100")
            .Set("firemode0_ammo_max", "30")
            .Set("firemode0_ammo_types", "gun_ammo ap_ammo")
            .Set("firemode0_add_velocity", "5");
        // Mode 1 is special and borrows mode 0's ammunition, so its own maximum of 7 gives way to
        // mode 0's 40. Mode 2 has its own type and takes its range from the automatic lock.
        definitions.Define("three_mode")
            .Set("type", "weapon")
            .Set("firemode0_ammo_types", "gun_ammo")
            .Set("firemode0_ammo_max", "40")
            .Set("firemode0_ammopershot", "3")
            .Set("firemode1_is_special", "true")
            .Set("firemode1_use_common_ammo", "true")
            .Set("firemode1_ammo_max", "7")
            .Set("firemode2_ammo_types", "ap_ammo")
            .Set("firemode2_ammo_max", "12")
            .Set("firemode2_autolock", "true")
            .Set("firemode2_autolockrange", "300");
        // The refire time of 0.4 ends up as an interval of 0 ms, the case that needs a cap on
        // shots per update.
        definitions.Define("zero_gun")
            .Set("type", "weapon")
            .Set("firemode0_refiretime", "0.4")
            .Set("hasinfiniteammo", "true");
        definitions.Define("untyped_gun").Set("type", "weapon").Set("firemode0_refiretime", "100");
        definitions.Define("knife").Set("type", "weapon").Set("is_a_knife", "true");
        definitions.Define("gun_ammo").Set("type", "ammunition").Set("projectile", "bullet");
        definitions.Define("ap_ammo").Set("type", "ammunition").Set("projectile", "bullet");
        definitions.Define("dud_ammo").Set("type", "ammunition").Set("projectile", "none");
        // The acceleration and its end time feed the range formula: 10 * 3 * 3 / 2 = 45 on top of
        // the flight at launch speed.
        definitions.Define("bullet")
            .Set("type", "projectile")
            .Set("initial_velocity", "100")
            .Set("lifespan", "2")
            .Set("acceleration", "10")
            .Set("acceleration_until", "3");
        definitions.Define("slug")
            .Set("type", "projectile")
            .Set("initial_velocity", "50")
            .Set("lifespan", "1");
        definitions.Define("holder").Set("type", "avatar");
        // The limit of 2 leaves the first shot of a sequence free; the second already adds the 0.5
        // of recoil.
        definitions.Define("recoil_gun")
            .Set("type", "weapon")
            .Set("firemode0_refiretime", "250")
            .Set("firemode0_recoil", "0.5")
            .Set("firemode0_max_shots_per_burst_before_cof_penalty", "2");
        definitions.Define("slug_ammo").Set("type", "ammunition").Set("projectile", "slug");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        manager->listener = &listener;
        // Makes avatar definitions come out as GridHolder. The cast in HeldWeapon relies on this
        // registration.
        manager->GetFactory().RegisterPlain<GridHolder, GameObjectProperties>(
            kGameObjectTypeAvatar, "CreateAvatar", &GameObjectManager::GetGameObjectProperties);
    }

    // The class must be defined with type weapon, since the cast is unchecked. A null result is
    // recorded as a failure but still returned, because a function that returns a value cannot use
    // the fatal assertions.
    Weapon* MakeWeapon(const char* className, uint16_t guid)
    {
        auto* weapon = static_cast<Weapon*>(manager->Create(className, guid));
        EXPECT_NE(weapon, nullptr) << className;
        return weapon;
    }
    // A held weapon with an ammunition stack in slot 0.
    Weapon* HeldWeapon(const char* className, const char* ammoClass, int32_t quantity, uint16_t guid = 100)
    {
        // Uses three consecutive ids: guid for the holder, then the weapon, then the ammunition.
        // The default takes 100 to 102, so tests give their own objects low numbers, and a second
        // call needs another base. That call also repoints the holder field to the newer holder.
        holder = static_cast<GridHolder*>(manager->Create("holder", guid));
        Weapon* weapon = MakeWeapon(className, static_cast<uint16_t>(guid + 1));
        GameObject* ammo = manager->Create(ammoClass, static_cast<uint16_t>(guid + 2));
        ammo->SetQuantity(quantity);
        weapon->AddChild(ammo, 0);
        holder->AddChild(weapon, 0);
        // Being a child of the holder is not enough: the weapon is given a controller too, and
        // without one it does not fire.
        GameObject::SetController(weapon, holder);
        return weapon;
    }
    // Counts journal entries with this event id since the last clear, whichever object raised
    // them.
    int Count(int eventId) const
    {
        int count = 0;
        for (int id : journal.Ids())
            count += id == eventId ? 1 : 0;
        return count;
    }

    GridHolder* holder = nullptr;
};

// Samples the clock at 0, 10, ... 700 ms. The first cycle fires at 0, 100 and 200; 200 + 250 = 450
// starts the second, which ends at 650. The next shot would be due at 900, beyond the loop, so 6
// of 30 rounds are spent.
TEST_F(WeaponTest, HoldingTheTriggerFiresBurstsOnTheClock)
{
    Weapon* weapon = HeldWeapon("burst_gun", "gun_ammo", 30);
    for (GameObjectTypeId type : {0, 5, 6})
        EXPECT_TRUE(weapon->IsKindOf(type));
    journal.Clear();

    weapon->StartFiring();
    EXPECT_EQ(weapon->GetStateFlags() & Weapon::kStateFiring, Weapon::kStateFiring);
    std::vector<uint32_t> shots;
    for (int step = 0; step <= 70; ++step) {
        if (weapon->UpdateFiring())
            shots.push_back(Timer::Instance()->GetMilliseconds());
        // Advancing after the update lets the first pass see time 0.
        AdvanceMilliseconds(10);
    }
    EXPECT_EQ(shots, (std::vector<uint32_t>{0, 100, 200, 450, 550, 650}));
    EXPECT_EQ(Count(kEventWeaponShotFired), 6);
    EXPECT_EQ(weapon->GetAmmoCount(), 24);
    EXPECT_EQ(Count(kEventWeaponAmmoChanged), 6); // each quantity change of the loaded stack

    weapon->StopFiring();
    // The repeated stop changes nothing, so the journal holds two firing changes: one start and
    // one stop.
    weapon->StopFiring();
    EXPECT_EQ(weapon->GetStateFlags(), Weapon::kInitialState);
    EXPECT_EQ(Count(kEventWeaponFiringChanged), 2);
    EXPECT_FALSE(weapon->UpdateFiring());
}

TEST_F(WeaponTest, NoControllerNoShot)
{
    Weapon* weapon = MakeWeapon("burst_gun", 1);
    journal.Clear();
    weapon->StartFiring();
    EXPECT_FALSE(weapon->UpdateFiring());
    // Not even a firing change or a lack of ammunition is journalled, although this weapon is also
    // unloaded.
    EXPECT_TRUE(journal.Lines().empty());
}

// The stack holds 2 units and a shot costs 3, so nothing is fired and no partial cost is taken.
// Two seconds of refused updates still give a single event.
TEST_F(WeaponTest, LackingAmmunitionIsReportedOnceHoweverLongTheTriggerIsHeld)
{
    Weapon* weapon = HeldWeapon("three_mode", "gun_ammo", 2); // 3 units a shot
    EXPECT_FALSE(weapon->CanFire());
    journal.Clear();
    weapon->StartFiring();
    for (int step = 0; step < 20; ++step) {
        EXPECT_FALSE(weapon->UpdateFiring());
        AdvanceMilliseconds(100);
    }
    EXPECT_EQ(Count(kEventWeaponOutOfAmmo), 1);
    EXPECT_EQ(weapon->GetAmmoCount(), 2);

    // A weapon that consumes none fires until it is depleted.
    weapon->mWeaponState &= ~Weapon::kStateConsumesAmmo;
    // Clearing the consuming bit lifts the ammunition check, but the depleted bit still blocks the
    // weapon on its own.
    EXPECT_TRUE(weapon->CanFire());
    weapon->mWeaponState |= Weapon::kStateDepleted;
    EXPECT_FALSE(weapon->CanFire());

    // A jam is reported once too, and stops the shots.
    weapon->StopFiring();
    // The consuming bit stays cleared from above, so lack of ammunition cannot be what stops the
    // shots here; only the jam is left.
    weapon->mWeaponState &= ~Weapon::kStateDepleted;
    weapon->SetJammed(true);
    // Cleared after SetJammed, so the count covers only what pulling the trigger reports.
    journal.Clear();
    weapon->StartFiring();
    EXPECT_FALSE(weapon->UpdateFiring());
    AdvanceMilliseconds(1000);
    EXPECT_FALSE(weapon->UpdateFiring());
    EXPECT_EQ(Count(kEventWeaponJammed), 1);
}

TEST_F(WeaponTest, ANoneProjectileCostsNothingButStillFires)
{
    // The stack goes straight into slot 0 although burst_gun does not list dud_ammo among its
    // types; firing works from what is loaded.
    Weapon* weapon = HeldWeapon("burst_gun", "dud_ammo", 5);
    journal.Clear();
    weapon->StartFiring();
    EXPECT_TRUE(weapon->UpdateFiring());
    EXPECT_EQ(weapon->GetAmmoCount(), 5);
    EXPECT_EQ(Count(kEventWeaponShotFired), 1);
}

// With an interval of 0 the catch-up after a long frame would run long, so each call stops at the
// cap. The second call fires another 32 without the clock moving, which shows that shots still due
// are kept for later calls and not dropped.
TEST_F(WeaponTest, AZeroRefireTimeFiresAtMost32ShotsACall)
{
    Weapon* weapon = HeldWeapon("zero_gun", "gun_ammo", 1);
    EXPECT_EQ(weapon->GetRefireInterval(), 0u);
    // Infinite ammunition is reported as -1, even with a stack of 1 loaded.
    EXPECT_EQ(weapon->GetAmmoCount(), -1);
    weapon->StartFiring();
    AdvanceMilliseconds(1000); // a long frame: the shots due are caught up, a millisecond apart
    journal.Clear();
    EXPECT_TRUE(weapon->UpdateFiring());
    EXPECT_EQ(Count(kEventWeaponShotFired), Weapon::kMaxShotsPerUpdate);
    EXPECT_TRUE(weapon->UpdateFiring());
    EXPECT_EQ(Count(kEventWeaponShotFired), 2 * Weapon::kMaxShotsPerUpdate);
    EXPECT_EQ(weapon->GetAmmunition()->GetQuantity(), 1); // infinite ammunition spends none
}

// Mode 1 resolves to the stack in slot 0, so setting its count to 4 changes mode 0's stack from 9
// to 4. Mode 2 does not share and its slot is empty, hence the null. A mode that does not exist,
// such as 7, has a maximum of 0.
TEST_F(WeaponTest, ModesSharingFireMode0sAmmunitionReachItsSlotAndMaximum)
{
    Weapon* weapon = HeldWeapon("three_mode", "gun_ammo", 9);
    Ammunition* loaded = weapon->GetAmmunition(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(weapon->GetAmmunition(1), loaded);
    EXPECT_EQ(weapon->GetFireModeMaxAmmo(1), 40);
    EXPECT_EQ(weapon->GetFireModeMaxAmmo(2), 12);
    EXPECT_EQ(weapon->GetFireModeMaxAmmo(7), 0);
    EXPECT_EQ(weapon->GetAmmunition(2), nullptr);
    EXPECT_TRUE(weapon->IsLoadedWithStandardAmmo());
    weapon->SetAmmoCount(4, 1);
    EXPECT_EQ(loaded->GetQuantity(), 4);
}

// Cycling from an ordinary mode skips special ones, so mode 0 goes to 2 and then wraps back to 0.
// From mode 1, the only special mode, there is nowhere to go: the call returns false and the mode
// stays.
TEST_F(WeaponTest, SpecialFireModesCycleAmongThemselves)
{
    Weapon* weapon = MakeWeapon("three_mode", 1);
    journal.Clear();
    EXPECT_TRUE(weapon->CycleFireMode());
    EXPECT_EQ(weapon->GetFireMode(), 2u);
    EXPECT_TRUE(weapon->CycleFireMode());
    EXPECT_EQ(weapon->GetFireMode(), 0u);
    EXPECT_EQ(Count(kEventWeaponFireModeChanged), 2);

    weapon->SetFireMode(1);
    EXPECT_FALSE(weapon->CycleFireMode());
    EXPECT_EQ(weapon->GetFireMode(), 1u);
    weapon->SetFireMode(0);
    // Shots left in a burst block a change of mode, even where another mode is available.
    weapon->mBurstShotsLeft = 1;
    EXPECT_FALSE(weapon->CycleFireMode());
    EXPECT_FALSE(MakeWeapon("zero_gun", 2)->CycleFireMode()); // a single mode
}

TEST_F(WeaponTest, DefaultAmmunitionIsMadeOnlyWhileSwitchedOn)
{
    Weapon* weapon = MakeWeapon("three_mode", 1);
    weapon->CreateDefaultChildren();
    EXPECT_EQ(weapon->mChildCount, 0);

    WeaponDefaultAmmoEnabled = true;
    weapon->CreateDefaultChildren();
    MakeWeapon("untyped_gun", 20)->CreateDefaultChildren();
    // The switch is global, so it is turned off before the first assertion that can leave the test
    // early; otherwise later tests could inherit it.
    WeaponDefaultAmmoEnabled = false;
    ASSERT_NE(weapon->GetAmmunition(0), nullptr);
    EXPECT_EQ(weapon->GetAmmunition(0)->GetQuantity(), 40);
    EXPECT_EQ(weapon->GetChildAt(1), nullptr); // mode 1 shares slot 0
    ASSERT_NE(weapon->GetAmmunition(2), nullptr);
    EXPECT_EQ(weapon->GetAmmunition(2)->GetClassName(), std::string("ap_ammo"));
    EXPECT_EQ(CountLog("Weapon untyped_gun did not have a standard ammo type defined"), 1);

    // A full Initialize fills the empty slots, shared ones too.
    Weapon* other = MakeWeapon("three_mode", 21);
    // Works with the switch off, and fills with kFullAmmo where the default path used the mode's
    // maximum of 40.
    other->Initialize(true);
    ASSERT_NE(other->GetChildAt(1), nullptr);
    EXPECT_EQ(other->GetChildAt(1)->GetQuantity(), Weapon::kFullAmmo);
    EXPECT_EQ(other->GetAmmunition(0)->GetQuantity(), Weapon::kFullAmmo);
}

// The quantity argument works both ways: it goes in as the bound a stack must stay below and comes
// out as the size of the stack found. Of the gun_ammo stacks, 40 loses to 12, 0 is empty and 5
// lies outside the grid, so 12 wins.
TEST_F(WeaponTest, ReloadTakesTheSmallestNonEmptyStackInTheHoldersGrid)
{
    Weapon* weapon = HeldWeapon("burst_gun", "gun_ammo", 3);
    const struct {
        const char* className;
        int32_t quantity;
        uint32_t slot;
    } stacks[] = {{"gun_ammo", 40, 10},
                  {"gun_ammo", 12, 11},
                  {"gun_ammo", 0, 12},
                  {"ap_ammo", 7, 13},
                  {"gun_ammo", 5, 14}}; // slot 14 lies past the grid
    uint16_t guid = 1;
    std::vector<GameObject*> made;
    for (const auto& s : stacks) {
        GameObject* stack = manager->Create(s.className, guid++);
        stack->SetQuantity(s.quantity);
        holder->AddChild(stack, s.slot);
        made.push_back(stack);
    }

    GameObject* found = nullptr;
    int32_t quantity = 1000;
    EXPECT_TRUE(weapon->FindReloadAmmunition(1, found, quantity));
    EXPECT_EQ(found, made[1]);
    EXPECT_EQ(quantity, 12);

    // Switching types: the next type after the loaded one.
    found = nullptr;
    quantity = 1000;
    // With gun_ammo loaded the next listed type is ap_ammo, so the stack of 7 in slot 13 is
    // chosen.
    EXPECT_TRUE(weapon->FindReloadAmmunition(0, found, quantity));
    EXPECT_EQ(found, made[3]);
    EXPECT_FALSE(weapon->FindReloadAmmunition(0, found, quantity)); // a stack already given
    EXPECT_FALSE(weapon->FindReloadAmmunition(2, found, quantity));

    found = nullptr;
    // The stacks of 12 and 40 miss the bound, and the empty one is passed over, so the search
    // fails and leaves found null.
    quantity = 10; // nothing below 10 but the ap stack
    EXPECT_FALSE(weapon->FindReloadAmmunition(1, found, quantity));
    EXPECT_EQ(found, nullptr);
}

TEST_F(WeaponTest, RecoilGrowsTheConeAfterTheFreeShotsOfABurst)
{
    Weapon* weapon = MakeWeapon("recoil_gun", 1);
    AdvanceMilliseconds(1000);
    journal.Clear();
    weapon->AddRecoil(); // 1: free
    EXPECT_EQ(weapon->GetConeOfFire(), 0.0f);
    AdvanceMilliseconds(300);
    weapon->AddRecoil(); // 2 within 250 + 100 ms
    EXPECT_EQ(weapon->GetConeOfFire(), 0.5f);
    // The window is 250 + 100 = 350 ms, so 351 is the first whole millisecond outside it. The
    // count starts again and the shot is free, but the cone already reached stays at 0.5.
    AdvanceMilliseconds(351);
    weapon->AddRecoil(); // a new sequence
    EXPECT_EQ(weapon->GetConeOfFire(), 0.5f);
    EXPECT_TRUE(journal.Lines().empty());
    weapon->SetConeOfFire(2.0f);
    // Setting the same value again raises no event; AddRecoil above raised none even when the cone
    // grew.
    weapon->SetConeOfFire(2.0f);
    EXPECT_EQ(Count(kEventWeaponConeOfFireChanged), 1);
}

TEST(SpreadDirection, DrawsTwoRandomNumbersAndMovesAcrossTheAxis)
{
    const auto spread = [](float cone, Vector3d direction) {
        // Restarting the sequence before each call gives every case the same two draws, so the
        // expected offsets can be fixed numbers.
        ResetRandom();
        SpreadDirection(cone, direction);
        return direction;
    };
    // A cone of 0 leaves the direction exactly as it was, and a zero vector, which has no axis to
    // spread around, stays zero.
    Vector3d d = spread(0.0f, {3, 4, 5});
    EXPECT_EQ(d.x, 3.0f);
    EXPECT_EQ(d.y, 4.0f);
    EXPECT_EQ(d.z, 5.0f);
    d = spread(10.0f, {0, 0, 0});
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.z, 0.0f);

    // The first two draws after a reset: 38 / 32767 and 7719 / 32767.
    d = spread(10.0f, {1, 0, 0});
    EXPECT_EQ(d.x, 1.0f);
    EXPECT_NEAR(d.y, -1.85117e-05, 1e-9);
    EXPECT_NEAR(d.z, 2.036474e-04, 1e-9);
    // Along the z axis the second choice of axes applies.
    d = spread(10.0f, {0, 0, 1});
    EXPECT_NEAR(d.x, -1.85117e-05, 1e-9);
    EXPECT_NEAR(d.y, 2.036474e-04, 1e-9);
    EXPECT_EQ(d.z, 1.0f);
}

TEST_F(WeaponTest, FireAnglesTurnTheSpreadForwardAxisBackIntoAngles)
{
    Weapon* weapon = MakeWeapon("burst_gun", 1);
    EulerAngles16 angles{0, 0, 4096};
    weapon->GetShotSpreadAngles(angles); // no shot spread: unchanged
    EXPECT_EQ(angles.z, 4096);
    weapon->GetFireAngles(angles); // no cone: the same heading, no roll
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.y, 0);
    // The angles pass through a direction vector and back, so the heading may come back a unit or
    // two off.
    EXPECT_NEAR(angles.z, 4096, 2);
    angles = {0, 2048, 0}; // pitched down an eighth of a turn
    weapon->GetFireAngles(angles);
    EXPECT_NEAR(angles.y, 2048, 2);
}

TEST_F(WeaponTest, RangeComesFromLockOnOrTheLoadedProjectile)
{
    Weapon* weapon = MakeWeapon("burst_gun", 1);
    EXPECT_EQ(weapon->GetRange(), 20.0f);
    weapon->UpdateRange();
    EXPECT_EQ(weapon->GetRange(), 5.0f);
    GameObject* ammo = manager->Create("gun_ammo", 2);
    weapon->AddChild(ammo, 0);
    // Adding the ammunition refreshes the range without a call to UpdateRange. Here it is 45 + 2 *
    // 105 = 255, where 105 is the bullet's 100 plus the weapon's added velocity of 5.
    EXPECT_EQ(weapon->GetRange(), 10.0f * 9.0f * 0.5f + 2.0f * (100.0f + 5.0f));

    Weapon* slugger = MakeWeapon("three_mode", 3);
    slugger->AddChild(manager->Create("slug_ammo", 4), 0);
    EXPECT_EQ(slugger->GetRange(), 50.0f); // no acceleration: only the flight at its speed
    // The lock range applies even though mode 2 has no ammunition loaded, and changing the mode is
    // enough to refresh it.
    slugger->SetFireMode(2);               // automatic lock
    EXPECT_EQ(slugger->GetRange(), 300.0f);
}

TEST_F(WeaponTest, GuidingEndsWithTheProjectileAndStopGuidingDetonatesIt)
{
    const auto detonations = [this](uint16_t guid) {
        // The space after the number keeps guid 1 from also matching lines for 100 or 101; rfind
        // from position 0 tests for a prefix.
        const std::string prefix = "L 136 #" + std::to_string(guid) + " ";
        int count = 0;
        for (const std::string& line : journal.Lines())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    };
    Weapon* weapon = HeldWeapon("burst_gun", "gun_ammo", 30);
    GameObject* first = manager->Create("bullet", 1);
    ASSERT_NE(first, nullptr);
    weapon->StartGuiding(nullptr);
    EXPECT_FALSE(weapon->IsGuiding());
    weapon->StartGuiding(first);
    EXPECT_TRUE(weapon->IsGuiding());
    weapon->StartFiring();
    // The weapon is held and has 30 rounds, so guiding is the only thing that holds the shot back.
    EXPECT_FALSE(weapon->UpdateFiring()); // no shots while guiding
    weapon->StopGuiding();
    // The first call has already let go of the projectile, so the second one has nothing to
    // detonate.
    weapon->StopGuiding();
    EXPECT_EQ(detonations(1), 1);
    EXPECT_FALSE(weapon->IsGuiding());
    EXPECT_EQ(weapon->mGuidedProjectile, nullptr);

    // Deleted while guided: forgotten, never detonated afterwards.
    GameObject* second = manager->Create("bullet", 2);
    weapon->StartGuiding(second);
    manager->DestroyGameObject(second, true);
    // The weapon must have dropped its pointer by the end of this update; otherwise the
    // StopGuiding below would reach for a deleted object.
    manager->Update();
    EXPECT_EQ(weapon->mGuidedProjectile, nullptr);
    weapon->StopGuiding();
    EXPECT_EQ(detonations(2), 0);

    // Destroyed: the guiding ends.
    GameObject* third = manager->Create("bullet", 3);
    weapon->StartGuiding(third);
    // Health falling to 0 ends the guiding at once, without an Update and without the detonation
    // line that StopGuiding produces.
    third->SetHealth(0.0f);
    EXPECT_FALSE(weapon->IsGuiding());
    EXPECT_EQ(detonations(3), 0);
}

TEST_F(WeaponTest, TheFireModeAndTheFiringBitTravelInTheDescription)
{
    Weapon* weapon = HeldWeapon("three_mode", "gun_ammo", 9);
    weapon->SetFireMode(2);
    weapon->mWeaponState &= ~Weapon::kStateConsumesAmmo;
    weapon->StartFiring();
    MessageBitStream stream;
    weapon->WriteStateToStream(stream, true);
    weapon->WriteDetailsToStream(stream, true);

    // Base id 200 keeps the second holder, weapon and stack apart from the first three, which live
    // in the same manager.
    Weapon* copy = HeldWeapon("three_mode", "gun_ammo", 1, 200);
    journal.Clear();
    stream.SetReadPosition(0);
    // The reads must follow the order of the writes, state first and then details, because both
    // share one stream.
    copy->ReadStateFromStream(stream, true, true);
    copy->ReadDetailsFromStream(stream, true, true);
    EXPECT_EQ(copy->GetFireMode(), 2u);
    EXPECT_EQ(copy->GetQuantity(), 1);
    EXPECT_NE(copy->GetStateFlags() & Weapon::kStateFiring, 0u);
    EXPECT_EQ(Count(kEventWeaponFireModeChanged), 1);

    MessageBitStream idle;
    // A single false flag is a complete description for a weapon at rest; reading it clears the
    // firing bit set by the first stream.
    idle.WriteFlag(false);
    idle.SetReadPosition(0);
    copy->ReadDetailsFromStream(idle, true, true);
    EXPECT_EQ(copy->GetStateFlags() & Weapon::kStateFiring, 0u);
}

TEST_F(WeaponTest, KnivesAndGrenadesHaveTheirHolsters)
{
    Weapon* knife = MakeWeapon("knife", 1);
    // Holster 4 accepts the weapon defined with is_a_knife and refuses the gun, which lacks that
    // entry.
    EXPECT_TRUE(knife->FitsHolster(4));
    EXPECT_FALSE(MakeWeapon("burst_gun", 2)->FitsHolster(4));
}

} // namespace
