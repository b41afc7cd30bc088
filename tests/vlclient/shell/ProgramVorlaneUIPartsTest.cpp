// What the program's parts hand the world-server session it makes.
#include "vlclient/shell/ProgramVorlaneUIParts.h"
#include "game_objects/model/HackRules.h"
#include "utils/DatabaseManager.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/shell/ProgramVorlaneGameParts.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVorlaneUIParts, TheWorldSessionJudgesHacksByTheObjectModelsRulesAndFillsTheOneZoneData)
{
    ProgramVorlaneUIParts parts;
    const std::unique_ptr<VlComm> comm = parts.CreateVlComm();
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(comm->GetTargets().hackRules, &ObjectHackRules::Instance());
    // The building and hot-spot messages reach the zone data the game controller reads.
    ASSERT_NE(comm->GetTargets().zoneData, nullptr);
    EXPECT_EQ(comm->GetTargets().zoneData, ProgramVorlaneGameParts::Instance().GetZoneData());
    // The zone data read its files through the file database it made; a new process would have neither.
    ClientZoneDataManager::Destroy();
    DatabaseManager::Destroy();
}

} // namespace
