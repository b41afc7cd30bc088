// The program's start of an offline mission: the map load reads the selected mission's map and starts, the
// load's scheduled event starts the mission's script, and a change of the controlled object before then
// resets the engine.
#include "MissionScriptFixture.h"

#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/ProgramVorlaneGameParts.h"

#include <gtest/gtest.h>

namespace {

class OfflineMissionStartTest : public testkit::MissionScriptFixture {
protected:
    OfflineMissionStartTest()
    {
        training = OfflineTraining::Create();
        training->enabled = true;
        training->empire = 2;
        OfflineMission mission;
        mission.mapName = InternedName("map14");
        mission.scriptName = InternedName("lesson1.txt");
        mission.startPosition = {1.0f, 2.0f, 3.0f};
        mission.startHeading = 90;
        mission.startPositionVS = {10.0f, 0.0f, 0.0f};
        mission.startPositionNC = {20.0f, 0.0f, 0.0f};
        mission.startPositionTR = {30.0f, 0.0f, 0.0f};
        mission.startHeadingTR = 7;
        training->missions = {OfflineMission{}, mission};
        training->selectedMission = 1;
        files.Add("lesson1.txt", "$begin lesson1\n$wait 1000\n");
    }

    ProgramVorlaneGameParts parts;
    OfflineTraining* training = nullptr;
};

TEST_F(OfflineMissionStartTest, TheLoadReadsTheSelectedMission)
{
    OfflineTrainingMission mission;
    ASSERT_TRUE(parts.GetOfflineTrainingMission(mission));
    EXPECT_EQ(mission.map, "map14");
    EXPECT_FLOAT_EQ(mission.point.y, 2.0f);
    EXPECT_EQ(mission.yaw, 90);
    // Per empire in the order the load indexes them (2 - empire): VS, NC, TR.
    EXPECT_FLOAT_EQ(mission.empirePoints[0].x, 10.0f);
    EXPECT_FLOAT_EQ(mission.empirePoints[1].x, 20.0f);
    EXPECT_FLOAT_EQ(mission.empirePoints[2].x, 30.0f);
    EXPECT_EQ(mission.empireYaws[2], 7);
    EXPECT_EQ(mission.empire, 2);
    EXPECT_FALSE(mission.started);

    for (int32_t selected : {-1, 2}) {
        training->selectedMission = selected;
        EXPECT_FALSE(parts.GetOfflineTrainingMission(mission)) << selected;
    }
    training->selectedMission = 1;
    training->enabled = false;
    EXPECT_FALSE(parts.GetOfflineTrainingMission(mission));
}

TEST_F(OfflineMissionStartTest, TheScheduledStartRunsTheMissionsScript)
{
    parts.StartOfflineMission();
    EXPECT_TRUE(training->running);
    ASSERT_TRUE(engine->IsRunning());
    EXPECT_STREQ(engine->rootEvent->GetName().Text(), "lesson1");
    EXPECT_EQ(progress.ids, std::vector<int32_t>{159});

    // Once the mission runs, a new controlled object leaves it alone.
    parts.PrepareOfflineMission();
    EXPECT_TRUE(engine->IsRunning());
    // The script's end clears the running flag; from then on a new controlled object resets the engine.
    EXPECT_EQ(RunFrames(100, 0.25f), 5);
    EXPECT_FALSE(training->running);
    parts.PrepareOfflineMission();
    EXPECT_EQ(progress.ids.back(), 161);
}

TEST_F(OfflineMissionStartTest, AStartWithoutAMissionStartsNoScript)
{
    training->selectedMission = 5;
    parts.StartOfflineMission();
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_TRUE(progress.ids.empty());
}

} // namespace
