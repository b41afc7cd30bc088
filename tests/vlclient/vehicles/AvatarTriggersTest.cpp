// The soldier's reactions to the world's trigger surfaces that reach the objects around him, made by the
// client object manager as the game makes them: the orbital shuttle's ramp, a warpgate and a facility's
// barrier.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "vlclient/vehicles/ClientWarpgate.h"

#include "support/DrivingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kTriggerShuttleRamp = 4;
constexpr int32_t kTriggerWarpgate = 5;
constexpr int32_t kTriggerBarrier = 2;

class AvatarTriggersTest : public testing::Test, public testkit::DrivingFixture {};

// Walking into the shuttle's ramp: offline he is seated at once in the seat of the nearest mount zone and
// the shuttle takes his empire; online the seat is asked of the server.
TEST_F(AvatarTriggersTest, TheShuttleRampSeatsOfflineAndAsksTheServerOnline)
{
    definitions.Define("orbital_shuttle")
        .Set("type", "flightvehicle")
        .Set("mountpoint1_name", "pilot")
        .Set("mountpoint1_isdriver", "true")
        .Set("mountpoint2_name", "passenger")
        .Set("mountzone1_mountpointindexes", "2")
        .Set("mountzone1_location", "0 0 0");
    ClientAvatar& avatar = Player();
    avatar.GetGameObject()->SetEmpire(2);
    GameObject* shuttle = Create("orbital_shuttle");
    ASSERT_NE(shuttle, nullptr);
    const std::string seat =
        std::to_string(avatar.GetGuid()) + " " + std::to_string(shuttle->GetGuid()) + " 1";

    host.connected = false;
    EXPECT_TRUE(avatar.StartPathTravel({}, kTriggerShuttleRamp));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "mount locally " + seat), journal.end());
    EXPECT_EQ(shuttle->mEmpire, 2);
    EXPECT_TRUE(comm.sent.empty());

    host.connected = true;
    journal.clear();
    EXPECT_TRUE(avatar.StartPathTravel({}, kTriggerShuttleRamp));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "mount locally " + seat), 0);
    EXPECT_NE(comm.Last<MountVehicleMessage>(), nullptr);
    EXPECT_EQ(SentTypes(), std::vector<int>{PPT_MOUNTVEHICLE});
}

// A warpgate's surface holds the soldier back only while the gate blocks him: the contact's answer is the
// inverse of the gate's blocking; without a gate nothing holds.
TEST_F(AvatarTriggersTest, AWarpgateHoldsTheSoldierOnlyWhileItBlocks)
{
    definitions.Define("warpgate").Set("type", "warpgate");
    ClientAvatar& avatar = Player();
    avatar.GetGameObject()->SetEmpire(2);
    EXPECT_FALSE(avatar.StartPathTravel({}, kTriggerWarpgate)) << "no gate";
    GameObject* gate = Create("warpgate");
    ASSERT_NE(gate, nullptr);
    auto* warpgate = dynamic_cast<ClientWarpgate*>(gate->mClientObject);
    ASSERT_NE(warpgate, nullptr);
    ASSERT_FALSE(warpgate->IsBlocking()) << "a gate of no empire";
    EXPECT_TRUE(avatar.StartPathTravel({}, kTriggerWarpgate));
    // Another empire's gate, the soldier out of its range.
    gate->SetEmpire(1);
    ASSERT_TRUE(warpgate->IsBlocking());
    EXPECT_FALSE(avatar.StartPathTravel({}, kTriggerWarpgate));
}

// Running into a facility's barrier shows the barrier's arrival effect once, where the barrier stands; the
// contacts of the next second and a half show none, and none of them holds him.
TEST_F(AvatarTriggersTest, ABarrierShowsItsArrivalEffectOnce)
{
    definitions.Define("walled")
        .Set("type", "building")
        .Set("barrier1", "10 0 0")
        .Set("physicsbarrier1", "vehicle_wall");
    definitions.Define("barrier").Set("type", "barrier");
    ClientAvatar& avatar = Player();
    ASSERT_NE(Create("walled"), nullptr);
    manager->NotifyMapObjectsLoaded();
    avatar.GetGameObject()->mPosition = {9.0f, 0.0f, 0.0f};
    const auto effects = [&](const std::string& prefix) {
        return std::count_if(journal.begin(), journal.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(avatar.StartPathTravel({}, kTriggerBarrier));
        avatar.Update(0.1f);
    }
    EXPECT_EQ(effects("engine CreateEffect vehicle_wall"), 1);
    EXPECT_EQ(effects("engine CreateEffect vehicle_wall 10,0,0"), 1);
}

} // namespace
