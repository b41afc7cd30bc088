// The squad, member and waypoint records, the registry and platoons: their edge cases, and random operations
// after each of which every link must hold both ways.
#include "vlclient/social/Platoon.h"
#include "vlclient/social/Squad.h"
#include "vlclient/social/SquadMember.h"
#include "vlclient/social/SquadRegistry.h"
#include "vlclient/social/SquadWaypoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Members made here leave their squad as they are deleted; the squad owns whatever it holds at its end.
std::vector<SquadMember*> Fill(Squad& squad, int count)
{
    // In an empty squad the members land in slots 0, 1, 2 and so on with ids 100, 101, 102, so the
    // tests can use an index into this vector as the starting slot. The vector only borrows the
    // pointers.
    std::vector<SquadMember*> members;
    for (int i = 0; i < count; ++i) {
        members.push_back(new SquadMember);
        members.back()->SetId(100 + i);
        EXPECT_TRUE(squad.AddMember(members.back()));
    }
    return members;
}

// Gives one entry per slot, in slot order, with -1 for an empty slot. {0, -1, 1, 2} reads as slot
// 1 empty and the waypoint in slot 3 third in the order.
std::vector<int32_t> Orders(const Squad& squad)
{
    std::vector<int32_t> orders;
    for (int32_t slot = 0; slot < Squad::kMaxWaypoints; ++slot)
        orders.push_back(squad.GetWaypoint(slot) != nullptr ? squad.GetWaypoint(slot)->GetOrder() : -1);
    return orders;
}

TEST(SquadRecordsTest, AnEleventhMemberIsRefusedAndEndsInNoSquad)
{
    Squad full;
    // The returned pointers can be dropped because the squad deletes these ten at its end. They
    // take slots 0 to 9, which is every slot there is.
    Fill(full, 10);
    // A refused member is not taken over by the squad, so the test has to own it. It must be in no
    // squad when the test ends, or it would have two owners.
    auto stray = std::make_unique<SquadMember>();
    EXPECT_FALSE(full.AddMember(stray.get()));
    EXPECT_EQ(stray->GetSquad(), nullptr);

    // Taken out of another squad for the attempt: in neither afterwards.
    Squad other;
    other.AddMember(stray.get());
    // A wing other than 0 is set first so that the check for 0 below proves that leaving a squad
    // resets it.
    stray->SetWing(2);
    EXPECT_FALSE(full.AddMember(stray.get()));
    EXPECT_EQ(stray->GetSquad(), nullptr);
    EXPECT_EQ(stray->GetWing(), 0);
    EXPECT_EQ(other.GetMemberCount(), 0);
    EXPECT_EQ(other.GetMember(0), nullptr);
    EXPECT_EQ(full.GetMemberCount(), 10);
}

TEST(SquadRecordsTest, MovingTheLeaderSwapsWithTheSlotAndLeadershipFollows)
{
    Squad squad;
    std::vector<SquadMember*> members = Fill(squad, 5);
    // Slot 4 is occupied, so the two members trade places: members[0] goes to 4 and members[4] to
    // 0. The leader is whoever stands in slot 0, so no separate leader field needs updating by the
    // caller.
    members[0]->SetSlot(4);
    EXPECT_EQ(squad.GetLeader(), members[4]);
    EXPECT_EQ(squad.GetMember(4), members[0]);
    EXPECT_TRUE(members[4]->IsLeader());
    EXPECT_FALSE(members[0]->IsLeader());
    EXPECT_EQ(members[4]->GetSlot(), 0);
    // Into an empty slot, and out of range.
    EXPECT_TRUE(squad.MoveMember(members[1], 9));
    // A move into a free slot leaves a gap behind; the members after it do not close up.
    EXPECT_EQ(squad.GetMember(1), nullptr);
    EXPECT_FALSE(squad.MoveMember(members[1], 10));
    EXPECT_FALSE(squad.MoveMember(members[1], -1));
    EXPECT_EQ(members[1]->GetSlot(), 9);
    // Wings 0..2 only while in a squad; stored unchecked without one.
    members[2]->SetWing(3);
    // The refused value leaves the wing as it was, here still 0, rather than clamping 3 to 2.
    EXPECT_EQ(members[2]->GetWing(), 0);
    members[2]->SetWing(2);
    EXPECT_EQ(squad.CountMembersInWing(2), 1);
    SquadMember loose;
    loose.SetWing(7);
    EXPECT_EQ(loose.GetWing(), 7);
    EXPECT_FALSE(loose.IsLeader());
    EXPECT_EQ(loose.GetSquadId(), 0);
}

TEST(SquadRecordsTest, NamesMatchInAnyAsciiCaseOnly)
{
    const struct {
        const char16_t* stored;
        const char16_t* asked;
        bool matches;
    } cases[] = {
        {u"Rex", u"REX", true},
        {u"Rex", u"rex", true},
        {u"Rex", u"Rexx", false},
        {u"\u00c9lan", u"\u00e9lan", false}, // non-ASCII letters keep their case
        {u"\u00c9lan", u"\u00c9LAN", true},
        {u"", u"", true},
    };
    for (const auto& c : cases) {
        SquadMember member;
        member.SetName(c.stored);
        // On failure the message shows the first UTF-16 unit of the asked name as a number, for
        // example 82 for "REX" and 114 for "rex", because a char16_t string does not print as text
        // in a plain stream.
        EXPECT_EQ(member.NameMatches(c.asked), c.matches) << static_cast<int>(c.asked[0]);
    }
    Squad squad;
    // The temporary vector is gone after this statement, but the member stays in the squad's slot
    // 1.
    Fill(squad, 2)[1]->SetName(u"Bea");
    squad.GetLeader()->SetName(u"Al");
    EXPECT_EQ(squad.FindMemberByName(u"bea"), squad.GetMember(1));
    EXPECT_TRUE(squad.IsLeaderNamed(u"Al"));
    EXPECT_FALSE(squad.IsLeaderNamed(u"AL")); // exactly
}

TEST(SquadRecordsTest, WaypointOrdersCloseUpOnRemoval)
{
    Squad squad;
    // One more than the four slots, so the last is refused at first and can later fill the gap
    // left by a removal.
    SquadWaypoint* waypoints[5];
    for (SquadWaypoint*& waypoint : waypoints)
        waypoint = new SquadWaypoint;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(squad.AddWaypoint(waypoints[i]));
    EXPECT_FALSE(squad.AddWaypoint(waypoints[4]));
    EXPECT_EQ(Orders(squad), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(squad.RemoveWaypoint(waypoints[1]));
    // Removing order 1 lowers the later orders 2 and 3 to 1 and 2, while the waypoints themselves
    // keep their slots.
    EXPECT_EQ(Orders(squad), (std::vector<int32_t>{0, -1, 1, 2}));
    EXPECT_EQ(waypoints[1]->GetOwner(), nullptr);
    EXPECT_TRUE(squad.AddWaypoint(waypoints[4]));
    // The new waypoint takes the free slot 1 but goes to the end of the order, at 3. Slot and
    // order are therefore independent of each other.
    EXPECT_EQ(Orders(squad), (std::vector<int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(squad.FindWaypointByOrder(3), waypoints[4]);

    // Setting a record at an occupied slot fails after it has left its previous owner.
    Squad other;
    EXPECT_TRUE(other.SetWaypointAt(waypoints[1], 2));
    EXPECT_FALSE(squad.SetWaypointAt(waypoints[1], 0));
    EXPECT_EQ(waypoints[1]->GetOwner(), nullptr);
    EXPECT_EQ(other.CountWaypoints(), 0);
    EXPECT_FALSE(squad.SetWaypointAt(waypoints[1], 4));
    // After the failed attempts this record has no owner, so the test deletes it. The other four
    // are still in the squad and go with it.
    delete waypoints[1];
}

TEST(SquadRecordsTest, VoiceHostNeedsAMemberInTheSlot)
{
    Squad squad;
    Fill(squad, 3);
    EXPECT_EQ(squad.GetVoiceHost(), nullptr);
    EXPECT_EQ(squad.GetVoicePort(), 37000);
    EXPECT_FALSE(squad.ClearVoiceHost());
    EXPECT_TRUE(squad.SetVoiceHost(2));
    // Slot 5 is a valid slot with nobody in it, 10 is one past the last and -1 lies below the
    // first. The check after the loop shows that these refusals leave the host at slot 2.
    for (int32_t slot : {5, 10, -1})
        EXPECT_FALSE(squad.SetVoiceHost(slot)) << slot;
    EXPECT_EQ(squad.GetVoiceHost(), squad.GetMember(2));
    EXPECT_TRUE(squad.ClearVoiceHost());
    EXPECT_EQ(squad.GetVoiceHostSlot(), Squad::kNoVoiceHost);
}

TEST(SquadRecordsTest, ArmorFromPoints)
{
    // Armor is a percentage: 30 of 60 gives 50. A maximum of zero or less gives 0, which avoids
    // both a division by zero and a negative result such as 30 / -5 * 100 = -600.
    const struct {
        float current, maximum, armor;
    } cases[] = {{30, 0, 0}, {30, 60, 50}, {30, -5, 0}, {60, 60, 100}};
    for (const auto& c : cases) {
        SquadMember member;
        member.SetArmorFraction(c.current, c.maximum);
        EXPECT_FLOAT_EQ(member.GetArmor(), c.armor) << c.current << "/" << c.maximum;
    }
}

TEST(SquadRegistryTest, RegistrationRules)
{
    SquadRegistry first;
    SquadRegistry second;
    // Creating a second registry does not replace the instance; it stays with the first.
    EXPECT_EQ(SquadRegistry::Instance(), &first);
    auto* a = new Squad;
    auto* b = new Squad;
    EXPECT_TRUE(first.RegisterSquad(a, 7));
    EXPECT_TRUE(first.RegisterSquad(a, 8)); // already here: its id stays
    EXPECT_EQ(a->GetId(), 7);
    EXPECT_FALSE(first.RegisterSquad(nullptr, 1));

    // A used id: the squad moved out of the other registry for the attempt is in none.
    EXPECT_TRUE(second.RegisterSquad(b, 3));
    EXPECT_FALSE(first.RegisterSquad(b, 7));
    EXPECT_EQ(b->GetRegistry(), nullptr);
    EXPECT_EQ(b->GetId(), 0);
    EXPECT_EQ(second.FindSquad(3), nullptr);

    // Unregistering from another registry changes nothing.
    EXPECT_FALSE(second.UnregisterSquad(a));
    EXPECT_EQ(first.FindSquad(7), a);
    // Moving to another registry takes the squad out of the old one and enters it under the new
    // id, so neither 7 nor the old map finds it any more.
    a->SetRegistry(&second, 9);
    EXPECT_EQ(first.FindSquad(7), nullptr);
    EXPECT_EQ(second.FindSquad(9), a);
    // The failed registration left b in no registry, so nothing else would delete it.
    delete b;
    // a goes with the second registry.
}

TEST(SquadRegistryTest, EachMapHoldsAtMost2500)
{
    SquadRegistry registry;
    for (int32_t id = 0; id < 2500; ++id)
        ASSERT_TRUE(registry.RegisterSquad(new Squad, id));
    // The ids 0 to 2499 have filled the map, so this squad is refused although its id is free, and
    // it remains the test's to delete.
    auto extra = std::make_unique<Squad>();
    EXPECT_FALSE(registry.RegisterSquad(extra.get(), 2500));
    EXPECT_EQ(extra->GetRegistry(), nullptr);
    EXPECT_TRUE(registry.RegisterSquad(registry.FindSquad(0), 4000)); // already entered
    auto* platoon = new Platoon;
    EXPECT_TRUE(registry.RegisterPlatoon(platoon, 0)); // the platoon map is its own
    EXPECT_EQ(registry.FindPlatoon(0), platoon);
}

TEST(SquadRegistryTest, APlatoonTakesThreeSquads)
{
    // The squads are declared outside the block so that they outlive the platoon, which links to
    // them without owning them.
    Squad squads[4];
    {
        Platoon platoon;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(platoon.AddSquad(&squads[i]));
        EXPECT_FALSE(platoon.AddSquad(&squads[3]));
        EXPECT_EQ(squads[3].GetPlatoon(), nullptr);
        EXPECT_TRUE(squads[0].IsPlatoonLeader());
        // As with members, an occupied slot means a swap: squads[2] goes to 0 and leads, squads[0]
        // goes to 2.
        squads[2].SetPlatoonSlot(0);
        EXPECT_EQ(platoon.GetLeaderSquad(), &squads[2]);
        EXPECT_EQ(squads[0].GetPlatoonSlot(), 2);
        EXPECT_FALSE(platoon.MoveSquad(&squads[0], 3));
        EXPECT_TRUE(platoon.RemoveSquad(&squads[1]));
        EXPECT_FALSE(platoon.RemoveSquad(&squads[1]));
        EXPECT_EQ(platoon.GetSquadCount(), 2);
    }
    // The platoon's end releases its squads.
    for (const Squad& squad : squads)
        EXPECT_EQ(squad.GetPlatoon(), nullptr);
}

// Random operations on two registries, two platoons, three squads, a dozen members and six waypoints; after
// each, every link holds both ways.
class RecordLinks {
public:
    RecordLinks()
    {
        for (auto& squad : squads) {
            squad = new Squad;
            // The loop variable is a reference into the array, so the pointer difference is the
            // index and the squads get ids 0, 1 and 2. Members and waypoints start in no squad.
            registries[0].RegisterSquad(squad, static_cast<int32_t>(&squad - squads));
        }
        for (auto& member : members)
            member = new SquadMember;
        for (auto& waypoint : waypoints)
            waypoint = new SquadWaypoint;
    }
    ~RecordLinks()
    {
        // Records still in a squad go with it.
        for (SquadMember* member : members) {
            if (member->GetSquad() == nullptr)
                delete member;
        }
        for (SquadWaypoint* waypoint : waypoints) {
            if (waypoint->GetOwner() == nullptr)
                delete waypoint;
        }
        // Squads must come last: deleting one also deletes its members and waypoints, which the
        // loops above still read. Squads in a registry are left to the registry's own destructor.
        for (Squad* squad : squads) {
            if (squad->GetRegistry() == nullptr)
                delete squad;
        }
    }

    void Step(std::mt19937& random)
    {
        // Gives 0 to count - 1. All draws come from the one seeded generator.
        auto pick = [&random](int count) { return static_cast<int>(random() % count); };
        Squad* squad = squads[pick(3)];
        SquadMember* member = members[pick(12)];
        SquadWaypoint* waypoint = waypoints[pick(6)];
        // Runs from -1 to 10, so it covers every member slot and one value beyond each end.
        const int slot = pick(12) - 1;
        // Return values are ignored on purpose, since many of these calls are refused. What
        // matters is that a refusal, too, leaves the links consistent.
        switch (pick(14)) {
        case 0:
            squad->AddMember(member);
            break;
        case 1:
            squad->RemoveMember(member);
            break;
        case 2:
            squad->MoveMember(member, slot);
            break;
        case 3:
            member->SetSquad(pick(2) ? squad : nullptr);
            break;
        case 4:
            member->SetSlot(slot);
            break;
        case 5:
            squad->AddWaypoint(waypoint);
            break;
        case 6:
            // The remainder keeps the sign, so -1 stays -1 and the range is -1 to 4: the four
            // waypoint slots and one value beyond each end.
            squad->SetWaypointAt(waypoint, slot % 5);
            break;
        case 7:
            squad->RemoveWaypoint(waypoint);
            break;
        case 8:
            waypoint->SetSlot(slot % 5);
            break;
        case 9:
            waypoint->SetOwner(pick(2) ? squad : nullptr);
            break;
        case 10:
            // Only four ids for three squads, so clashes are frequent and a squad often ends in no
            // registry.
            squad->SetRegistry(&registries[pick(2)], pick(4));
            break;
        case 11:
            registries[pick(2)].UnregisterSquad(squad);
            break;
        case 12:
            squad->SetPlatoon(pick(3) ? &platoons[pick(2)] : nullptr);
            break;
        case 13:
            // Gives -1 to 3, where only 0 to 2 are platoon slots.
            squad->SetPlatoonSlot(slot % 4);
            break;
        }
    }

    // Walks each link from both ends, because one direction alone would miss a member that still
    // points to a squad which has given its slot away. A failed ASSERT only leaves this method, so
    // the caller has to ask for the failure itself.
    void Check() const
    {
        for (const Squad* squad : squads) {
            int count = 0;
            std::vector<int32_t> orders;
            for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
                if (const SquadMember* member = squad->GetMember(slot)) {
                    ++count;
                    ASSERT_EQ(member->GetSquad(), squad);
                    ASSERT_EQ(member->GetSlot(), slot);
                }
            }
            ASSERT_EQ(count, squad->GetMemberCount());
            for (int32_t slot = 0; slot < Squad::kMaxWaypoints; ++slot) {
                if (const SquadWaypoint* waypoint = squad->GetWaypoint(slot)) {
                    ASSERT_EQ(waypoint->GetOwner(), squad);
                    ASSERT_EQ(waypoint->GetSlot(), slot);
                    orders.push_back(waypoint->GetOrder());
                }
            }
            // The orders were collected by slot, for example {0, 3, 1, 2}. Once sorted, each must
            // equal its index, so a gap or a duplicate such as {0, 1, 1} fails.
            std::sort(orders.begin(), orders.end());
            for (size_t i = 0; i < orders.size(); ++i)
                ASSERT_EQ(orders[i], static_cast<int32_t>(i)) << "orders stay 0..n-1";
            if (squad->GetRegistry() != nullptr) {
                ASSERT_EQ(squad->GetRegistry()->FindSquad(squad->GetId()), squad);
            }
            if (squad->GetPlatoon() != nullptr) {
                ASSERT_EQ(squad->GetPlatoon()->GetSquad(squad->GetPlatoonSlot()), squad);
            }
        }
        for (const SquadMember* member : members) {
            if (member->GetSquad() != nullptr) {
                ASSERT_EQ(member->GetSquad()->GetMember(member->GetSlot()), member);
            }
        }
        for (const SquadWaypoint* waypoint : waypoints) {
            if (waypoint->GetOwner() != nullptr) {
                ASSERT_EQ(waypoint->GetOwner()->GetWaypoint(waypoint->GetSlot()), waypoint);
            }
        }
        for (const SquadRegistry& registry : registries) {
            for (const auto& [id, squad] : registry.GetSquads()) {
                ASSERT_EQ(squad->GetRegistry(), &registry);
                ASSERT_EQ(squad->GetId(), id);
            }
        }
        for (const Platoon& platoon : platoons) {
            int count = 0;
            for (int32_t slot = 0; slot < Platoon::kMaxSquads; ++slot) {
                if (const Squad* squad = platoon.GetSquad(slot)) {
                    ++count;
                    ASSERT_EQ(squad->GetPlatoon(), &platoon);
                    ASSERT_EQ(squad->GetPlatoonSlot(), slot);
                }
            }
            ASSERT_EQ(count, platoon.GetSquadCount());
        }
    }

private:
    // Destroyed last: the registries delete the squads still entered, the platoons release theirs first.
    SquadRegistry registries[2];
    // Raw pointers, because the owner changes as the steps run: a registry or nobody for a squad,
    // a squad or nobody for the members and waypoints.
    Squad* squads[3];
    Platoon platoons[2];
    SquadMember* members[12];
    SquadWaypoint* waypoints[6];
};

TEST(SquadRecordsTest, RandomOperationsKeepEveryLinkBothWays)
{
    // Each seed starts from fresh records, and the fixed seeds let a reported seed and step be run
    // again.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        RecordLinks records;
        for (int step = 0; step < 400; ++step) {
            records.Step(random);
            records.Check();
            // Stops at the first broken step; later steps would run on damaged links and hide
            // which operation caused it.
            if (testing::Test::HasFatalFailure())
                FAIL() << "seed " << seed << " step " << step;
        }
    }
}

} // namespace
