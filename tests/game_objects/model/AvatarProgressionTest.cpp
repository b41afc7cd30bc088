// The avatar's progression on a hand-driven clock: ranks from the built-in and the loaded thresholds,
// experience with its rank and implant slot events, certifications and their neutralisation, implants in
// and out of heavy armour and vehicles, grief and the equipment lock, item and ability timers, first-time
// events and the values that the server sets.
#include "game_objects/model/Avatar.h"

#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/ImplantSlots.h"
#include "support/AvatarFixture.h"
#include "support/NamePrinter.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Shortens the many names below. Interned names compare without regard to case, which the item
// timer test relies on.
InternedName N(const char* text)
{
    return InternedName(text);
}

// Implant type numbers; they come back as type=9 and type=5 in the journal's implant events.
constexpr int32_t kSurge = 9;
constexpr int32_t kPersonalShield = 5;

// A vehicle for the avatar to sit in.
class VehicleStandIn : public GameObject {
public:
    VehicleStandIn(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid) {}
    // The vehicle test for implants depends on this answer. Other types still go to the base
    // class, so the object keeps its ordinary kinds.
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == kGameObjectTypeVehicle || GameObject::IsKindOf(type);
    }
};

class AvatarProgressionTest : public testkit::AvatarTestBase {
protected:
    // The game properties of the fixture with more keys, and a new manager over them.
    void SetGameProperties(const std::vector<std::pair<std::string, std::string>>& keys)
    {
        // The Set calls in the loop name no class, so they must directly follow this Define to
        // land in the game properties.
        definitions.Define("game_properties").Set("pickup_range", "11");
        for (const auto& [key, value] : keys)
            definitions.Set(key, value);
        // The thresholds are read from the properties when the manager is built, so without a
        // rebuild the new keys would have no effect. Objects made earlier belong to the old
        // manager, so call this before creating an avatar.
        RebuildManager();
    }
    GameObject* MakeVehicle()
    {
        // The type has to be registered with the current manager's factory before Create can build
        // it; a rebuilt manager needs it again. The result may be null, so the caller checks it.
        manager->GetFactory().RegisterPlain<VehicleStandIn, GameObjectProperties>(
            kGameObjectTypeVehicle, "CreateVehicle", &GameObjectManager::GetGameObjectProperties);
        return manager->Create("buggy", 60);
    }
};

TEST_F(AvatarProgressionTest, RanksFromTheBuiltInThresholds)
{
    // Pairs on both sides of a limit, such as 999 and 1000, show that a threshold already belongs
    // to the higher rank. Battle ranks start at 1 and command ranks at 0, and the largest 32-bit
    // value still gives the last ranks, 20 and 5.
    const struct {
        uint32_t experience;
        uint32_t battleRank;
        uint32_t commandRank;
    } ranks[] = {
        {0, 1, 0},       {999, 1, 0},      {1000, 2, 0},     {49999, 7, 0},        {50000, 7, 1},
        {175000, 11, 3}, {1178704, 19, 5}, {1178705, 20, 5}, {0xFFFFFFFFu, 20, 5},
    };
    for (const auto& r : ranks) {
        EXPECT_EQ(GetBattleRankFromExperience(r.experience), r.battleRank) << r.experience;
        EXPECT_EQ(GetCommandRankFromExperience(r.experience), r.commandRank) << r.experience;
    }
    // A rank beyond the table, such as 99, gets the last threshold, and rank 0 gets 0.
    const struct {
        uint32_t rank;
        uint32_t battle;
        uint32_t command;
    } thresholds[] = {{0, 0, 0},          {1, 0, 50000},         {2, 1000, 100000},
                      {5, 15000, 500000}, {20, 1178705, 500000}, {99, 1178705, 500000}};
    for (const auto& t : thresholds) {
        EXPECT_EQ(GetBattleRankThreshold(t.rank), t.battle) << t.rank;
        EXPECT_EQ(GetCommandRankThreshold(t.rank), t.command) << t.rank;
    }

    Avatar* avatar = MakeAvatar();
    avatar->SetBattleExperience(2000);
    // Rank 2 runs from 1000 to 3000, so 2000 is (2000 - 1000) / 2000 = 0.5.
    EXPECT_EQ(avatar->GetBattleRankProgress(), 0.5f);
    avatar->SetBattleExperience(1178705 + 500);
    EXPECT_EQ(avatar->GetBattleRank(), 20u);
    EXPECT_EQ(avatar->GetBattleRankProgress(), 0.0f); // the last rank has no next threshold
    avatar->SetCommandExperience(237500);
    EXPECT_EQ(avatar->GetCommandRank(), 3u);
    // Rank 3 starts at 175000 and the next at 300000: 62500 / 125000 = 0.5.
    EXPECT_EQ(avatar->GetCommandRankProgress(), 0.5f);
}

TEST_F(AvatarProgressionTest, LoadedThresholdsNeverFallBelowTheOnesBefore)
{
    // The 500 for rank 5 lies below rank 4's 7500 and is raised to it. In the same way 60000 for
    // command rank 4 becomes the 175000 of rank 3.
    SetGameProperties({{"battle_rank_05", "500"}, {"command_rank_2", "many"}, {"command_rank_4", "60000"}});
    EXPECT_EQ(GetBattleRankThreshold(4), 7500u);
    EXPECT_EQ(GetBattleRankThreshold(5), 7500u);
    // With equal thresholds the highest rank wins, so nobody can hold rank 4 here.
    EXPECT_EQ(GetBattleRankFromExperience(7500), 5u);
    EXPECT_EQ(GetBattleRankThreshold(6), 30000u);
    EXPECT_EQ(GetCommandRankThreshold(2), 100000u); // no number: kept
    EXPECT_EQ(GetCommandRankThreshold(4), 175000u);
    EXPECT_EQ(GetCommandRankFromExperience(175000), 4u);

    // The built-in 3000, 7500 and 15000 of ranks 3 to 5 are all below 20000 and are lifted to it.
    // Rank 6 keeps its 30000.
    SetGameProperties({{"battle_rank_02", "20000"}});
    for (uint32_t rank : {2u, 3u, 4u, 5u})
        EXPECT_EQ(GetBattleRankThreshold(rank), 20000u) << rank;
    EXPECT_EQ(GetBattleRankFromExperience(20000), 5u);
    // One point less misses four ranks at once and falls back to rank 1.
    EXPECT_EQ(GetBattleRankFromExperience(19999), 1u);

    // A flattened table: equal thresholds give no progress.
    Avatar* avatar = MakeAvatar();
    avatar->SetBattleExperience(25000);
    EXPECT_EQ(avatar->GetBattleRank(), 5u);
    // Counted from 20000 to rank 6 at 30000: 5000 / 10000 = 0.5.
    EXPECT_EQ(avatar->GetBattleRankProgress(), 0.5f);
    avatar->SetBattleRank(3); // 20000: rank 5 again, the rank of the last equal threshold
    EXPECT_EQ(avatar->GetBattleExperience(), 20000u);
}

TEST_F(AvatarProgressionTest, ExperienceRaisesRankAndOpensImplantSlots)
{
    Avatar* avatar = MakeAvatar();
    avatar->SetBattleExperience(900);
    // Event 51 carries the experience before the change. At 900 the rank is still 1, so no rank
    // event follows.
    EXPECT_EQ(Lines(), (Strings{"51 #20 old=0"}));

    journal.Clear();
    avatar->SetBattleExperience(3100);
    // Going from rank 1 to 3 in one step raises a single rank event, whose value is the old rank.
    // The value of event 91 is the new number of implant slots.
    EXPECT_EQ(Lines(), (Strings{"51 #20 old=900", "52 #20 value=1", "91 #20 value=1"}));
    EXPECT_EQ(avatar->GetImplantSlotCount(), 1u);

    journal.Clear();
    avatar->SetBattleExperience(5000);
    // Neither the same value again nor an addition of 0 counts as a change. The 5000 stays within
    // rank 3, so event 51 stands alone.
    avatar->SetBattleExperience(5000);
    avatar->AddBattleExperience(0);
    EXPECT_EQ(Lines(), (Strings{"51 #20 old=3100"}));

    journal.Clear();
    avatar->AddBattleExperience(25000);
    // 5000 + 25000 = 30000 is the threshold of rank 6, so the old rank 3 is reported and the
    // second slot opens.
    EXPECT_EQ(Lines(), (Strings{"51 #20 old=5000", "52 #20 value=3", "91 #20 value=2"}));

    // A rank from the server goes through its threshold; the rank already held changes nothing.
    journal.Clear();
    // The avatar already holds rank 6, so its experience must not be reset to the threshold.
    avatar->SetBattleRank(6);
    EXPECT_TRUE(journal.Lines().empty());
    avatar->SetBattleRank(12);
    EXPECT_EQ(avatar->GetBattleExperience(), 197754u);
    EXPECT_EQ(Lines(), (Strings{"51 #20 old=30000", "52 #20 value=6", "91 #20 value=3"}));

    journal.Clear();
    avatar->SetCommandExperience(175000);
    avatar->SetCommandRank(3);
    avatar->AddCommandExperience(1);
    // Command experience follows the same pattern with events 64 and 65. Setting the held rank 3
    // is silent, and one more point raises only the experience event.
    EXPECT_EQ(Lines(), (Strings{"64 #20 old=0", "65 #20 value=0", "64 #20 old=175000"}));

    journal.Clear();
    // Three slots are the limit, so 4 is refused. Asking for the present 3 succeeds without an
    // event, while going down to 1 is allowed and raises one.
    EXPECT_FALSE(avatar->SetImplantSlotCount(4));
    EXPECT_TRUE(avatar->SetImplantSlotCount(3));
    EXPECT_TRUE(avatar->SetImplantSlotCount(1));
    EXPECT_EQ(Lines(), (Strings{"91 #20 value=1"}));
}

TEST_F(AvatarProgressionTest, CertificationsAndTheirNeutralisation)
{
    // Must come before the first avatar is made, because that avatar loads the certification
    // rules.
    SetGameProperties({{"cert_cost_medium_assault", "0"}});
    Avatar* avatar = MakeAvatar();
    // The rules were loaded by the first avatar: a certification that costs nothing is given to everyone.
    EXPECT_TRUE(avatar->HasCertification(N("medium_assault")));
    EXPECT_TRUE(avatar->HasCertification(N("standard_assault")));
    EXPECT_FALSE(avatar->HasCertification(N("anti_vehicular")));

    // The return value tells whether anything changed, so adding a held certification or removing
    // an absent one is false and leaves no line in the journal.
    EXPECT_TRUE(avatar->AddCertification(N("anti_vehicular")));
    EXPECT_FALSE(avatar->AddCertification(N("anti_vehicular")));
    EXPECT_TRUE(avatar->HasCertification(N("weapons"))); // a category
    EXPECT_TRUE(avatar->RemoveCertification(N("anti_vehicular")));
    EXPECT_FALSE(avatar->RemoveCertification(N("anti_vehicular")));
    EXPECT_FALSE(avatar->RemoveCertification(N("standard_assault"))); // a default one
    EXPECT_EQ(Lines(), (Strings{"61 #20 added anti_vehicular", "61 #20 removed anti_vehicular"}));

    GameObject* beacon = manager->Create("beacon", 40);
    EXPECT_FALSE(avatar->HasCertificationForObject(nullptr));
    EXPECT_TRUE(avatar->HasCertificationForObject(beacon)); // "none" is always held
    // In this training mode every check passes, even for a certification never given and for a
    // null object, which failed just above.
    avatar->SetTrainingMode(2);
    EXPECT_TRUE(avatar->HasCertification(N("tank_assault")));
    EXPECT_TRUE(avatar->HasCertificationForObject(nullptr));

    journal.Clear();
    avatar->SetCertificationPoints(-3);
    EXPECT_EQ(avatar->GetCertificationPoints(), 0);
    avatar->SetCertificationPoints(0);
    // The event carries the points before the call: 4 at first, then 0. It is raised by the second
    // call too, although the points stay at 0.
    EXPECT_EQ(Lines(), (Strings{"63 #20 value=4", "63 #20 value=0"}));

    journal.Clear();
    // The time is in seconds: after 50 of 60 there are 10 left. A second start is refused while
    // the first runs and leaves its name in place.
    EXPECT_TRUE(avatar->StartNeutralizeTimer(N("medium_assault"), 60));
    AdvanceSeconds(50);
    EXPECT_EQ(avatar->GetNeutralizeRemaining(), 10u);
    EXPECT_TRUE(avatar->IsNeutralizing());
    EXPECT_FALSE(avatar->StartNeutralizeTimer(N("anti_vehicular"), 60));
    EXPECT_EQ(avatar->GetNeutralizeName(), N("medium_assault"));
    AdvanceSeconds(10);
    EXPECT_FALSE(avatar->IsNeutralizing());
    // Exactly 60 seconds have passed, so the timer is over and a new certification can be
    // neutralised. The refused start above raised no event, which leaves two.
    EXPECT_TRUE(avatar->StartNeutralizeTimer(N("anti_vehicular"), 30));
    EXPECT_EQ(avatar->GetNeutralizeRemaining(), 30u);
    EXPECT_EQ(journal.Ids(), (std::vector<int>{62, 62}));
}

TEST_F(AvatarProgressionTest, ImplantsInHeavyArmourAndVehicles)
{
    Avatar* avatar = MakeAvatar("trmdef");
    // Opens slots 0 and 1, so the first attempt with slot 2 has to fail.
    avatar->SetImplantSlotCount(2);
    EXPECT_FALSE(avatar->SetImplant(2, kSurge)); // locked
    ASSERT_TRUE(avatar->SetImplant(0, kSurge));
    ASSERT_TRUE(avatar->SetImplant(1, kPersonalShield));
    journal.Clear();

    std::string message;
    EXPECT_FALSE(avatar->CanActivateImplant(0, &message));
    EXPECT_EQ(message, "@ImplantNotEnabled");
    ASSERT_TRUE(avatar->SetImplantEnabled(0, true));
    // The message pointer is optional; null just skips the reason.
    EXPECT_TRUE(avatar->CanActivateImplant(0, nullptr));

    // Probation blocks an implant that is already enabled, both in the check and in the activation
    // itself.
    avatar->SetImplantProbation(true);
    EXPECT_FALSE(avatar->CanActivateImplant(0, &message));
    EXPECT_EQ(message, "@ImplantOnProbation");
    EXPECT_FALSE(avatar->SetImplantActive(0, true));
    avatar->SetImplantProbation(false);

    // Surge is fine in heavy armour but not in a vehicle: in heavy armour the activation check skips the
    // vehicle, while the activation itself makes both tests.
    GameObject* vehicle = MakeVehicle();
    ASSERT_NE(vehicle, nullptr);
    vehicle->AddChild(avatar, 0);
    message.clear();
    EXPECT_FALSE(avatar->CanActivateImplant(0, &message));
    EXPECT_EQ(message, "@ImplantIncompatibleVehicle");
    avatar->SetArmorType(Avatar::kArmorHeavy, Avatar::kArmorSubtypeAntiPersonnel);
    // If the change of armour failed, the next check would still meet the vehicle test and the
    // result would mislead.
    ASSERT_EQ(avatar->GetArmorType(), Avatar::kArmorHeavy);
    EXPECT_TRUE(avatar->CanActivateImplant(0, &message));
    EXPECT_FALSE(avatar->SetImplantActive(0, true));
    // Out of the vehicle nothing stands in the way, as surge is allowed in heavy armour. Clearing
    // the journal leaves the activation as its only line.
    vehicle->RemoveChild(avatar);
    journal.Clear();
    EXPECT_TRUE(avatar->SetImplantActive(0, true));
    EXPECT_EQ(Lines(), (Strings{"86 #20 slot=0 type=9 flag=1"}));

    int32_t slot = -1;
    EXPECT_TRUE(avatar->FindActiveImplant(kSurge, slot));
    EXPECT_EQ(slot, 0);
    // The lookups need the matching state and not just the implant in a slot; a type that isn't
    // held at all is simply not found.
    EXPECT_FALSE(avatar->FindEnabledImplant(kPersonalShield, slot)); // held but not enabled
    EXPECT_FALSE(avatar->FindEnabledImplant(3, slot));

    // A dead avatar can't enable an implant; disabling deactivates first.
    journal.Clear();
    avatar->SetHealth(0.0f);
    EXPECT_FALSE(avatar->SetImplantEnabled(1, true));
    EXPECT_TRUE(avatar->SetImplantEnabled(0, false));
    // Events 16 and 13 come from the health reaching 0. The refused enabling leaves nothing, and
    // disabling slot 0 first switches the implant off (86) and then disables it (88).
    EXPECT_EQ(Lines(), (Strings{"16 #20 old=100", "13 #20", "86 #20 slot=0 type=9 flag=0",
                                "88 #20 slot=0 type=9 flag=0"}));

    // Removing an active implant deactivates it first.
    avatar->SetHealth(100.0f);
    // The implant stayed in its slot when it was disabled, so with health back it only needs
    // enabling and activating again.
    avatar->SetImplantEnabled(0, true);
    avatar->SetImplantActive(0, true);
    journal.Clear();
    EXPECT_TRUE(avatar->RemoveImplant(0));
    EXPECT_FALSE(avatar->RemoveImplant(0));
    // Event 87 reports the slot as it is afterwards, with type -1 for empty. The second removal
    // finds nothing and is false without an event.
    EXPECT_EQ(Lines(), (Strings{"86 #20 slot=0 type=9 flag=0", "87 #20 slot=0 type=-1 flag=0"}));
}

TEST_F(AvatarProgressionTest, APersonalShieldEndsCloaking)
{
    Avatar* avatar = MakeAvatar("trmdef");
    avatar->SetImplantSlotCount(1);
    avatar->SetImplant(0, kPersonalShield);
    avatar->SetImplantEnabled(0, true);
    // Sets the state directly, so only the activation below can end the cloaking.
    avatar->mStates.SetState(kStateCloaking, true);
    ASSERT_TRUE(avatar->IsCloaking());
    EXPECT_TRUE(avatar->SetImplantActive(0, true));
    EXPECT_FALSE(avatar->IsCloaking());
}

TEST_F(AvatarProgressionTest, GriefLocksEquipmentFromTheThirdLevel)
{
    // Each new grief point adds 60 seconds of lock, but only if the old level was already 3. From
    // 1000 to 1002 gives 100 + 2 x 60 = 220. Event 81 is raised by each change of points, even to
    // the same number, and 74 only when the lock changes.
    const struct {
        float lockBefore; // seconds of lock running before the change
        float from;
        float to;
        float lockAfter;
        std::vector<int> ids;
    } cases[] = {
        {0, 1500, 1600, 1800, {81, 74}},                           // 6000 seconds, capped
        {100, 1000, 1002, 220, {81, 74}}, {0, 900, 1500, 0, {81}}, // the old level was 2
        {1000, 1600, 800, 0, {81, 74}},                            // falling below the level ends the lock
        {1000, 1600, 1550, 1000, {81}}, // points falling within the level change nothing
        {0, 1600, -5, 0, {81}},         // no lock to end
        {1000, 2500, 2500, 1000, {81}},
    };
    for (const auto& c : cases) {
        Avatar* avatar = MakeAvatar("avatar", 30);
        // Writes the field directly, since SetGriefPoints could already add lock time and spoil
        // the starting state.
        avatar->mGriefPoints = c.from;
        if (c.lockBefore > 0)
            avatar->SetEquipmentLockTime(c.lockBefore);
        journal.Clear();
        avatar->SetGriefPoints(c.to);
        EXPECT_EQ(avatar->GetGriefPoints(), c.to < 0 ? 0.0f : c.to) << c.from << " to " << c.to;
        EXPECT_EQ(avatar->GetEquipmentLockRemaining(), c.lockAfter) << c.from << " to " << c.to;
        EXPECT_EQ(journal.Ids(), c.ids) << c.from << " to " << c.to;
        // Destroying and updating frees guid 30, which the next case uses again.
        manager->DestroyGameObject(avatar, true);
        manager->Update();
    }
    EXPECT_EQ(Avatar::GetGriefLevel(19.9f), 0);
    EXPECT_EQ(Avatar::GetGriefLevel(2000.0f), 4);

    // The lock runs down on the seconds clock and is set every time it is given.
    Avatar* avatar = MakeAvatar();
    avatar->SetEquipmentLockTime(90.0f);
    AdvanceSeconds(30);
    EXPECT_EQ(avatar->GetEquipmentLockRemaining(), 60.0f);
    AdvanceSeconds(100);
    EXPECT_EQ(avatar->GetEquipmentLockRemaining(), 0.0f);
    avatar->SetEquipmentLockTime(-4.0f);
    // The old value is the length last given, 90, and not what was left of it, which had already
    // run down to 0. The negative time clears the lock.
    EXPECT_EQ(Lines(), (Strings{"74 #20 old=0", "74 #20 old=90"}));
}

TEST_F(AvatarProgressionTest, GriefThresholdsAndTheLockLimitComeFromTheGameProperties)
{
    SetGameProperties({{"grief_level_1", "10"},
                       {"grief_level_2", "50"},
                       {"grief_level_3", "100"},
                       {"grief_lock_max_seconds", "600"}});
    Avatar* avatar = MakeAvatar();
    // At 150 the avatar is above the loaded third level of 100, so the lock applies; the built-in
    // levels would not lock here. The 20 new points would give 1200 seconds, which the limit cuts
    // to 600.
    avatar->mGriefPoints = 150.0f;
    avatar->SetGriefPoints(170.0f);
    EXPECT_EQ(avatar->GetEquipmentLockRemaining(), 600.0f);
}

TEST_F(AvatarProgressionTest, CommandAbilitiesByRank)
{
    // Each ability has its own range of ranks. Ability 0 starts at rank 2 and still holds at 6,
    // while ability 2 is there at 3 but not at 6. Indices outside the table, 4 and -1, are never
    // available.
    const struct {
        int32_t ability;
        uint32_t rank;
        bool available;
    } cases[] = {
        {2, 3, true},  {1, 3, false}, {0, 1, false}, {0, 2, true},  {0, 6, true},   {2, 6, false},
        {4, 5, false}, {1, 4, true},  {3, 4, true},  {3, 3, false}, {-1, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Avatar::IsCommandAbilityAvailable(c.ability, c.rank), c.available)
            << c.ability << "/" << c.rank;
    EXPECT_EQ(Avatar::GetAbility1Value(5), 1500.0f);
    EXPECT_EQ(Avatar::GetAbility2Value(3), 150.0f);
    // Ranks and abilities without an entry give 0 instead of reading outside the tables.
    EXPECT_EQ(Avatar::GetAbility3Value(6), 0.0f);
    EXPECT_EQ(Avatar::GetAbilityCooldown(2), 600000u);
    EXPECT_EQ(Avatar::GetAbilityCooldown(3), 5000u);
    EXPECT_EQ(Avatar::GetAbilityCooldown(4), 0u);
    EXPECT_EQ(Avatar::GetAbilityLongInterval(0), 1200000u);
    EXPECT_EQ(Avatar::GetAbilityLongInterval(-1), 0u);
}

TEST_F(AvatarProgressionTest, AbilityTimersCountDownOnTheMillisecondClock)
{
    Avatar* avatar = MakeAvatar();
    EXPECT_TRUE(avatar->IsAbilityTimerExpired(1));
    // A length of 0 is over at once, so the timer never counts as running.
    avatar->StartAbilityTimer(1, 0);
    EXPECT_TRUE(avatar->IsAbilityTimerExpired(1));
    avatar->StartAbilityTimer(1, 5000);
    EXPECT_EQ(avatar->GetAbilityTimeLeft(1), 5000u);
    EXPECT_FALSE(avatar->IsAbilityTimerExpired(1));
    AdvanceMilliseconds(4999);
    // The time left is exact to the millisecond: 5000 - 4999 = 1, and the timer expires when it
    // reaches 0.
    EXPECT_EQ(avatar->GetAbilityTimeLeft(1), 1u);
    AdvanceMilliseconds(1);
    EXPECT_TRUE(avatar->IsAbilityTimerExpired(1));
    EXPECT_EQ(avatar->GetAbilityTimeLeft(1), 0u);
    avatar->StartAbilityTimer(1, 100);
    avatar->ExpireAbilityTimer(1);
    EXPECT_EQ(avatar->GetAbilityTimeLeft(1), 0u);

    // There is no timer 4: the start is ignored and the timer reads as expired with nothing left.
    avatar->StartAbilityTimer(4, 5000);
    EXPECT_TRUE(avatar->IsAbilityTimerExpired(4));
    EXPECT_EQ(avatar->GetAbilityTimeLeft(4), 0u);

    // Across the wrap of the 32-bit clock.
    Timer::Instance()->SetMilliseconds(0xFFFFF000u);
    // The end is 0xFFFFF000 + 0x2000, which wraps to 0x1000. At 0x800 there are 0x800 left, and at
    // 0x1001 it has passed. A plain comparison of clock and end would call the timer expired at
    // its start.
    avatar->StartAbilityTimer(2, 0x2000);
    EXPECT_EQ(avatar->GetAbilityTimeLeft(2), 0x2000u);
    Timer::Instance()->SetMilliseconds(0x800);
    EXPECT_EQ(avatar->GetAbilityTimeLeft(2), 0x800u);
    Timer::Instance()->SetMilliseconds(0x1001);
    EXPECT_TRUE(avatar->IsAbilityTimerExpired(2));

    avatar->StartExtraTimer(100);
    EXPECT_TRUE(avatar->IsExtraTimerRunning());
    // The extra timer is over at exactly its length, here 100 ms after the start.
    Timer::Instance()->SetMilliseconds(0x1001 + 100);
    EXPECT_FALSE(avatar->IsExtraTimerRunning());
    avatar->StartExtraTimer(100);
    avatar->ExpireExtraTimer();
    EXPECT_EQ(avatar->GetExtraTimeLeft(), 0u);
}

TEST_F(AvatarProgressionTest, ItemTimersAndFirstTimeEvents)
{
    Avatar* avatar = MakeAvatar();
    avatar->SetItemTimer(N("medkit"), 100);
    avatar->SetItemTimer(N("grenade"), 50);
    // Names ignore case, so this finds the first entry with the same expiry and raises nothing;
    // the 200 after it does change the entry.
    avatar->SetItemTimer(N("MEDKIT"), 100);
    avatar->SetItemTimer(N("medkit"), 200);
    // The event's value is the index of the entry: 0 for medkit, 1 for grenade, and 0 again for
    // the changed medkit.
    EXPECT_EQ(Lines(), (Strings{"109 #20 value=0", "109 #20 value=1", "109 #20 value=0"}));
    EXPECT_EQ(avatar->GetItemTimer(N("medkit")), 200u);
    EXPECT_EQ(avatar->GetItemTimer(N("rifle")), 0u);
    EXPECT_EQ(avatar->GetItemTimerCount(), 2u);
    InternedName name;
    uint32_t expiry = 0;
    // Entries keep the order in which they were added, and an index equal to the count is refused.
    EXPECT_TRUE(avatar->GetItemTimerAt(1, name, expiry));
    EXPECT_EQ(name, N("grenade"));
    EXPECT_EQ(expiry, 50u);
    EXPECT_FALSE(avatar->GetItemTimerAt(2, name, expiry));

    journal.Clear();
    GameObject* beacon = manager->Create("beacon", 40);
    GameObject* thing = manager->Create("thing", 41);
    avatar->AddXpEvent(N("first_kill"), beacon);
    // An event is reported once only, and the name "null" means no event at all, so the three
    // calls leave one line.
    avatar->AddXpEvent(N("first_kill"), beacon);
    avatar->AddXpEvent(N("null"), beacon);
    avatar->MarkXpEventSeen(N("first_drive"));
    avatar->MarkXpEventSeen(N("null"));
    EXPECT_FALSE(avatar->IsXpEventNew(N("first_drive")));
    // Marking "null" as seen has no effect, so it still counts as new.
    EXPECT_TRUE(avatar->IsXpEventNew(N("null")));
    // Without a name of its own the notice falls back to the subject's definition: the beacon
    // supplies saw_beacon, the plain thing has none and stays silent. A name given outright is
    // used as it is.
    avatar->NotifyExperienceEvent(beacon, N("null"));
    avatar->NotifyExperienceEvent(thing, N("null"));
    avatar->NotifyExperienceEvent(thing, N("shown"));
    avatar->NotifyObjectNotice(thing);
    EXPECT_EQ(Lines(), (Strings{"77 #20 names=first_kill subject=#40", "78 #20 subject=#40 name=saw_beacon",
                                "78 #20 subject=#41 name=shown", "108 #20 subject=#41 name=null"}));
}

TEST_F(AvatarProgressionTest, ServerValuesRaiseTheirEventsOnChanges)
{
    Avatar* avatar = MakeAvatar();
    // Each setter is called with a new value and some with the same one again; the repeat must
    // leave no line in the journal.
    avatar->SetSquadId(4);
    avatar->SetSquadId(4);
    avatar->SetServerValue(9);
    avatar->SetOutfitId(12);
    avatar->SetOutfitName(u"Blue Lions");
    avatar->SetOutfitName(u"Blue Lions");
    avatar->SetOutfitPoints(10);
    // Adding 0 raises nothing, while adding 5 raises a second event 96 and leaves 15 points.
    avatar->AddOutfitPoints(0);
    avatar->AddOutfitPoints(5);
    avatar->SetOutfitTitle(2);
    avatar->SetOutfitDecal(17);
    // Any number other than 0 counts as on, so the event reports 1 and not 3.
    avatar->SetSquadSearchActive(3);
    avatar->SetSquadSearchActive(3);
    avatar->SetReleased(true);
    avatar->SetReleased(true);
    // Event 98 marks the release only; taking it back clears the flag without a line.
    avatar->SetReleased(false);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // The four bytes are reported as one number with the first byte lowest: 1 + 2 x 256 + 3 x
    // 65536 + 4 x 16777216 = 67305985. Unlike the other setters this one raises its event for the
    // same bytes too.
    avatar->SetServerBytes(bytes);
    avatar->SetServerBytes(bytes);
    EXPECT_EQ(Lines(),
              (Strings{"105 #20", "106 #20", "94 #20", "95 #20", "96 #20", "96 #20", "97 #20", "20 #20",
                       "101 #20 value=1", "98 #20", "102 #20 value=67305985", "102 #20 value=67305985"}));
    EXPECT_EQ(avatar->mOutfitPoints, 15);
    EXPECT_EQ(avatar->mOutfitName, u"Blue Lions");
    EXPECT_EQ(avatar->mAvatarFlags & Avatar::kAvatarReleased, 0u);
}

} // namespace
