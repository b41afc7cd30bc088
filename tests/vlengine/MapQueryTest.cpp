// Map height queries against a recording engine: the half-open point test, slopes that are collected and
// used, overlapping floors, the collision world's hand-over, and the portal and terrain walks.
#include "vlengine/MapQuery.h"

#include "testkit/RecordingWorldEngine.h"
#include "vlengine/GroundPlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Triangle = testkit::RecordingWorldEngine::Triangle;

// A flat counter-clockwise triangle at height z covering (-50, -50) .. (50, 50) in x and y.
Triangle Floor(float z, EngineHandle* material = nullptr)
{
    // The long side runs along x + y = 50, so the origin lies well inside while a point such as
    // (500, 500) is off the floor.
    return {{-50.0f, -50.0f, z}, {100.0f, -50.0f, z}, {-50.0f, 100.0f, z}, material};
}

// Builds by hand what a collecting walk would put in the list. The plane comes from the corners in
// the order given, so swapping two of them turns the normal over.
GroundTriangle Collected(const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    GroundTriangle triangle;
    triangle.corners[0] = a;
    triangle.corners[1] = b;
    triangle.corners[2] = c;
    triangle.plane = GroundPlaneFromTriangle(a, b, c);
    return triangle;
}

// Only the engine is connected at the start; the five handles are told apart by address, and each
// test attaches the trees it needs. The engine is declared first because the query takes its
// address and the handles are made by it.
struct MapQueryFixture : ::testing::Test {
    testkit::RecordingWorldEngine engine;
    MapQuery query{&engine};
    EngineHandle* terrain = engine.NewHandle();
    EngineHandle* objects = engine.NewHandle();
    EngineHandle* water = engine.NewHandle();
    EngineHandle* dynamic = engine.NewHandle();
    EngineHandle* space = engine.NewHandle();
};

TEST(MapQueryTest, PointOverTriangleIsHalfOpen)
{
    // The bottom edge belongs to the triangle and the tip does not, so where triangles meet a
    // point is not claimed twice. At y = 9 the right edge is at x = 5.5, which leaves (9, 9)
    // outside.
    const GroundTriangle t = Collected({0, 0, 0}, {10, 0, 0}, {5, 10, 0});
    EXPECT_TRUE(MapQuery::IsPointOverTriangle(t, 5.0f, 0.0f));
    EXPECT_FALSE(MapQuery::IsPointOverTriangle(t, 5.0f, 10.0f));
    EXPECT_TRUE(MapQuery::IsPointOverTriangle(t, 5.0f, 5.0f));
    EXPECT_FALSE(MapQuery::IsPointOverTriangle(t, 9.0f, 9.0f));
    // The same triangle wound the other way faces down and is never stood on.
    EXPECT_FALSE(MapQuery::IsPointOverTriangle(Collected({0, 0, 0}, {5, 10, 0}, {10, 0, 0}), 5.0f, 5.0f));
}

TEST_F(MapQueryFixture, SteepTrianglesAreDroppedOrCollectedButNeverUsed)
{
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    // A vertical wall (nz 0), a slope of nz 0.05 under the point, and a 45-degree slope (nz 0.707).
    engine.AddTriangle(terrain, {{-10, -10, -10}, {10, 10, -10}, {10, 10, 10}});
    // The slope whose normal has nz = 0.05: the angle is acos(0.05), and its tangent is the rise
    // per unit of y, about 20.
    const float steep = std::tan(std::acos(0.05f));
    engine.AddTriangle(terrain, {{-10, -10, -10 * steep}, {10, -10, -10 * steep}, {-10, 10, 10 * steep}});
    engine.AddTriangle(terrain, {{-10, -10, -10}, {10, -10, -10}, {-10, 10, 10}});

    std::vector<GroundTriangle> list;
    // Only the vertical wall is left out of the list. The 0.05 slope is collected, although
    // HeightAt will not stand on it.
    EXPECT_EQ(2, query.CollectGroundTriangles({-1, -1, -100}, {1, 1, 100}, list, 0));
    EXPECT_NEAR(0.05f, list[0].plane.nz, 1e-4f);
    EXPECT_NEAR(0.7071f, list[1].plane.nz, 1e-4f);

    int32_t angles[3] = {9, 9, 9};
    // Both slopes pass through height 0 at y = 0, so the height does not tell which was used. The
    // angles do: 2048 of 16384 units is 45 degrees, while the steep slope would give about 3965.
    EXPECT_NEAR(0.0f, query.HeightAt({-2.0f, 0.0f, 30.0f}, angles), 1e-4f);
    // The ground tilts 45 degrees about the x axis: an eighth of a turn.
    EXPECT_EQ(2048, std::abs(angles[0]) + std::abs(angles[1]) + std::abs(angles[2]));
}

TEST_F(MapQueryFixture, OverlappingFloorsGiveTheOneNearestThePointAndTheFirstOnATie)
{
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    query.SetMapObjectsTree(objects);
    EngineHandle* upper = engine.NewHandle(EHT_MATERIAL);
    engine.AddTriangle(objects, Floor(20.0f, upper)); // map objects are walked first
    engine.AddTriangle(terrain, Floor(10.0f));
    int32_t angles[3];
    // From 12 the floors are 2 and 8 away, so the lower wins; from 16 they are 6 and 4 away, so
    // the upper wins. From 15 both are 5 away and the one walked first, the map object, is kept.
    EXPECT_FLOAT_EQ(10.0f, query.HeightAt({0, 0, 12.0f}, angles));
    EXPECT_FLOAT_EQ(20.0f, query.HeightAt({0, 0, 16.0f}, angles));
    EXPECT_FLOAT_EQ(20.0f, query.HeightAt({0, 0, 15.0f}, angles));
    EXPECT_EQ(0, angles[0] | angles[1] | angles[2]);
    // The search box reaches 1000 units below the point, here from 15 down to -985.
    EXPECT_FLOAT_EQ(-1000.0f + 15.0f, engine.lastBoxMinimum.z);

    std::vector<GroundTriangle> list;
    query.CollectGroundTriangles({-1, -1, -100}, {1, 1, 100}, list, 0);
    EngineHandle* value = nullptr;
    // The choice here is by height alone and takes no z of a point; the winning triangle's
    // material comes back in value.
    EXPECT_FLOAT_EQ(20.0f, query.HighestTriangleAt(0, 0, list, value));
    EXPECT_EQ(upper, value);

    // A virtual space stands in for both.
    query.SetVirtualSpaceTree(space);
    // At height 3 this floor is farther from 16 than the other two, so it can win only if terrain
    // and objects are not walked at all.
    engine.AddTriangle(space, Floor(3.0f));
    EXPECT_FLOAT_EQ(3.0f, query.HeightAt({0, 0, 16.0f}, angles));
}

TEST_F(MapQueryFixture, NoTriangleUnderThePointGivesZeroAndLevelAngles)
{
    query.SetTerrainAndWaterTrees(terrain, nullptr);
    engine.AddTriangle(terrain, Floor(10.0f));
    // Filled with 5 so that angles left untouched would show; the same goes for value below, which
    // starts non-null and must be cleared.
    int32_t angles[3] = {5, 5, 5};
    EXPECT_FLOAT_EQ(0.0f, query.HeightAt({500, 500, 0}, angles));
    EXPECT_EQ(0, angles[0] | angles[1] | angles[2]);
    std::vector<GroundTriangle> list;
    EngineHandle* value = water;
    EXPECT_FLOAT_EQ(0.0f, query.HighestTriangleAt(500, 500, list, value));
    EXPECT_EQ(nullptr, value);
}

TEST_F(MapQueryFixture, CollisionWorldIsHandedOverAfterEveryChange)
{
    query.SetDynamicObjectsTree(dynamic);
    query.SetTerrainAndWaterTrees(terrain, water);
    query.SetMapObjectsTree(objects);
    using World = std::vector<EngineHandle*>;
    // One hand-over for each setter call, in the fixed order dynamic, terrain, virtual space or
    // map objects, water. Trees not yet set go in as null.
    ASSERT_EQ(3u, engine.collisionWorlds.size());
    EXPECT_EQ((World{dynamic, nullptr, nullptr, nullptr}), engine.collisionWorlds[0]);
    EXPECT_EQ((World{dynamic, terrain, nullptr, water}), engine.collisionWorlds[1]);
    EXPECT_EQ((World{dynamic, terrain, objects, water}), engine.collisionWorlds[2]);

    query.SetVirtualSpaceTree(space);
    EXPECT_EQ((World{dynamic, nullptr, space, nullptr}), engine.collisionWorlds.back());
    // Attaching a virtual space also clears the water tree, so water has to be set again
    // afterwards.
    EXPECT_EQ(nullptr, query.waterTree);
    query.waterTree = water;
    // Assigning waterTree directly does not reach the engine; this call hands the trees over
    // again.
    query.RefreshCollisionTrees();
    EXPECT_EQ((World{dynamic, nullptr, space, water}), engine.collisionWorlds.back());

    // Releasing the map's trees tells the engine nothing; the dynamic tree stays.
    query.ReleaseMapTrees();
    // Three setters, the virtual space and one refresh make five; the release added none, so the
    // engine keeps the old trees until the next refresh.
    EXPECT_EQ(5u, engine.collisionWorlds.size());
    query.RefreshCollisionTrees();
    EXPECT_EQ((World{dynamic, nullptr, nullptr, nullptr}), engine.collisionWorlds.back());
}

TEST_F(MapQueryFixture, PortalsComeFromTheVirtualSpaceOrElseTheMapObjects)
{
    EngineHandle* region = engine.NewHandle(EHT_PORTAL_REGION);
    EngineHandle* inner = engine.NewHandle(EHT_PORTAL_REGION);
    engine.portals[objects] = region;
    engine.portals[space] = inner;
    EXPECT_EQ(nullptr, query.LocatePortal({1, 2, 3}));
    query.SetMapObjectsTree(objects);
    EXPECT_EQ(region, query.LocatePortal({1, 2, 3}));
    query.SetVirtualSpaceTree(space);
    // Both trees are attached and both have a portal here, so this shows that the virtual space
    // goes first.
    EXPECT_EQ(inner, query.LocatePortal({1, 2, 3}));
}

TEST_F(MapQueryFixture, TerrainWalkForAnotherReceiverCoversTheRadiusAndHundredUnitsUpAndDown)
{
    struct Counter : GeometryCallback {
        void OnPrimitive8(int32_t kind, const char* const*, EngineHandle*, const void*, const void*,
                          const void*, float) override
        {
            kinds.push_back(kind);
        }
        std::vector<int32_t> kinds;
    } counter;
    // Without a terrain tree the walk ends before it reaches the engine.
    query.CollectTerrainTriangles(counter, {0, 0, 0}, 40.0f);
    EXPECT_EQ(0, engine.meshCallbackCalls);
    query.SetTerrainAndWaterTrees(terrain, water);
    engine.AddTriangle(terrain, Floor(0.0f));
    engine.AddTriangle(water, Floor(0.0f));
    query.CollectTerrainTriangles(counter, {100, 200, 5}, 40.0f);
    EXPECT_EQ(512, engine.lastFlags);
    // The radius of 40 applies to x and y only: 100 - 40 = 60 and 200 + 40 = 240. In z the box is
    // 5 minus and plus 100.
    EXPECT_FLOAT_EQ(60.0f, engine.lastBoxMinimum.x);
    EXPECT_FLOAT_EQ(240.0f, engine.lastBoxMaximum.y);
    EXPECT_FLOAT_EQ(-95.0f, engine.lastBoxMinimum.z);
    EXPECT_FLOAT_EQ(105.0f, engine.lastBoxMaximum.z);

    std::vector<GroundTriangle> list;
    // Terrain has a floor at the same place, so a count of 1 shows that only the water tree was
    // walked.
    EXPECT_EQ(1, query.CollectWaterTriangles({-1, -1, -1}, {1, 1, 1}, list));
    EXPECT_EQ(0, engine.lastFlags);
}

} // namespace
