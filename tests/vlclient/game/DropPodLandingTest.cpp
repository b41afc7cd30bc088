// The drop-pod landing search of the game controller over a drop-pod file from our writer and the client
// zone data's buildings: a free cell kept, the circle's edge inside, ties to the first collected, the missing
// file and the bounded search.
#include "GameControllerFixture.h"

#include "testkit/DiskFileDatabase.h"
#include "testkit/ZoneGridFiles.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/DropzonManager.h"
#include "vlclient/map/WarpgateOverlayObject.h"

namespace gametest {
namespace {

class DropPodLandingTest : public GameControllerTest {
protected:
    void SetUp() override
    {
        // An 8 x 8 grid of 1024-unit cells, each landing at its own centre.
        std::vector<std::pair<float, float>> cells;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                cells.emplace_back(column * 1024.0f + 512.0f, row * 1024.0f + 512.0f);
        files.Add("map01.droppod", testkit::DropPodFile(8192, 1024, cells));
        DropzonManager::Instance().SetAndLoadFilename("");
        ASSERT_TRUE(zones.ZoneDataManager::Initialize());
        parts.zoneData = &zones;
        parts.hud = &hud;
        MakeGame();
    }
    void TearDown() override { DropzonManager::Instance().SetAndLoadFilename(""); }
    void AddBuilding(int32_t guid, float x, float y, float radius, float factor = 1.0f, bool enabled = false)
    {
        auto* building = static_cast<WarpgateOverlayObject*>(zones.AddGenericBuildingInformation(1, guid, 4));
        ASSERT_NE(building, nullptr);
        building->position = {x, y, 0.0f};
        building->SetRadius(radius, factor, enabled);
    }

    testkit::DiskFileDatabase files;
    ClientZoneDataManager zones;
    RecordingHud hud{journal};
};

TEST_F(DropPodLandingTest, AFreeCellPositionIsTakenWithoutASearch)
{
    AddBuilding(1, 512.0f, 512.0f, 100.0f);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(game->FindDropPodLanding(1, 3500.0f, 3000.0f, x, y));
    EXPECT_EQ(x, 3584.0f);
    EXPECT_EQ(y, 3584.0f - 1024.0f);
    EXPECT_EQ(game->mDropPodX, x);
    EXPECT_EQ(game->mDropPodY, y);
    EXPECT_EQ(game->mDropPodGroundZ, 0.0f); // no terrain grid
}

TEST_F(DropPodLandingTest, TheCircleEdgeCountsAsInside)
{
    AddBuilding(1, 612.0f, 512.0f, 100.0f);
    EXPECT_TRUE(game->IsInsideZoneBuilding(1, 512.0f, 512.0f));
    EXPECT_FALSE(game->IsInsideZoneBuilding(1, 511.9f, 512.0f));
    AddBuilding(2, 4000.0f, 4000.0f, 50.0f, 3.0f, true); // the factor widens the circle
    EXPECT_TRUE(game->IsInsideZoneBuilding(1, 4150.0f, 4000.0f));
    EXPECT_FALSE(game->IsInsideZoneBuilding(2, 512.0f, 512.0f)); // no buildings in that zone
}

TEST_F(DropPodLandingTest, ACoveredCellMovesToTheNearestFreeOneAndTiesGoToTheFirstCollected)
{
    AddBuilding(1, 612.0f, 512.0f, 100.0f);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(game->FindDropPodLanding(1, 100.0f, 100.0f, x, y));
    // (1536, 512) and (512, 1536) lie as far from the picked point; the smaller x * 8192 + y is collected
    // first.
    EXPECT_EQ(x, 512.0f);
    EXPECT_EQ(y, 1536.0f);
}

TEST_F(DropPodLandingTest, AZoneWithoutCellsOrWithoutAFreeCellFails)
{
    float x = -1.0f;
    float y = -1.0f;
    EXPECT_FALSE(game->FindDropPodLanding(2, 100.0f, 100.0f, x, y));
    EXPECT_EQ(Lines("hud chat"), (std::vector<std::string>{"hud chat (@CouldNotLoadTFDBErr)"}));
    EXPECT_FALSE(game->FindDropPodLanding(0, 100.0f, 100.0f, x, y));

    journal.clear();
    AddBuilding(1, 4096.0f, 4096.0f, 100000.0f);
    EXPECT_FALSE(game->FindDropPodLanding(1, 100.0f, 8000.0f, x, y));
    EXPECT_EQ(Lines("hud chat"), (std::vector<std::string>{"hud chat (@CouldNotFindValidLandingPos)"}));
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(game->mDropPodX, 0.0f);
}

} // namespace
} // namespace gametest
