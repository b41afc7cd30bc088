// A small map written by our own writers (map contents, meshes saved by the engine, keyword lists) loaded by
// the world controller through the engine seam and the client's world host (options, map loader) and drawn
// for one frame on the GL device under Mesa: read back, the sky lies above the horizon, the terrain below it,
// a placed object where the camera puts it, and a waypoint's number icon over the world.
#include "testkit/vlclient/SmallWorldMap.h"
#include "vlengine/TrainingMapWriter.h"
#include "vlengine/Waypoint.h"
#include "vlengine/WaypointCommands.h"

#include <gtest/gtest.h>

namespace {

using testkit::kSize;

TEST(WorldLoadGlTest, ASmallMapLoadsThroughTheEngineSeamAndDrawsSkyTerrainAndAnObject)
{
    testkit::Run run;
    ProjectedPoint crateAt, iconAt;
    {
        // One crate ahead of the camera, two others out of its view.
        testkit::SmallWorldMap map({{120, 128, 0}, {400, 40, 0}, {40, 200, 0}});
        ASSERT_TRUE(map.device);
        ASSERT_TRUE(map.IsLoaded());
        // A numbered waypoint far behind the crate and to the right; its icon is drawn 400 units above it, in
        // the sky at the top right of the view.
        ASSERT_TRUE(map.world->waypoints->AddWaypoint(InternedName("w1"), {300, -2, -300},
                                                      Waypoint::kInside | Waypoint::kNumberOne, 0xFFFFFFFF));
        // From the west, 6 units up, looking east at the crate.
        map.Look({40, 128, 6}, 0);
        map.Frame(0.02f);
        testkit::ReadFront(*map.device, run);
        // Where the camera puts the middle of the crate's west face (the crate stands 0.2 up).
        bool visible = false;
        RenderCore::Get()->ProjectToScreen({116, 128, 6}, crateAt, visible);
        EXPECT_TRUE(visible);
        RenderCore::Get()->ProjectToScreen({300, -2, 100}, iconAt, visible);
        EXPECT_TRUE(visible);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    const uint32_t top = run.At(kSize / 2, 2), bottom = run.At(kSize / 2, kSize - 3);
    const uint32_t crate = run.At(uint32_t(crateAt.x), uint32_t(crateAt.y));
    const uint32_t beside = run.At(2, uint32_t(crateAt.y));
    EXPECT_TRUE(testkit::Near(top, testkit::kSkyBlue, 8)) << std::hex << top;
    EXPECT_TRUE(testkit::Near(bottom, testkit::kGrassGreen, 8)) << std::hex << bottom;
    EXPECT_TRUE(testkit::Near(crate, testkit::kCrateRed, 8)) << std::hex << crate;
    EXPECT_TRUE(testkit::Near(beside, testkit::kSkyBlue, 8))
        << "beside the crate, the sky" << std::hex << beside;
}

// The generator's map with the start-up folder's materials: from the mission's start the player sees the sky,
// the checkered grass and the first crate ahead in their own colours.
TEST(WorldLoadGlTest, TheGeneratedTrainingMapDrawsFromTheMissionStart)
{
    testkit::Run run;
    ProjectedPoint crateAt;
    {
        testkit::SmallWorldMap map(testkit::SmallWorldMap::TrainingMap{});
        ASSERT_TRUE(map.device);
        ASSERT_TRUE(map.IsLoaded());
        const Vector3d start = TrainingMapWriter::kStart;
        // At eye height, looking east at the crate 48 units ahead.
        map.Look({start.x, start.y, start.z + 4}, 0);
        map.Frame(0.02f);
        testkit::ReadFront(*map.device, run);
        bool visible = false;
        const Vector3d crate = TrainingMapWriter::CratePositions()[0];
        RenderCore::Get()->ProjectToScreen({crate.x - 4, crate.y, crate.z + 4}, crateAt, visible);
        EXPECT_TRUE(visible);
    }
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    const uint32_t top = run.At(kSize / 2, 2), bottom = run.At(kSize / 2, kSize - 3);
    const uint32_t crate = run.At(uint32_t(crateAt.x), uint32_t(crateAt.y));
    EXPECT_TRUE(testkit::Near(top, TrainingMapWriter::kSkyColour, 8)) << std::hex << top;
    EXPECT_TRUE(testkit::Near(bottom, TrainingMapWriter::kGrassColour, 8) ||
                testkit::Near(bottom, TrainingMapWriter::kGrassLightColour, 8))
        << std::hex << bottom;
    EXPECT_TRUE(testkit::Near(crate, TrainingMapWriter::kCrateColour, 8)) << std::hex << crate;
}

} // namespace
