// The portal visibility walk over an authored building: which portals it passes, where it stops, the codes
// it leaves for the renderer, the level of detail it picks, and its fixed capacities.
#include "game_engine/spatial/PortalWalk.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/VisiblePortalCodes.h"

#include "PortalTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace portaltest;

class PortalWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildHall(world)->Save(false));
        hall = world.Get("hall");
        ASSERT_NE(hall, nullptr);
        portals = hall->portalSystem;
        ASSERT_NE(portals, nullptr);
        transform.SetIdentity();
        ASSERT_TRUE(block.AllocateStates(portals->GetMeshItemCount(), portals->GetRegionStateCount()));
        portals->InitItemStates(block, nullptr);
        portals->InitRegionStates(block, kInstance, nullptr);
    }
    bool Visible(int32_t space) const
    {
        return VisiblePortalCodes::Get().Contains((kInstance << 10) | space);
    }
    MeshState& DoorState() { return block.itemStates[0]; }

    static constexpr int32_t kInstance = 3;
    meshtest::MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    LodCurveFactory curves;
    MeshSystem* hall = nullptr;
    PortalSystem* portals = nullptr;
    PortalSystemState block;
    Matrix transform;
};

TEST_F(PortalWalkTest, APortalIsPassedFromNoFurtherThanItsLimitInFront)
{
    // The way in from the outside lies in x = 0 and faces into the building.
    Portal& way = portals->outsidePortals.at(0);
    for (auto [x, passes] : {std::pair{-3.0f, true}, std::pair{0.2f, true}, std::pair{0.3f, false}}) {
        PortalWalk walk;
        walk.Begin({x, 5, 1}, transform, portals, &block, kInstance);
        way.Visit(walk, 0);
        EXPECT_EQ(walk.levelCounts[1], passes ? 1 : 0) << x;
        EXPECT_EQ(portals->FindRegion(101)->visitStamp == PortalWalk::s_stamp, passes) << x;
    }
}

TEST_F(PortalWalkTest, FromInsideTheDoorDecidesWhetherTheNextRoomIsSeen)
{
    // Closed (the door's state has no action yet): room 102 stays unseen; the way out shows the outside.
    EXPECT_TRUE(
        portals->RenderFromRegion(*portals->FindRegion(101), {5, 5, 2}, transform, kInstance, &block));
    EXPECT_TRUE(Visible(101));
    EXPECT_FALSE(Visible(102));
    EXPECT_TRUE(VisiblePortalCodes::Get().Contains(14)) << "the outside, seen through the way out";

    DoorState().OpenMeshState();
    portals->RenderFromRegion(*portals->FindRegion(101), {5, 5, 2}, transform, kInstance, &block);
    EXPECT_TRUE(Visible(102)) << "through the open door";

    // Without item states a door portal ends the walk there.
    PortalSystemState bare;
    ASSERT_TRUE(bare.AllocateStates(0, portals->GetRegionStateCount()));
    portals->RenderFromRegion(*portals->FindRegion(101), {5, 5, 2}, transform, kInstance, &bare);
    EXPECT_FALSE(Visible(102));
}

TEST_F(PortalWalkTest, FromInsideOnlyItemsOfTheSpacesSeenAreDrawn)
{
    const auto item = [&](const char* name) -> MeshItem& {
        for (const auto& loaded : portals->items)
            if (loaded->name == InternedName(name))
                return *loaded;
        ADD_FAILURE() << name;
        return *portals->items.front();
    };
    const auto drawn = [&](const char* name) {
        return block.itemStates[item(name).index].lastDrawn == RenderCounters::frame;
    };
    const auto renderFromRoom = [&] {
        ++RenderCounters::frame;
        portals->RenderFromRegion(*portals->FindRegion(101), {5, 5, 2}, transform, kInstance, &block);
    };

    DoorState().OpenMeshState();
    renderFromRoom();
    EXPECT_TRUE(drawn("door_1_2_1"));
    EXPECT_TRUE(drawn("crate_a")) << "the viewer's own room";
    EXPECT_TRUE(drawn("crate_b")) << "the room through the open door";
    EXPECT_TRUE(drawn("crate_out")) << "the outside, seen through the way out";
    EXPECT_EQ(block.regionStates[0].lastDrawn, RenderCounters::frame)
        << "the exterior, its space listed bare";
    EXPECT_FALSE(VisiblePortalCodes::Get().holdsItems) << "only while the walk runs";

    // An item in the next room's tree whose space was not seen is left out; the viewer's own room is held
    // to the view alone.
    item("crate_b").portalSpace1 = 105;
    item("crate_a").portalSpace1 = 105;
    renderFromRoom();
    EXPECT_FALSE(drawn("crate_b"));
    EXPECT_TRUE(drawn("crate_a"));

    // A render from outside does not hold its items to the codes left by earlier walks.
    ++RenderCounters::frame;
    MeshItem::NextVisitStamp();
    portals->RenderAtLevel({-5, 5, 2}, transform, kInstance, &block, 0);
    EXPECT_TRUE(drawn("crate_b"));
}

TEST_F(PortalWalkTest, RegionsAndHullsHoldPointsWithinTheirTolerance)
{
    const ConvexHull& room = *portals->FindRegion(101)->hulls.at(0);
    EXPECT_TRUE(room.ContainsPoint({10, 10, 5})) << "bounds included";
    EXPECT_FALSE(room.ContainsPoint({10.05f, 5, 2})) << "beyond the bounds";
    // In front of a face but within the bounds.
    ConvexHull slope;
    slope.AddTriangle({0, 0, 0}, {10, 0, 10}, {0, 10, 0});
    slope.boundsMin = {-20, -20, -20};
    slope.boundsMax = {20, 20, 20};
    const Plane& face = slope.planes.at(0);
    const Vector3d on{5, 0, 5};
    ASSERT_NEAR(face.Value(on), 0.0f, 1e-5f);
    EXPECT_TRUE(slope.ContainsPoint(on + face.Normal().Scaled(0.05f)));
    EXPECT_FALSE(slope.ContainsPoint(on + face.Normal().Scaled(0.15f)));

    // Two regions holding the same point: the lower code answers.
    PortalSystem overlapping(hall);
    for (int32_t code : {105, 104}) {
        const Vector3d lo{0, 0, 0}, hi{4, 4, 4};
        for (int face = 0; face < 1; ++face) {
            overlapping.AddHullTriangleToSpace(code, 26, lo, {hi.x, 0, 0}, {0, hi.y, 0});
            overlapping.AddHullTriangleToSpace(code, 26, hi, {0, hi.y, hi.z}, {hi.x, 0, hi.z});
        }
    }
    overlapping.FindRegion(104)->hulls[0]->planes.clear();
    overlapping.FindRegion(105)->hulls[0]->planes.clear();
    EXPECT_EQ(overlapping.LocateRegion({1, 1, 1}), overlapping.FindRegion(104));
    EXPECT_EQ(overlapping.FindRegion(105)->currentHull, nullptr);
    EXPECT_EQ(portals->LocateRegion({15, 5, 1}), portals->FindRegion(102));
}

TEST_F(PortalWalkTest, TheLevelOfDetailComesFromTheDistanceOnceAFrame)
{
    RenderCore core;
    core.SetProjection(0.8f, 1.0f, 1.0f, 1000.0f);
    float fieldOfView = 1, xScale = 1, nearValue = 1, farValue = 1;
    core.GetProjection(fieldOfView, xScale, nearValue, farValue);
    LodCurve curve(InternedName("hall"));
    curve.scale = 1.0f;
    for (int i = 0; i < LodCurve::kTableSize; ++i)
        curve.levels[i] = i;
    portals->lodCurve = &curve;
    Matrix placed;
    placed.SetIdentity();
    placed.m[3][0] = 1.0f; // one unit from the camera at the origin
    struct Case {
        float product;
        int32_t level;
    };
    for (const Case& c : {Case{255.6f, 255}, Case{-4.0f, 0}, Case{10.4f, 10}}) {
        block.lodViewStamp = -1;
        block.lodScale = c.product / fieldOfView;
        EXPECT_EQ(portals->SelectLevel(placed, block), c.level) << c.product;
    }
    block.lodScale = 0.0f;
    EXPECT_EQ(portals->SelectLevel(placed, block), 10) << "kept for the frame";
    portals->lodCurve = nullptr;
}

TEST_F(PortalWalkTest, NearItsPlaneAPortalIsPassedWithoutTheViewTest)
{
    // The camera looks away from the door into the next room, so the view test alone would refuse it.
    RenderCore core;
    core.SetProjection(0.8f, 1.0f, 1.0f, 1000.0f);
    core.SetCamera(9.5f, 5, 2, 0, 5, 2, 0, 0, 1);
    Portal* door = nullptr;
    for (Portal& portal : portals->FindRegion(101)->portals)
        if (portal.to == 102)
            door = &portal;
    ASSERT_NE(door, nullptr);
    for (auto [x, listed] : {std::pair{9.6f, 1}, std::pair{9.4f, 0}}) {
        ASSERT_NEAR(std::fabs(door->plane.Value({x, 5, 2})), std::fabs(10.0f - x), 1e-4f);
        PortalWalk walk;
        walk.Begin({x, 5, 2}, transform, portals, &block, kInstance);
        door->Render(walk, 1);
        EXPECT_EQ(walk.regionCount, listed) << x;
    }
}

TEST_F(PortalWalkTest, ListsAndCodesKeepTheirCapacities)
{
    PortalRegion crowded(InternedName("hall"), 150);
    for (int i = 0; i < 70; ++i) {
        crowded.portals.emplace_back();
        crowded.portals.back().plane = {1, 0, 0, -100, 0};
    }
    PortalWalk walk;
    walk.Begin({0, 0, 0}, transform, portals, &block, kInstance);
    crowded.Visit(walk, 0);
    EXPECT_EQ(walk.levelCounts[1], PortalWalk::kPortalsPerLevel);
    EXPECT_EQ(walk.levels[1][63], &crowded.portals[63]);

    VisiblePortalCodes codes;
    for (int32_t i = 0; i < 33; ++i)
        codes.Append(i);
    EXPECT_EQ(codes.count, 32);
    EXPECT_FALSE(codes.Contains(32));
}

} // namespace
