// A vehicle's damage effects over the recording engine with a seeded random sequence: the groups a package
// gives, the flicker, the time-out of lit members, holding and releasing, hiding and showing, and a stop.
#include "../objects/support/FakeClientObjectHost.h"

#include "platform/sys/Rand.h"
#include "vlclient/vehicles/DamageEffectSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using Effect = testkit::FakeEngine3d::Effect;

namespace {

// Each test builds its own set over the fake engine's one package and compares the engine calls
// that the set writes to the host's journal. Groups are addressed by the codes 1, 2, 4 and 8,
// which stand for damage1 to damage4, and members by a slot from 0.
class DamageEffects : public ::testing::Test {
protected:
    DamageEffects()
    {
        // The flicker draws from this generator, so a fixed seed gives each test the same sequence
        // on each run.
        platform::SRand(1234);
        // Group 1 with a one-time third member, group 2 with one member, group 3 with none, group 4.
        host.engine.packageEffects["pkg:tank"] = {{"damage1a"}, {"damage1b"}, {"damage1c", false},
                                                  {"damage1d"}, {"damage2b"}, {"damage4a"},
                                                  {"damage4b"}};
    }
    EngineHandle* Package() { return host.engine.Handle("pkg:tank"); }
    // Returns the lines gathered so far and leaves the journal empty, so each check sees only what
    // was written since the previous call.
    std::vector<std::string> Take() { return std::exchange(host.journal, {}); }

    testkit::FakeClientObjectHost host;
};

TEST_F(DamageEffects, GroupsAreBuiltFromTheLoopingMembersOfThePackage)
{
    DamageEffectSet set(Package());
    EXPECT_TRUE(set.IsBuilt());
    struct Case {
        uint32_t code;
        bool available;
        std::vector<int32_t> indices;
    };
    // An index is the effect's place in the package list, and -1 marks a slot that cannot be lit.
    // The letter chooses the slot: damage2b is fifth in the package, so code 2 has index 4 in slot
    // 1. The one-time damage1c leaves -1 in slot 2. Code 8 has a single slot, so damage4b is not
    // picked up.
    const Case cases[] = {
        {1, true, {0, 1, -1, 3}},
        {2, true, {-1, 4, -1, -1}},
        {4, false, {-1, -1, -1, -1}},
        {8, true, {5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.IsGroupAvailable(c.code), c.available) << c.code;
        const DamageEffectGroup* group = set.GetGroup(c.code);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetMemberCount(), static_cast<int32_t>(c.indices.size())) << c.code;
        for (int32_t k = 0; k < group->GetMemberCount(); ++k)
            EXPECT_EQ(group->GetMemberIndex(k), c.indices[static_cast<size_t>(k)])
                << c.code << " member " << k;
    }
    // A code must be exactly one group's bit: 3 is not groups 1 and 2 together, and 16 lies past
    // the last group.
    for (uint32_t code : {0u, 3u, 16u})
        EXPECT_EQ(set.GetGroup(code), nullptr);
}

TEST_F(DamageEffects, FlickerLightsRandomUsableMembersAtJitteredIntervalsAndNeverTheOneTimeMember)
{
    DamageEffectSet set(Package());
    // The interval is 0.5 s with a jitter of 0.2 s either way, which gives the bounds 0.3 and 0.7
    // checked below.
    set.StartFlicker(1, 0.5f, 0.2f);
    const DamageEffectGroup& group = *set.GetGroup(1);
    int lit = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        set.Update(0.02f, true);
        // Checked after every frame, so this value has to be the drawn interval itself and not a
        // countdown towards zero.
        EXPECT_GE(group.GetNextFlickerTime(), 0.3f);
        EXPECT_LE(group.GetNextFlickerTime(), 0.7f);
        for (const std::string& line : Take()) {
            EXPECT_EQ(line.find("damage1c"), std::string::npos) << line;
            // rfind from position 0 is a prefix test, so only fade-ins are counted and the
            // fade-outs of expired members are not.
            lit += line.rfind("engine FadeIn", 0) == 0;
        }
    }
    // 20 s of flicker every 0.3 to 0.7 s, three usable members in four draws, lit ones going out after 1 s.
    EXPECT_GT(lit, 10);
    // At the shortest interval 20 / 0.3 gives 66 draws, so even if each one lit a member the count
    // stays below 67.
    EXPECT_LT(lit, 67);

    set.StopFlicker(1);
    EXPECT_FALSE(group.IsFlickering());
    // These 2 s outlast the 1 s on time, so whatever the flicker had lit must have gone out by the
    // end.
    for (int frame = 0; frame < 100; ++frame)
        set.Update(0.02f, true);
    for (const std::string& line : Take())
        EXPECT_EQ(line.rfind("engine FadeOut", 0), 0u) << line;
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(group.IsMemberOn(k));
}

TEST_F(DamageEffects, ALitMemberGoesOutAfterItsOnTime)
{
    DamageEffectSet set(Package());
    EXPECT_TRUE(set.LightMember(1, 3, 2.0f));
    EXPECT_FALSE(set.LightMember(1, 3, 2.0f)); // already on: only its clock restarts
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeIn pkg:tank damage1d 0"}));
    set.Update(1.5f, true);
    EXPECT_TRUE(set.GetGroup(1)->IsMemberOn(3));
    // 1.5 + 0.5 reaches the on time of 2 s exactly, and the member goes out at that moment, not
    // one frame later. Both steps are exact in binary, so no rounding blurs the limit.
    set.Update(0.5f, true);
    EXPECT_FALSE(set.GetGroup(1)->IsMemberOn(3));
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:tank damage1d 0"}));
    // Unusable members, unknown codes and a group without members light nothing.
    EXPECT_FALSE(set.LightMember(1, 2, 2.0f));
    EXPECT_FALSE(set.LightMember(4, 0, 2.0f));
    EXPECT_FALSE(set.LightMember(3, 0, 2.0f));
    // Slot 4 is one past the last of the four slots, so the index has to be range-checked.
    EXPECT_FALSE(set.LightMember(1, 4, 2.0f));
    EXPECT_TRUE(Take().empty());
}

TEST_F(DamageEffects, AHeldMemberStaysOnUntilReleasedEvenWhenAFlashLitItFirst)
{
    DamageEffectSet set(Package());
    // Group 4 has the single member damage4a.
    EXPECT_FALSE(set.HoldMember(8, 1));
    EXPECT_TRUE(Take().empty());

    set.LightMember(8, 0, 0.5f);
    // The member is already lit by the flash, so the hold adds no second fade-in; it only takes
    // the member out of the time-out.
    set.HoldMember(8, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeIn pkg:tank damage4a 0"}));
    // 5 s of updates, ten times the flash's 0.5 s, would have put out a member that was merely
    // lit.
    for (int frame = 0; frame < 50; ++frame)
        set.Update(0.1f, true);
    EXPECT_TRUE(set.GetGroup(8)->IsMemberOn(0));
    EXPECT_TRUE(set.GetGroup(8)->IsMemberHeld(0));
    EXPECT_TRUE(Take().empty());

    EXPECT_TRUE(set.ReleaseMember(8, 0));
    // A second release finds nothing held: it returns false and must not send another fade-out.
    EXPECT_FALSE(set.ReleaseMember(8, 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:tank damage4a 0"}));
    EXPECT_FALSE(set.GetGroup(8)->IsMemberHeld(0));
}

TEST_F(DamageEffects, HidingAndShowingTheVehicleRestoresExactlyTheLitMembers)
{
    DamageEffectSet set(Package());
    set.LightMember(1, 0, 10.0f);
    set.LightMember(1, 3, 10.0f);
    set.HoldMember(8, 0);
    // Drops the fade-ins of the setup, so the next check sees only those caused by hiding.
    Take();

    set.Update(0.1f, false);
    // The second hidden frame must write nothing: the fade-outs belong to the change from shown to
    // hidden, not to each hidden frame.
    set.Update(0.1f, false);
    EXPECT_TRUE(set.IsHidden());
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:tank damage1a 0",
                                                "engine FadeOut pkg:tank damage1d 0",
                                                "engine FadeOut pkg:tank damage4a 0"}));
    set.Update(0.1f, true);
    EXPECT_FALSE(set.IsHidden());
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeIn pkg:tank damage1a 0",
                                                "engine FadeIn pkg:tank damage1d 0",
                                                "engine FadeIn pkg:tank damage4a 0"}));
    // The 10 s on time is far from over after 0.3 s, so the members count as lit again and not
    // just as faded in.
    for (int32_t k : {0, 3})
        EXPECT_TRUE(set.GetGroup(1)->IsMemberOn(k));
}

TEST_F(DamageEffects, StopAllEndsEveryFlickerAndTurnsEveryLitMemberOff)
{
    DamageEffectSet set(Package());
    // No update follows before the stop, so the flickers never get to light a member and the
    // journal stays predictable.
    set.StartFlicker(1, 0.1f, 0.0f);
    set.StartFlicker(2, 0.1f, 0.0f);
    set.LightMember(1, 1, 10.0f);
    set.LightMember(2, 1, 10.0f);
    set.HoldMember(8, 0);
    Take();
    set.StopAll();
    const std::vector<std::string> lines = Take();
    // The order is by group and then by member, and the held damage4a goes out as well: a hold
    // does not survive StopAll.
    EXPECT_EQ(lines, (std::vector<std::string>{"engine FadeOut pkg:tank damage1b 0",
                                               "engine FadeOut pkg:tank damage2b 0",
                                               "engine FadeOut pkg:tank damage4a 0"}));
    for (uint32_t code : {1u, 2u, 8u}) {
        EXPECT_FALSE(set.GetGroup(code)->IsFlickering());
        for (int32_t k = 0; k < set.GetGroup(code)->GetMemberCount(); ++k)
            EXPECT_FALSE(set.GetGroup(code)->IsMemberOn(k));
    }
}

TEST_F(DamageEffects, WithoutAPackageThereAreNoGroupsAndNothingHappens)
{
    DamageEffectSet set(nullptr);
    EXPECT_FALSE(set.IsBuilt());
    for (uint32_t code : {1u, 2u, 4u, 8u}) {
        // Without a package even the known codes have no group, so callers must be ready for null
        // here, whereas code 4 of the full package gives a group with no usable member.
        EXPECT_EQ(set.GetGroup(code), nullptr);
        set.StartFlicker(code, 0.1f, 0.0f);
        EXPECT_FALSE(set.HoldMember(code, 0));
        EXPECT_FALSE(set.LightMember(code, 0, 1.0f));
        EXPECT_FALSE(set.ReleaseMember(code, 0));
    }
    set.Update(1.0f, true);
    // An invisible update would normally hide the set, but with no groups there is nothing to hide
    // and IsHidden stays false.
    set.Update(1.0f, false);
    set.StopAll();
    EXPECT_FALSE(set.IsHidden());
    EXPECT_TRUE(host.journal.empty());
}

} // namespace
