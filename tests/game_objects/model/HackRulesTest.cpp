// The hack rules between a hacker and its targets inside and outside buildings, and the hacking state that
// ends itself.
#include "game_objects/model/HackRules.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GOS_IsHacking.h"
#include "game_objects/model/Weapon.h"

#include "support/AvatarFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

class HackRulesTest : public testkit::AvatarTestBase {
protected:
    // The order matters: definitions first, then the rebuilt manager, then the objects, which are
    // created through that manager. The hacker is of empire 0, the building and its capture
    // terminal of empire 1, so each test starts with an enemy building.
    HackRulesTest()
    {
        definitions.Define("facility").Set("type", "building").Set("basetype", "tech_plant");
        definitions.Define("capture").Set("type", "capture_terminal");
        definitions.Define("order").Set("type", "order_terminal");
        definitions.Define("vterm").Set("type", "vehicle_terminal");
        definitions.Define("cert").Set("type", "cert_terminal");
        definitions.Define("locker").Set("type", "locker");
        definitions.Define("medical").Set("type", "medical_terminal");
        definitions.Define("door_lock").Set("type", "lock_small");
        definitions.Define("implant_terminal_mech").Set("type", "vehicle");
        definitions.Define("prowler").Set("type", "vehicle").Set("useradius", "10");
        definitions.Define("spitfire_turret").Set("type", "vehicle");
        definitions.Define("rek").Set("type", "rek");
        RebuildManager();
        hacker = MakeAvatar("avatar", 1);
        hacker->SetEmpire(0);
        building = static_cast<Building*>(manager->Create("facility", 2));
        capture = static_cast<CaptureTerminal*>(manager->Create("capture", 3));
        building->AddChild(capture, 0);
        building->SetEmpire(1);
        capture->SetEmpire(1);
    }

    // A target of the class at the guid, in the building unless told otherwise.
    GameObject* Target(const char* className, uint16_t guid, bool inBuilding = true)
    {
        // Inside the building the target gets no empire of its own, and the guid doubles as the
        // child key so that targets don't collide. Outside, the target itself is given the enemy
        // empire 1.
        GameObject* target = manager->Create(className, guid);
        if (inBuilding)
            building->AddChild(target, guid);
        else
            target->SetEmpire(1);
        return target;
    }
    // Levels add up: 2 grants both certifications, 0 grants none.
    void Certify(int level)
    {
        if (level >= 1)
            hacker->AddCertification(N("hacking"));
        if (level >= 2)
            hacker->AddCertification(N("advanced_hacking"));
    }
    void Hack(GameObject* target, int32_t empire)
    {
        // An unlimited hack can't run out, so it stays until a test removes it.
        target->mStates.AddState(new GOS_IsHacked(target, 9, empire, GOS_IsHacked::kUnlimited));
    }

    Avatar* hacker = nullptr;
    Building* building = nullptr;
    CaptureTerminal* capture = nullptr;
};

TEST_F(HackRulesTest, TerminalsOfAnEnemyBuildingNeedTheCertification)
{
    GameObject* order = Target("order", 10);
    GameObject* vterm = Target("vterm", 11);
    GameObject* cert = Target("cert", 12);
    GameObject* locker = Target("locker", 13);
    GameObject* medical = Target("medical", 14);
    GameObject* mech = Target("implant_terminal_mech", 15);
    // -3 is the answer for a missing certification, and the positive codes name the action that
    // opens up. The mech is defined as a vehicle, yet in a building it is treated like the
    // terminals. The capture terminal gives 1 with or without the certification.
    const struct {
        GameObject* target;
        int32_t uncertified;
        int32_t certified;
    } rows[] = {
        {order, -3, 3},   {vterm, -3, 3}, {cert, -3, 3},   {locker, -3, 12},
        {medical, -3, 4}, {mech, -3, 3},  {capture, 1, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetHackAction(hacker, row.target), row.uncertified) << row.target->GetClassName();
    Certify(1);
    for (const auto& row : rows)
        EXPECT_EQ(GetHackAction(hacker, row.target), row.certified) << row.target->GetClassName();

    // Unpowered: nothing but the capture terminal.
    building->SetPowerState(Building::kUnpowered);
    EXPECT_EQ(GetHackAction(hacker, order), -2);
    EXPECT_EQ(GetHackAction(hacker, capture), 1);
    // Power has to come back, or the vehicle terminal below would still give -2 for want of it.
    building->SetPowerState(0);

    // An order terminal that the hacker's empire already hacked can't be hacked again.
    Hack(order, 0);
    EXPECT_FALSE(CanHackInRange(hacker, order));
    EXPECT_EQ(GetHackAction(hacker, order), -2);

    // A building of the hacker's own empire hacked by the enemy: recapture it, and its terminals open.
    building->SetEmpire(0);
    capture->SetEmpire(0);
    EXPECT_EQ(GetHackAction(hacker, vterm), -2) << "its own terminals";
    // The hack by empire 1 turns the hacker's own building into a target: the capture terminal can
    // be retaken, and the vehicle terminal goes from -2 to 3.
    capture->SetHackState(1, 60000, false);
    EXPECT_EQ(GetHackAction(hacker, capture), 1);
    EXPECT_EQ(GetHackAction(hacker, vterm), 3);
    capture->SetHackState(0, 60000, false);
    EXPECT_FALSE(CanHackInRange(hacker, capture)) << "its own empire hacks it already";
}

TEST_F(HackRulesTest, LocksAndVehiclesOutsideBuildings)
{
    GameObject* lock = Target("door_lock", 10, false);
    EXPECT_EQ(GetHackAction(hacker, lock), 2) << "an unhacked enemy lock needs no certification";
    // A lock that already carries a hack, here by the third empire, can't be hacked again while it
    // belongs to an enemy.
    Hack(lock, 2);
    EXPECT_EQ(GetHackAction(hacker, lock), -2);
    // The same hack now sits on the hacker's own lock, which gives 6. Once the hack is removed
    // there is nothing to undo and the answer is -2, as it is for a lock of no empire.
    lock->SetEmpire(0);
    EXPECT_EQ(GetHackAction(hacker, lock), 6) << "an own lock hacked by another empire";
    lock->mStates.RemoveState(kStateHacked);
    EXPECT_EQ(GetHackAction(hacker, lock), -2);
    lock->SetEmpire(-1);
    EXPECT_EQ(GetHackAction(hacker, lock), -2);

    GameObject* prowler = Target("prowler", 11, false);
    GameObject* turret = Target("spitfire_turret", 12, false);
    GameObject* mech = Target("implant_terminal_mech", 13, false);
    EXPECT_EQ(GetHackAction(hacker, prowler), -3);
    // The certifications open the prowler, whose answer goes from -3 to 11. The turret and the
    // mech outside a building stay at -2, so they are refused whatever the hacker has learned.
    Certify(2);
    EXPECT_EQ(GetHackAction(hacker, prowler), 11);
    EXPECT_EQ(GetHackAction(hacker, turret), -2);
    EXPECT_EQ(GetHackAction(hacker, mech), -2);
    prowler->SetEmpire(0);
    EXPECT_EQ(GetHackAction(hacker, prowler), -2);

    EXPECT_EQ(GetHackAction(nullptr, prowler), -2);
    hacker->SetHealth(0.0f);
    EXPECT_EQ(GetHackAction(hacker, turret), -2) << "a dead hacker";
}

TEST_F(HackRulesTest, AHackerThatThePlayerSeesMustBeWithinReach)
{
    GameObject* lock = Target("door_lock", 10, false);  // use radius 5
    GameObject* prowler = Target("prowler", 11, false); // use radius 10, 0.6 of it for a vehicle
    // Only the address matters: a hacker with a client object is one the player sees.
    alignas(8) char seen[8];
    hacker->mClientObject = reinterpret_cast<ClientGameObject*>(seen);
    // The hacker stands at the origin, so the x coordinate is the distance. A lock allows its full
    // radius of 5; the prowler allows 10 * 0.6 = 6. The limit itself still counts as within reach.
    const struct {
        GameObject* target;
        float at;
        bool inReach;
    } rows[] = {
        {lock, 5.0f, true},
        {lock, 5.01f, false},
        {prowler, 6.0f, true},
        {prowler, 6.01f, false},
    };
    for (const auto& row : rows) {
        row.target->SetPosition({row.at, 0, 0});
        EXPECT_EQ(CanHackInRange(hacker, row.target), row.inReach) << row.target->GetClassName() << row.at;
    }
    // Also keeps the hacker from holding the address of a local array once the test ends. The
    // prowler is still at 6.01, just refused above, and is now accepted.
    hacker->mClientObject = nullptr;
    EXPECT_TRUE(CanHackInRange(hacker, prowler)) << "no reach without a client object";
}

TEST_F(HackRulesTest, OnlyObjectsThatCanCarryAHackAreHackable)
{
    EXPECT_FALSE(IsHackableTarget(nullptr));
    // The capture terminal is no hackable target, although GetHackAction returns 1 for it: it
    // keeps its own hack state, set through SetHackState.
    EXPECT_FALSE(IsHackableTarget(capture));
    EXPECT_TRUE(IsHackableTarget(Target("order", 10)));
    EXPECT_FALSE(IsHackableTarget(Target("prowler", 11, false)));
    // The mech counts as hackable even outside a building, unlike the prowler, which is a vehicle
    // by definition as well.
    EXPECT_TRUE(IsHackableTarget(Target("implant_terminal_mech", 12, false)));
    // The session's rules are these rules.
    HackRules& rules = ObjectHackRules::Instance();
    EXPECT_FALSE(rules.IsHackableTarget(capture));
    EXPECT_EQ(rules.GetHackAction(hacker, capture), 1);
    EXPECT_EQ(std::string(GetHackActionText(13)), "@HackInvalid");
}

TEST_F(HackRulesTest, AHackingStateEndsWhenTheTriggerIsLetGo)
{
    GameObject* lock = Target("door_lock", 10, false);
    auto* rek = static_cast<Weapon*>(manager->Create("rek", 11));
    ASSERT_NE(rek, nullptr);
    // The state looks at the weapon the hacker holds, so the device must be the held object and
    // firing before the first update.
    hacker->AddChild(rek, 0);
    hacker->SetHeldObject(rek);
    rek->mWeaponState |= Weapon::kStateFiring;

    auto* hacking = new GOS_IsHacking;
    // The state refers to both sides by guid, so it can notice that a target is gone. The fields
    // are filled in before the state is added.
    hacking->hackerGuid = hacker->mGuid;
    hacking->targetGuid = lock->mGuid;
    hacking->duration = 4000;
    hacker->mStates.AddState(hacking);
    hacker->mStates.Update(1.0f);
    hacker->mStates.Update(1.0f);
    // The duration is in milliseconds: 1000 of 4000 is 25. Two updates of 1 s have run, but the
    // latest one is not in the figure yet.
    EXPECT_EQ(hacking->GetProgress(), 25) << "1 s of 4 s";
    rek->mWeaponState &= ~Weapon::kStateFiring;
    hacker->mStates.Update(1.0f);
    EXPECT_FALSE(hacker->mStates.IsPresent(kStateHacking));

    // A hack of no time is complete at once; a target that is gone ends the state.
    rek->mWeaponState |= Weapon::kStateFiring;
    hacking = new GOS_IsHacking;
    hacking->hackerGuid = hacker->mGuid;
    hacking->targetGuid = lock->mGuid;
    // Zero duration must give 100 and not a division by zero. The state still lasts while trigger
    // and target hold.
    hacking->duration = 0;
    hacker->mStates.AddState(hacking);
    hacker->mStates.Update(0.5f);
    EXPECT_EQ(hacking->GetProgress(), 100);
    // No object of this test has guid 999, so the lookup of the target fails and the next update
    // ends the state.
    hacking->targetGuid = 999;
    hacker->mStates.Update(0.5f);
    EXPECT_FALSE(hacker->mStates.IsPresent(kStateHacking));
}

} // namespace
