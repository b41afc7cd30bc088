// What the program's parts hand the world-server session it makes.
#include "vlclient/shell/ProgramVorlaneUIParts.h"
#include "game_objects/model/HackRules.h"
#include "vlclient/comm/VlComm.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVorlaneUIParts, TheWorldSessionJudgesHacksByTheObjectModelsRules)
{
    ProgramVorlaneUIParts parts;
    const std::unique_ptr<VlComm> comm = parts.CreateVlComm();
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(comm->GetTargets().hackRules, &ObjectHackRules::Instance());
}

} // namespace
