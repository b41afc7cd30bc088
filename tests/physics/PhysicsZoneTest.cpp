// The physics collision zone over scripted engine zones: made on first use, state flags from the options,
// ground queries at the cached point, and the pool.
#include "ZoneTestKit.h"

#include "physics/PhysicsPools.h"
#include "physics/PhysicsZone.h"

#include <gtest/gtest.h>

using physicstest::FakeZoneServices;

TEST(PhysicsZone, TheFirstRegionMakesTheEngineZoneAndLaterOnesOnlyChangeIt)
{
    FakeZoneServices engine;
    PhysicsZone* zone = PhysicsZone::Take(&engine);
    ASSERT_NE(zone, nullptr);
    // Nothing reaches the engine before a region is set.
    int32_t count = -1;
    EXPECT_EQ(zone->GetWorld(count), nullptr);
    // The count starts at -1, so finding 0 here shows that GetWorld writes it even when it returns
    // null.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(zone->Acquire({1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(engine.zones.empty());

    zone->SetRegion({-10.0f, -10.0f, -5.0f}, {10.0f, 10.0f, 3.0f}, 0.5f, 0.5f, false, true);
    ASSERT_EQ(engine.zones.size(), 1u);
    zone->SetRegionSize(25.0f, true, false);
    ASSERT_EQ(engine.zones.size(), 1u);
    const FakeZoneServices::Zone& made = *engine.zones[0];
    EXPECT_EQ(made.regions, (std::vector<std::string>{"box -10 -10 -5 10 10 3 0.5 0.5", "size 25"}));
    // Each region call sends one state built from its two options: false, true gives 0xc7 for the
    // box, and true, false gives 0x8f for the size.
    EXPECT_EQ(made.states, (std::vector<int32_t>{0xc7, 0x8f}));

    PhysicsZone::Give(zone);
    // The fake keeps its zone object after the release, so the reference can still be read here.
    EXPECT_TRUE(made.released);
}

TEST(PhysicsZone, StateFlagsOfTheFourOptionPairs)
{
    // 0x87 is set in each case; the first option adds 0x08 and the second 0x40, so both give 0x87
    // + 0x08 + 0x40 = 0xcf.
    EXPECT_EQ(PhysicsZone::StateFlags(false, false), 0x87);
    EXPECT_EQ(PhysicsZone::StateFlags(true, false), 0x8f);
    EXPECT_EQ(PhysicsZone::StateFlags(false, true), 0xc7);
    EXPECT_EQ(PhysicsZone::StateFlags(true, true), 0xcf);
}

TEST(PhysicsZone, GroundQueriesAskAtTheCachedPointWhichStartsFarAway)
{
    FakeZoneServices engine;
    PhysicsZone* zone = PhysicsZone::Take(&engine);
    zone->SetRegionSize(5.0f, false, false);
    FakeZoneServices::Zone& made = *engine.zones[0];
    made.groundHeight = 12.5f;
    zone->UpdateGroundZ(false);
    ASSERT_EQ(made.groundQueries.size(), 1u);
    EXPECT_EQ(made.groundQueries[0].x, -1e9f);
    EXPECT_EQ(made.groundQueries[0].y, -1e9f);
    EXPECT_EQ(made.groundQueries[0].z, -1e9f);
    EXPECT_EQ(zone->groundHeight, 12.5f);

    zone->cachedPoint = {1.0f, 2.0f, 3.0f};
    zone->queryKey = 4096;
    zone->UpdateGroundZ(true);
    // One key only: the earlier call with false queried the ground without recording a key.
    EXPECT_EQ(made.groundKeys, (std::vector<int32_t>{4096}));
    EXPECT_EQ(zone->surface[2], 4096);
    PhysicsZone::Give(zone);
}

TEST(PhysicsZone, AnEmptyPoolGivesNoZoneAndAReturnedRecordComesBackFresh)
{
    FakeZoneServices engine;
    std::vector<PhysicsZone*> taken;
    // Drains the pool until Take returns null. The count can match kZones only if nothing else
    // still holds a zone.
    while (PhysicsZone* zone = PhysicsZone::Take(&engine))
        taken.push_back(zone);
    EXPECT_EQ(taken.size(), PhysicsPools::kZones);
    taken.back()->cachedPoint = {1.0f, 1.0f, 1.0f};
    PhysicsZone::Give(taken.back());
    taken.pop_back();
    // The pool has a single free record at this point, so this is the one whose cachedPoint was
    // set to 1 above; it must have been reset on the way.
    PhysicsZone* again = PhysicsZone::Take(&engine);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cachedPoint.x, PhysicsZone::kNoPoint);
    taken.push_back(again);
    // The pool outlives the test, so the records go back for the tests that run after it.
    for (PhysicsZone* zone : taken)
        PhysicsZone::Give(zone);
    EXPECT_EQ(PhysicsPools::Get().zones.UsedCount(), 0u);
}
