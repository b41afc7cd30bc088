// Warpgate decals on a recording engine: the crossing bands, decal sizes, the four nearest crossings, the
// 0.1 s slot timers, the camera and view gates, and the near-gate test.
#include "vlengine/WarpgateDecals.h"

#include "WorldLoadFakes.h"

#include <gtest/gtest.h>

using worldtest::FakeWorldEngine;
using worldtest::FakeWorldHost;
using worldtest::WorldLog;

namespace {

class WarpgateDecalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.features = WarpgateDecals::kFeatureBit;
        WorldRayHit field;
        field.surfaceType = WarpgateDecals::kFieldSurface;
        engine.rays[0x10002] = field;
        WorldRayHit ground;
        ground.surfaceType = 5;
        engine.rays[3] = ground;
        engine.camera = {1000, 1000, 0};
        decals.Add(7, {1000, 1000, 0});
    }
    void Object(const Vector3d& centre, float radius, uintptr_t value = 1)
    {
        engine.spherePacks.push_back({centre, radius, value});
    }
    // One frame long enough to fire every slot.
    std::vector<std::string> Placed()
    {
        log.lines.clear();
        decals.Update(0.2f);
        return log.Starting("PlaceDecal");
    }

    WorldLog log;
    FakeWorldEngine engine{log};
    FakeWorldHost host{log};
    WarpgateDecals decals{&engine, &host};
};

TEST_F(WarpgateDecalsTest, CrossingBandsAreStrict)
{
    struct Case {
        Vector3d centre;
        bool crossing;
    };
    const Case cases[] = {
        {{1020, 1000, 50}, true},  // 20 horizontally, any height
        {{1010, 1000, 0}, false},  // exactly 10
        {{1030, 1000, 0}, false},  // exactly 30
        {{1000, 1000, 225}, true}, // 225 in 3D, inside 220..235
        {{1000, 1000, 220}, false}, {{1000, 1000, 235}, false},
    };
    for (const Case& c : cases) {
        engine.spherePacks.clear();
        Object(c.centre, 1.0f);
        EXPECT_EQ(!Placed().empty(), c.crossing) << c.centre.x << " " << c.centre.z;
    }
}

TEST_F(WarpgateDecalsTest, SmallAndLargeDecalsAndTheirRays)
{
    Object({1020, 1000, 0}, 1.0f);
    EXPECT_EQ(Placed(), (std::vector<std::string>{"PlaceDecal decal_warpgate_pass 1019 1000 0",
                                                  "PlaceDecal decal_warpgate_ground 0 0 0"}));
    // The ray runs from outside in along the line from the gate's centre.
    EXPECT_TRUE(log.Has("RaytraceHit 10002 1021 1000 0 -> 1019 1000 0"));
    EXPECT_TRUE(log.Has("RaytraceHit 3 1019 1000 0 -> 1019 1000 -4"));

    engine.spherePacks.clear();
    Object({1020, 1000, 0}, 1.5f);
    EXPECT_EQ(Placed(), (std::vector<std::string>{"PlaceDecal decal_warpgate_pass_large 1018.5 1000 0.75",
                                                  "PlaceDecal decal_warpgate_ground_large 0 0 0"}));
}

TEST_F(WarpgateDecalsTest, FieldAndGroundSurfacesDecideTheDecals)
{
    Object({1020, 1000, 0}, 1.0f);
    engine.rays[3].surfaceType = WarpgateDecals::kFieldSurface; // the ground ray meets the field again
    EXPECT_EQ(Placed(), (std::vector<std::string>{"PlaceDecal decal_warpgate_pass 1019 1000 0"}));
    engine.rays.erase(3); // nothing below
    EXPECT_EQ(Placed().size(), 1u);
    engine.rays[0x10002].surfaceType = 4; // the ray met something else than the field
    EXPECT_TRUE(Placed().empty());
}

TEST_F(WarpgateDecalsTest, OnlyTheFourNearestToTheCameraLeaveDecals)
{
    engine.rays.erase(3);
    // Six crossing objects in the ring's band; the camera stands at the gate's centre.
    const float distances[6] = {25, 12, 24, 13, 23, 14};
    for (int i = 0; i < 6; ++i)
        Object({1000 + distances[i], 1000, 0}, 1.0f, uintptr_t(i));
    const std::vector<std::string> placed = Placed();
    EXPECT_EQ(placed, (std::vector<std::string>{"PlaceDecal decal_warpgate_pass 1011 1000 0",
                                                "PlaceDecal decal_warpgate_pass 1012 1000 0",
                                                "PlaceDecal decal_warpgate_pass 1013 1000 0",
                                                "PlaceDecal decal_warpgate_pass 1022 1000 0"}));
}

TEST_F(WarpgateDecalsTest, SlotTimersFireEveryTenthOfASecond)
{
    engine.rays.erase(3);
    Object({1020, 1000, 0}, 1.0f);
    int fired = 0;
    for (int frame = 0; frame < 10; ++frame) {
        log.lines.clear();
        decals.Update(0.035f);
        fired += int(log.Count("PlaceDecal"));
    }
    // Slot 0 starts at 0 and fires on passing 0.1 (0.105), keeping the rest: frames 3, 6 and 9.
    EXPECT_EQ(fired, 3);
}

TEST_F(WarpgateDecalsTest, GatesOutOfRangeOutOfViewOrOnQuietFramesDoNothing)
{
    Object({1020, 1000, 0}, 1.0f);
    engine.camera = {1351, 1000, 0};
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(log.Count("QuerySpherePacks"), 0u);
    engine.camera = {1349, 1000, 0};
    EXPECT_FALSE(Placed().empty());
    engine.sphereView = 0;
    EXPECT_TRUE(Placed().empty());
    engine.sphereView = 2;
    for (int quiet : {0, 3, 6}) {
        engine.meshRenderCount = quiet;
        EXPECT_TRUE(Placed().empty()) << quiet;
    }
    engine.meshRenderCount = 1;
    host.features = 0;
    EXPECT_TRUE(Placed().empty());
}

TEST_F(WarpgateDecalsTest, SitesByKeyAndTheNearGateTest)
{
    decals.Add(7, {0, 0, 0}); // the key exists: nothing changes
    EXPECT_FLOAT_EQ(decals.Find(7)->position.x, 1000.0f);
    EXPECT_TRUE(decals.IsNearWarpgate({1234, 1000, 5000}));
    EXPECT_FALSE(decals.IsNearWarpgate({1235, 1000, 0}));
    decals.Remove(7);
    EXPECT_FALSE(decals.IsNearWarpgate({1000, 1000, 0}));
    decals.Add(1, {0, 0, 0});
    decals.Add(2, {10, 0, 0});
    decals.Clear();
    EXPECT_EQ(decals.Count(), 0u);
}

} // namespace
