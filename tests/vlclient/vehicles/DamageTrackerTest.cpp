// The damage tracker as client objects reach it through their per-frame update, over the recording engine
// with a seeded random sequence: the level from lost health, the keyed damage effects of a placed object, the
// decal fade while the object is not hurt, and the repair that ends it all.
#include "../objects/support/ClientBodyFixture.h"

#include "game_objects/model/GameObject.h"
#include "platform/sys/Rand.h"
#include "vlclient/vehicles/DamageTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using testkit::BodiedClientObject;

namespace {

// Runs the tracker only through the client object's Update, which creates it when health is lost
// and removes it on full repair. Tests set the health, update, and then read the engine lines from
// the journal; a placed object is one that was given an engine mesh state.
class DamageTracking : public ::testing::Test {
protected:
    DamageTracking()
    {
        // The tracker picks its keyed effects at random, so the seed keeps the runs alike.
        platform::SRand(99);
        body.definitions.Define("crate").Set("type", "generic").Set("maxhealth", "100");
    }
    // A crate hurt to the health, its tracker made by its first update; journal emptied.
    BodiedClientObject& Hurt(float health, bool placed)
    {
        BodiedClientObject& crate = body.Make("crate");
        if (placed)
            crate.SetEngineMeshState(body.Handle("state:bunker"));
        else
            crate.GiveMeshes({body.Handle("seq:hull")});
        // The health has to change before the update, because it is the update that notices the
        // loss and makes the tracker.
        crate.GetGameObject()->SetHealth(health);
        crate.Update(0.1f);
        Take();
        return crate;
    }
    std::vector<std::string> Take() { return std::exchange(body.Journal(), {}); }
    // The numbers of the keyed effects the journal's lines of the kind ("FadeInKey", "FadeOutKey") name.
    std::vector<int> Keys(const std::vector<std::string>& lines, const std::string& kind)
    {
        std::vector<int> numbers;
        const std::string prefix = "engine " + kind + " state:bunker damage";
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) {
                // stoi stops at the first character that is not a digit, so only the effect number
                // behind "damage" is read and the arguments after it are ignored.
                numbers.push_back(std::stoi(line.substr(prefix.size())));
                EXPECT_NE(line.find(" 0.1 9"), std::string::npos) << line;
            }
        return numbers;
    }

    testkit::ClientBodyFixture body;
};

TEST(DamageLevel, LostHealthGivesALevelRoundedHalfToEvenWithinZeroToFour)
{
    struct Case {
        float health;
        float maxHealth;
        int32_t level;
    };
    // The values fit 4 x the lost share + 0.5, rounded half to even. 75 of 100 gives 1.5 and so 2,
    // 50 gives 2.5 and so 2 again, 25 gives 3.5 and so 4, and full health gives 0.5 and so 0.
    // Health above the maximum is held at 0, and a maximum of 0 gives level 0 instead of a
    // division by zero.
    const Case cases[] = {
        {75, 100, 2},    {50, 100, 2},    {99, 100, 1},  {100, 100, 0}, {25, 100, 4}, {0, 100, 4},
        {87.5f, 100, 1}, {62.5f, 100, 2}, {150, 100, 0}, {0, 0, 0},     {-5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DamageTracker::LevelFor(c.health, c.maxHealth), c.level)
            << c.health << " of " << c.maxHealth;
}

TEST_F(DamageTracking, AnObjectKeepsATrackerWhileHurtAndLosesItWithItsDecalsWhenRepaired)
{
    BodiedClientObject& crate = body.Make("crate");
    crate.GiveMeshes({body.Handle("seq:hull")});
    // An update at full health must not create a tracker.
    crate.Update(0.1f);
    EXPECT_EQ(crate.GetDamageTracker(), nullptr);

    crate.GetGameObject()->SetHealth(75);
    crate.Update(0.1f);
    ASSERT_NE(crate.GetDamageTracker(), nullptr);
    // Not a placed object: only the count is kept.
    EXPECT_EQ(crate.GetDamageTracker()->GetActiveCount(), 2);
    // Take also empties the journal here, so the check after the repair sees only the repair's own
    // lines.
    EXPECT_TRUE(Keys(Take(), "FadeInKey").empty());

    crate.GetGameObject()->SetHealth(100);
    crate.Update(0.1f);
    EXPECT_EQ(crate.GetDamageTracker(), nullptr);
    // The repair fades the decals by 100 in one call, not at the gradual rate used while the
    // object stays damaged.
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOutDecals seq:hull 100"}));
}

TEST_F(DamageTracking, DecalsFadeFiveUnitsASecondOnlyWhileTheObjectIsNotHurt)
{
    BodiedClientObject& crate = Hurt(90, false);
    for (float health : {80.0f, 70.0f, 60.0f}) {
        // Health drops before each of these updates, so each counts as a fresh hurt and no decal
        // may fade.
        crate.GetGameObject()->SetHealth(health);
        crate.Update(0.1f);
    }
    EXPECT_TRUE(Take().empty());
    // Health is now unchanged, so fading begins at 5 x the frame time: 0.2 s gives 1 and 1.0 s
    // gives 5.
    crate.Update(0.2f);
    crate.Update(1.0f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOutDecals seq:hull 1",
                                                "engine FadeOutDecals seq:hull 5"}));
}

TEST_F(DamageTracking, APlacedObjectFadesTheWorldsDecalsWithinItsSpherePack)
{
    BodiedClientObject& bunker = Hurt(90, true);
    body.host.engine.spherePackPlaces["pack:bunker"] = {{1, 2, 3}, 4.0f};
    bunker.SetSpherePack(body.Handle("pack:bunker"));
    Take();
    // 0.5 s at 5 units a second gives the final 2.5; the 1,2,3 and 4 before it are the centre and
    // radius of the sphere pack. Health stays at 90, so no keyed effect changes and this is the
    // only line.
    bunker.Update(0.5f);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "engine FadeDecalsNear decal_terminalbullet decal_glassbreaka 1,2,3 4 2.5"}));
    bunker.SetSpherePack(nullptr);
}

TEST_F(DamageTracking, APlacedObjectAtLevelFourShowsFourDistinctKeyedEffectsAndDropsTheNewestFirst)
{
    // The effects are drawn at random, so a repeated number might slip past a single seed; forty
    // seeds make that unlikely.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        platform::SRand(seed);
        BodiedClientObject& bunker = body.Make("crate");
        bunker.SetEngineMeshState(body.Handle("state:bunker"));
        bunker.GetGameObject()->SetHealth(1);
        bunker.Update(0.1f);
        const std::vector<int> shown = Keys(Take(), "FadeInKey");
        // This must be an ASSERT, because shown[3] is read further down.
        ASSERT_EQ(shown.size(), 4u) << "seed " << seed;
        EXPECT_EQ(std::set<int>(shown.begin(), shown.end()).size(), 4u) << "seed " << seed;
        for (int number : shown) {
            EXPECT_GE(number, 1);
            EXPECT_LE(number, 10);
        }
        const DamageTracker& tracker = *bunker.GetDamageTracker();
        // The tracker lists its effects in the order they were faded in, which is what lets it
        // drop the newest first.
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), tracker.GetActiveEffects().begin()));

        // 60 of 100 is level 2, so two of the four effects go, the last one shown first.
        bunker.GetGameObject()->SetHealth(60);
        bunker.Update(0.1f);
        EXPECT_EQ(Keys(Take(), "FadeOutKey"), (std::vector<int>{shown[3], shown[2]})) << "seed " << seed;
        EXPECT_EQ(tracker.GetActiveCount(), 2);

        bunker.GetGameObject()->SetHealth(100);
        // The full repair deletes the tracker, so the reference taken above must not be used after
        // this update; the check below asks the object again.
        bunker.Update(0.1f);
        EXPECT_EQ(Keys(Take(), "FadeOutKey"), (std::vector<int>{shown[1], shown[0]})) << "seed " << seed;
        EXPECT_EQ(bunker.GetDamageTracker(), nullptr);
        // Each seed makes a new object, so the old one is dropped before the next round.
        body.Drop(bunker);
    }
}

} // namespace
