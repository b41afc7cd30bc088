// What the program's parts hand the world-server session it makes.
#include "vlclient/shell/ProgramVorlaneUIParts.h"
#include "game_objects/model/HackRules.h"
#include "testkit/FatalErrorRecorder.h"
#include "utils/DatabaseManager.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/shell/ProgramVorlaneGameParts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(ProgramVorlaneUIParts, TheWorldSessionJudgesHacksByTheObjectModelsRulesAndFillsTheOneZoneData)
{
    ProgramVorlaneUIParts parts;
    const std::unique_ptr<VlComm> comm = parts.CreateVlComm();
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(comm->GetTargets().hackRules, &ObjectHackRules::Instance());
    // The building and hot-spot messages reach the zone data the game controller reads.
    ASSERT_NE(comm->GetTargets().zoneData, nullptr);
    EXPECT_EQ(comm->GetTargets().zoneData, parts.GetGameParts().GetZoneData());
    // The zone data read its files through the file database it made; a new process would have neither.
    ClientZoneDataManager::Destroy();
    DatabaseManager::Destroy();
}

// A load-map message's training switch is the options' training bit, which the training-mode test reads.
TEST(ProgramVorlaneGameParts, TheTrainingSwitchSetsAndClearsTheOptionsTrainingBit)
{
    ClientOptions& options = ClientOptions::Global();
    const uint32_t saved = options.featureFlags;
    ProgramVorlaneGameParts parts;
    parts.SetTrainingOption(true);
    EXPECT_TRUE(options.IsEngineFeatureEnabled(kFeatureTraining));
    parts.SetTrainingOption(false);
    EXPECT_FALSE(options.IsEngineFeatureEnabled(kFeatureTraining));
    EXPECT_EQ(options.featureFlags, saved & ~kFeatureTraining);
    options.featureFlags = saved;
}

} // namespace

// The program's HUD has a maker for every window; without one, its start ends with a fatal error that names
// the window, and no HUD is made.
TEST(ProgramVorlaneUIParts, TheHudStartsOnlyWithEveryWindowsMaker)
{
    EXPECT_EQ(ProgramVorlaneUIParts::HudClasses().FirstMissing(), nullptr);
    testkit::FatalErrorRecorder fatal;
    HUDClasses classes = ProgramVorlaneUIParts::HudClasses();
    classes.radar = nullptr;
    EXPECT_EQ(ProgramVorlaneUIParts::MakeHud(std::move(classes)), nullptr);
    ASSERT_EQ(fatal.Texts().size(), 1u);
    EXPECT_NE(fatal.Texts()[0].find("no maker for its window \"radar\""), std::string::npos)
        << fatal.Texts()[0];
    HUDClasses panes = ProgramVorlaneUIParts::HudClasses();
    panes.trade = nullptr;
    EXPECT_STREQ(panes.FirstMissing(), "trade");
}
