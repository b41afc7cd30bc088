// The effect hardpoints over the recording engine: which kinds a package makes available, the kind and
// member switches and their fades, the one-shot effects, placement, and a set without a package.
#include "../objects/support/FakeClientObjectHost.h"

#include "vlclient/vehicles/EffectHardpointSet.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Effect = testkit::FakeEngine3d::Effect;

namespace {

// Each test describes a package as a list of effects, builds a set over its handle and compares
// the text lines that the recording engine writes to the shared journal. Taking the journal right
// before the call under test keeps earlier lines out of the comparison. Lines are compared as
// whole strings in order, so the effect, the fade time and the sequence are all checked.
class EffectHardpoints : public ::testing::Test {
protected:
    // Both lines use one fixed key, so a second call within a test replaces the effects of the
    // same package instead of adding another. In an effect's braces the second value tells whether
    // it loops; the cases that leave it out rely on its default.
    EngineHandle* Package(std::vector<Effect> effects)
    {
        host.engine.packageEffects["pkg:tank"] = std::move(effects);
        return host.engine.Handle("pkg:tank");
    }
    // The journal so far, emptied.
    std::vector<std::string> Take() { return std::exchange(host.journal, {}); }

    // GoogleTest builds a new fixture for each test, so no journal line or package carries over
    // from one test to the next.
    testkit::FakeClientObjectHost host;
};

TEST_F(EffectHardpoints, AKindIsAvailableWhenSomeMemberIsFoundAndEveryFoundMemberLoops)
{
    struct Case {
        std::vector<Effect> effects;
        uint32_t kind;
        bool available;
        std::vector<std::string> startFades;
    };
    // One found member that does not loop spoils its kind: smoke1 alone would do, but smoke2 with
    // false makes smoke unavailable. Members that are merely missing do no harm, as headlight3
    // alone shows. A name past the fourth member, such as headlight5, counts for nothing.
    const Case cases[] = {
        {{{"smoke1"}, {"smoke2", false}}, EffectHardpointSet::kSmoke, false, {}},
        {{{"headlight3"}}, EffectHardpointSet::kHeadlights, true, {"engine FadeIn pkg:tank headlight3 0.5"}},
        {{{"tail1"}, {"tail4"}},
         EffectHardpointSet::kTailLights,
         true,
         {"engine FadeIn pkg:tank tail1 0.5", "engine FadeIn pkg:tank tail4 0.5"}},
        {{{"thrust2c"}}, EffectHardpointSet::kThrust2, true, {"engine FadeIn pkg:tank thrust2c 0.5"}},
        // The second spray set lives in the other flag word.
        {{{"spray_snow_r2"}},
         EffectHardpointSet::kSnowSprayRear,
         true,
         {"engine FadeIn pkg:tank spray_snow_r2 0.5"}},
        {{{"spray_snow_r2"}}, EffectHardpointSet::kSnowSpray, false, {}},
        // The cloak is not tested for looping.
        {{{"cloak", false}}, EffectHardpointSet::kCloak, true, {"engine FadeIn pkg:tank cloak 0.5"}},
        {{{"headlight5"}}, EffectHardpointSet::kHeadlights, false, {}},
    };
    for (const Case& c : cases) {
        EffectHardpointSet set(Package(c.effects));
        Take();
        // The first effect's name labels a failure, so a case needs at least one effect in its
        // list.
        EXPECT_EQ(set.IsEffectAvailable(c.kind), c.available) << c.effects[0].name;
        set.StartEffect(c.kind, 0.5f);
        EXPECT_EQ(Take(), c.startFades) << c.effects[0].name;
        // Starting an unavailable kind must leave it inactive, which is why the expected value is
        // the availability itself.
        EXPECT_EQ(set.IsEffectActive(c.kind), c.available);
    }
}

TEST_F(EffectHardpoints, StartingAnActiveKindAgainDoesNotFadeItInAgainAndStoppingAnInactiveOneDoesNothing)
{
    EffectHardpointSet set(Package({{"exhaust1"}, {"exhaust2"}}));
    EXPECT_FALSE(set.StopEffect(EffectHardpointSet::kExhaust, 0.2f));
    set.StartEffect(EffectHardpointSet::kExhaust, 0.2f);
    // Drops the two fade-ins of the first start, so that an empty journal below proves the second
    // start wrote nothing.
    Take();
    set.StartEffect(EffectHardpointSet::kExhaust, 0.2f);
    EXPECT_TRUE(Take().empty());

    // True means that the kind was active until this call. The fade-outs carry the 0.3 given here,
    // not the 0.2 of the start.
    EXPECT_TRUE(set.StopEffect(EffectHardpointSet::kExhaust, 0.3f));
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:tank exhaust1 0.3",
                                                "engine FadeOut pkg:tank exhaust2 0.3"}));
    EXPECT_FALSE(set.IsEffectActive(EffectHardpointSet::kExhaust));
    EXPECT_FALSE(set.StopEffect(EffectHardpointSet::kExhaust, 0.3f));
    // An unavailable kind and an unknown code answer false as well.
    EXPECT_FALSE(set.StopEffect(EffectHardpointSet::kGlow, 0.3f));
    // 0x3 has two bits set, while the kinds are walked as single bits in the last test, so it
    // matches no one kind.
    EXPECT_FALSE(set.StopEffect(0x3, 0.3f));
    EXPECT_TRUE(Take().empty());
}

TEST_F(EffectHardpoints, MemberIndicesAnswerOnlyMembersZeroToThreeAndTheCloakAnswersOneIndexForEach)
{
    // The index is the effect's position in this list, and the member is the number in its name
    // less one. So wake1 is member 0 at index 1, wake3 is member 2 at index 2, and wake2 is absent
    // and answers -1. The cloak sits at index 0 and gives that for members 0 to 3, but not for -1
    // or 4.
    EffectHardpointSet set(Package({{"cloak"}, {"wake1"}, {"wake3"}, {"afterburn4"}}));
    struct Case {
        uint32_t kind;
        int32_t member;
        int32_t index;
    };
    const Case cases[] = {
        {EffectHardpointSet::kWake, 0, 1},       {EffectHardpointSet::kWake, 1, -1},
        {EffectHardpointSet::kWake, 2, 2},       {EffectHardpointSet::kAfterburner, 3, 3},
        {EffectHardpointSet::kCloak, 0, 0},      {EffectHardpointSet::kCloak, 3, 0},
        {EffectHardpointSet::kCloak, 4, -1},     {EffectHardpointSet::kCloak, -1, -1},
        {EffectHardpointSet::kWake, 4, -1},      {EffectHardpointSet::kWake, -1, -1},
        {EffectHardpointSet::kExplosion, 0, -1}, {0x3, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set.GetMemberIndex(c.kind, c.member), c.index) << c.kind << " member " << c.member;
}

TEST_F(EffectHardpoints, OneShotKindsTriggerTheirEffectWhenThePackageHasItAndNeverBecomeActive)
{
    // The explosion does not loop and still works: the looping test that rules out smoke does not
    // apply to it.
    EffectHardpointSet set(Package({{"explosion", false}}));
    Take();
    // With no active state to hold it back, the second start triggers again, unlike a second start
    // of the exhaust. The splash-down is not in the package and writes nothing.
    set.StartEffect(EffectHardpointSet::kExplosion, 0.2f);
    set.StartEffect(EffectHardpointSet::kExplosion, 0.2f);
    set.StartEffect(EffectHardpointSet::kSplashDown, 0.2f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine TriggerEffect pkg:tank explosion",
                                                "engine TriggerEffect pkg:tank explosion"}));
    EXPECT_FALSE(set.IsEffectActive(EffectHardpointSet::kExplosion));
    EXPECT_FALSE(set.StopEffect(EffectHardpointSet::kExplosion, 0.2f));
}

TEST_F(EffectHardpoints, StopAllEffectsStopsTheActiveKindsCloakFirstWithAFifthOfASecond)
{
    // The smoke is available but never started, so its absence from the expected fades shows that
    // only active kinds are stopped.
    EffectHardpointSet set(Package({{"afterburn1"},
                                    {"headlight1"},
                                    {"tail1"},
                                    {"cloak"},
                                    {"spray_water_r1"},
                                    {"spray_dirt1"},
                                    {"idle1"},
                                    {"smoke1"}}));
    // The kinds are started in an order unlike the expected one, so the stop order below must come
    // from the set itself and not from the order of the starts.
    for (uint32_t kind :
         {EffectHardpointSet::kAfterburner, EffectHardpointSet::kIdle, EffectHardpointSet::kWaterSprayRear,
          EffectHardpointSet::kHeadlights, EffectHardpointSet::kTailLights, EffectHardpointSet::kCloak,
          EffectHardpointSet::kDirtSpray})
        set.StartEffect(kind, 1.0f);
    Take();
    set.StopAllEffects();
    // The fade of 0.2 is StopAllEffects' own; the 1.0 given at the start plays no part.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "engine FadeOut pkg:tank cloak 0.2", "engine FadeOut pkg:tank tail1 0.2",
                          "engine FadeOut pkg:tank headlight1 0.2", "engine FadeOut pkg:tank spray_dirt1 0.2",
                          "engine FadeOut pkg:tank spray_water_r1 0.2", "engine FadeOut pkg:tank idle1 0.2",
                          "engine FadeOut pkg:tank afterburn1 0.2"}));
    EXPECT_FALSE(set.IsEffectActive(EffectHardpointSet::kCloak));
    set.StopAllEffects();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EffectHardpoints, MembersSwitchAloneAndAMissingMemberSwitchesTheWholeKind)
{
    EffectHardpointSet set(Package({{"wake1"}, {"wake2"}}));
    Take();
    // Member 1 is wake2. Switching it alone does not mark the kind active, and so the next call
    // can still start the whole kind.
    set.StartMember(EffectHardpointSet::kWake, 1, 0.6f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeIn pkg:tank wake2 0.6"}));
    EXPECT_FALSE(set.IsEffectActive(EffectHardpointSet::kWake));

    // Member 3 would be wake4, which the package lacks, so the call falls back to the whole kind.
    // That fades wake2 in a second time, because the kind was not active yet.
    set.StartMember(EffectHardpointSet::kWake, 3, 0.6f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeIn pkg:tank wake1 0.6",
                                                "engine FadeIn pkg:tank wake2 0.6"}));
    EXPECT_TRUE(set.IsEffectActive(EffectHardpointSet::kWake));

    // Fading out one present member leaves the kind active; only the fallback for the missing
    // wake3 below ends it.
    set.StopMember(EffectHardpointSet::kWake, 0, 1.2f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:tank wake1 1.2"}));
    EXPECT_TRUE(set.IsEffectActive(EffectHardpointSet::kWake));
    set.StopMember(EffectHardpointSet::kWake, 2, 1.2f);
    EXPECT_FALSE(set.IsEffectActive(EffectHardpointSet::kWake));
}

TEST_F(EffectHardpoints, PlacingMovesOneMemberOrEveryPresentOne)
{
    EffectHardpointSet set(Package({{"spray_water1"}, {"spray_water3"}}));
    Take();
    // Member -1 stands for each present member. The kind is never started here, so placing does
    // not depend on its being active.
    set.PlaceEffect(EffectHardpointSet::kWaterSpray, {1, 2, 3}, {0, 0, 4096}, -1);
    set.PlaceEffect(EffectHardpointSet::kWaterSpray, {4, 5, 6}, {0, 0, 100}, 2);
    // Member 1 would be spray_water2, which is missing. Unlike StartMember, placing has no
    // fallback to the whole kind, so this call adds no line.
    set.PlaceEffect(EffectHardpointSet::kWaterSpray, {4, 5, 6}, {0, 0, 100}, 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "engine SetWorldPositionAndOrientation pkg:tank spray_water1 1,2,3 0,0,4096",
                          "engine SetWorldPositionAndOrientation pkg:tank spray_water3 1,2,3 0,0,4096",
                          "engine SetWorldPositionAndOrientation pkg:tank spray_water3 4,5,6 0,0,100"}));
}

TEST_F(EffectHardpoints, WithoutAPackageEveryOperationIsInert)
{
    EffectHardpointSet set(nullptr);
    // Walks the single-bit codes from 1 up to the cloak's; a kind with a higher bit would need a
    // new upper limit. The limit must stay below the top bit of uint32_t, since shifting that bit
    // out gives 0 and the loop would not end.
    for (uint32_t kind = 1; kind <= EffectHardpointSet::kCloak; kind <<= 1) {
        set.StartEffect(kind, 0.2f);
        set.StartMember(kind, 0, 0.2f);
        set.PlaceEffect(kind, {}, {}, -1);
        EXPECT_FALSE(set.IsEffectActive(kind));
        EXPECT_FALSE(set.IsEffectAvailable(kind));
        EXPECT_FALSE(set.StopEffect(kind, 0.2f));
        EXPECT_EQ(set.GetMemberIndex(kind, 0), -1);
    }
    set.StopAllEffects();
    // The journal is read without an earlier Take, so lines written while the set was being built
    // would fail the test too.
    EXPECT_TRUE(host.journal.empty());
}

} // namespace
