// The offline training state: the mission list read by its own commands, the start lines, and the progress
// file read at creation and written once an empire is chosen.
#include "vlclient/scripting/OfflineTraining.h"

#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OfflineTrainingTest : ::testing::Test {
    testkit::TempDir dir;
    std::string start = platform::CurrentDirectory();
    CommandParser parser;

    OfflineTrainingTest()
    {
        platform::ChangeDirectory(dir.Path());
        // The training state and the file database over this folder, not ones an earlier user left.
        OfflineTraining::Destroy();
        DatabaseManager::Destroy();
    }
    ~OfflineTrainingTest() override
    {
        OfflineTraining::Destroy();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(start);
    }
};

// A console command of another family.
struct Probe final : CommandHandler {
    Probe() { AddToken(InternedName("probe"), 0); }
    void CommandCallback(int, const std::vector<std::string>&) override { ++calls; }
    int calls = 0;
};

void ExpectStart(const Vector3d& position, int32_t heading, const Vector3d& wanted, int32_t wantedHeading,
                 const char* what)
{
    EXPECT_FLOAT_EQ(position.x, wanted.x) << what;
    EXPECT_FLOAT_EQ(position.y, wanted.y) << what;
    EXPECT_FLOAT_EQ(position.z, wanted.z) << what;
    EXPECT_EQ(heading, wantedHeading) << what;
}

TEST_F(OfflineTrainingTest, TheListRunsOnlyItsOwnCommandsAndMakesOneMissionPerBlock)
{
    // Other commands are refused while the list runs; the map line with two names is ignored.
    Probe probe;
    dir.Write(OfflineTraining::kMissionList, "$offline_map lost\n"
                                             "$offline_begin\n"
                                             "$offline_map z1\n"
                                             "$offline_map z2 extra\n"
                                             "$offline_script training1.txt\n"
                                             "probe\n"
                                             "$offline_end\n"
                                             "$offline_end\n");
    OfflineTraining* training = OfflineTraining::Create();
    EXPECT_EQ(OfflineTraining::Create(), training);
    training->RunTrainingList();
    ASSERT_EQ(training->missions.size(), 1u);
    const OfflineMission& mission = training->missions[0];
    EXPECT_STRCASEEQ(mission.mapName.Text(), "z1"); // interned: the first spelling met wins
    EXPECT_STRCASEEQ(mission.scriptName.Text(), "training1.txt");
    ExpectStart(mission.startPosition, mission.startHeading, {4000, 4000, 400}, 0, "unset start");
    EXPECT_EQ(training->GetPendingMission(), nullptr);
    // The console takes every command again afterwards.
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(parser.SecureHandler1(), nullptr);
    parser.ExecuteLine("probe");
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(OfflineTrainingTest, StartLinesSetTheirOwnStartWithDefaultsForMissingArguments)
{
    OfflineTraining* training = OfflineTraining::Create();
    struct Case {
        const char* line;
        const char* which;
        Vector3d position;
        int32_t heading;
    } cases[] = {
        {"$offline_start 100", "general", {100, 4000, 400}, 0},
        {"$offline_start_vs 1 2 3 90", "vs", {1, 2, 3}, 90},
        {"$offline_start_tr", "tr", {4000, 4000, 400}, 0},
        {"$offline_start_nc -1.5e1 x 7 -9", "nc", {-15, 0, 7}, -9},
        {"$offline_start 1 2 3 4 5", "general", {4000, 4000, 400}, 0}, // too many: nothing
    };
    for (const Case& c : cases) {
        parser.ExecuteLine("$offline_begin");
        parser.ExecuteLine("$offline_start_vs 5 5 5 5"); // so that a line changing nothing shows
        parser.ExecuteLine(c.line);
        const OfflineMission& m = *training->GetPendingMission();
        const std::string which = c.which;
        if (which == "general")
            ExpectStart(m.startPosition, m.startHeading, c.position, c.heading, c.line);
        if (which == "vs")
            ExpectStart(m.startPositionVS, m.startHeadingVS, c.position, c.heading, c.line);
        else
            ExpectStart(m.startPositionVS, m.startHeadingVS, {5, 5, 5}, 5, c.line);
        if (which == "tr")
            ExpectStart(m.startPositionTR, m.startHeadingTR, c.position, c.heading, c.line);
        if (which == "nc")
            ExpectStart(m.startPositionNC, m.startHeadingNC, c.position, c.heading, c.line);
    }
}

TEST_F(OfflineTrainingTest, ProgressIsReadAtCreationAndWrittenOnlyOnceAnEmpireIsChosen)
{
    struct Case {
        std::string bytes; // "<none>": no file
        int32_t level;
        bool firstTime;
    } cases[] = {
        {"<none>", 1, true},
        {std::string("\x03\x00\x00\x00\x00", 5), 3, false},
        {std::string("\x07\x01\x00\x00\x02", 5), 263, true}, // a non-zero flag byte is true
        {std::string("\x09\x00\x00", 3), 1, true},           // too short: the defaults
    };
    for (const Case& c : cases) {
        platform::RemoveFile(OfflineTraining::kProgressFile);
        if (c.bytes != "<none>")
            dir.Write(OfflineTraining::kProgressFile, c.bytes);
        OfflineTraining* training = OfflineTraining::Create();
        EXPECT_EQ(training->levelReached, c.level) << c.level;
        EXPECT_EQ(training->firstTime, c.firstTime) << c.level;
        OfflineTraining::Destroy();
        EXPECT_EQ(OfflineTraining::Get(), nullptr);
    }

    // A fresh install writes nothing until an empire is chosen; then Save and Create round-trip.
    platform::RemoveFile(OfflineTraining::kProgressFile);
    OfflineTraining* training = OfflineTraining::Create();
    training->levelReached = 4;
    EXPECT_FALSE(training->Save());
    OfflineTraining::Destroy();
    EXPECT_FALSE(platform::IsRegularFile(dir.File(OfflineTraining::kProgressFile)));
    training = OfflineTraining::Create();
    training->levelReached = 4;
    training->firstTime = false;
    training->empire = 1;
    ASSERT_TRUE(training->Save());
    EXPECT_EQ(dir.Read(OfflineTraining::kProgressFile), std::string("\x04\x00\x00\x00\x00", 5));
    training->levelReached = 5;
    OfflineTraining::Destroy(); // saves again
    training = OfflineTraining::Create();
    EXPECT_EQ(training->levelReached, 5);
    EXPECT_FALSE(training->firstTime);
}

} // namespace
