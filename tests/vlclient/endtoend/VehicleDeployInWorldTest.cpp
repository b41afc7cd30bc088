// A deployable vehicle in the running program: the player's soldier at its deployment point presses the use
// key (E), the loopback world server hears the deploy request, and its answer, the vehicle deploying, unfolds
// the vehicle's rig until it stands deployed.
#include "support/PlayerAtHandTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageTypes.h"
#include "messages/SpawnMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientGameObject.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-vehicle-deploy-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBaseGuid = 400;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int32_t kEmpire = 0;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    // A mobile base (kind 0) whose one jack unfolds 90 degrees at 45 a second, with its deployment point at
    // its centre.
    adb.Section("ams")
        .Line("add_resource ams")
        .Line("add_property ams type vehicle")
        .Line("add_property ams useradius 10")
        .Line("add_property ams canvehiclebedeployed true")
        .Line("add_property ams deploybonename jack")
        .Line("add_property ams deploymaxangle 90 0 0")
        .Line("add_property ams deployrate 45 0 0")
        .Line("add_property ams equipmentmountpoint1_name deploy")
        .Line("add_property ams equipmentmountpoint1_occupantnotneeded true")
        .Line("add_property ams equipmentmountzone1_location 0 0 0")
        .Line("add_property ams equipmentmountzone1_equipmentmountpointindexes 1");
    return adb;
}

std::vector<uint8_t> Records()
{
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* base = manager.Create("ams", kBaseGuid);
    if (soldier == nullptr || base == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    soldier->SetEmpire(kEmpire);
    static_cast<Avatar*>(soldier)->SetName(u"Able");
    static_cast<Avatar*>(soldier)->SetArmorType(Avatar::kArmorLite, 0);
    base->SetPosition(kSoldierAt + Vector3d{30.0f, 0.0f, 0.0f});
    base->SetEmpire(kEmpire);
    std::vector<uint8_t> records;
    endtoend::AppendCreateRecord(records, *soldier);
    endtoend::AppendCreateRecord(records, *base);
    return records;
}

class VehicleDeployInWorldTest : public endtoend::PlayerAtHandTest {
protected:
    void SetUp() override { SetUpPlayer(kToken, Definitions(), kSoldierGuid, Records()); }

    // The deploy requests the world server received: the soldier, the vehicle, the state and the point.
    struct DeployRequest {
        uint16_t avatar = 0;
        uint16_t vehicle = 0;
        int32_t state = 0;
        int32_t point = 0;
    };
    std::vector<DeployRequest> DeployRequests() const
    {
        std::vector<DeployRequest> requests;
        ForEachReceived<DeployRequestMessage>(PPT_DEPLOYREQUEST, [&](const DeployRequestMessage& message) {
            requests.push_back({message.GetAvatarGuid(), message.GetVehicleGuid(), message.GetState(),
                                message.GetArgument()});
        });
        return requests;
    }
};

TEST_F(VehicleDeployInWorldTest, TheUseKeyAtTheDeploymentPointAsksTheServerWhoseAnswerDeploysTheVehicle)
{
    int32_t stateWhenAnswered = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the base stands before the soldier", "E pressed at its deployment point",
         "the world server hears the deploy request", "the server's answer starts the deploy",
         "the rig unfolds and the base stands deployed"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            auto* base = static_cast<Vehicle*>(Object(kBaseGuid));
            if (soldier == nullptr || base == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                if (frame == 20)
                    PlaceAhead(*base, *soldier, 1.5f);
                t.Check(frame > 30);
                return;
            }
            if (t.Next() == 5) {
                t.Check(Tap(SDL_SCANCODE_E));
                return;
            }
            if (t.Next() == 6) {
                if (t.Check(!DeployRequests().empty())) {
                    DeployRequestMessage answer(kSoldierGuid, kBaseGuid, 0, 2);
                    client.world.SendRecords({&answer});
                }
                return;
            }
            if (t.Next() == 7) {
                if (t.Check(base->GetDeployState() != 0))
                    stateWhenAnswered = base->GetDeployState();
                return;
            }
            t.Check(base->GetDeployState() == 3);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    const std::vector<DeployRequest> requests = DeployRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].avatar, kSoldierGuid);
    EXPECT_EQ(requests[0].vehicle, kBaseGuid);
    EXPECT_EQ(requests[0].state, 2) << "deploy";
    EXPECT_EQ(requests[0].point, 1) << "the deployment point's number";
    EXPECT_EQ(stateWhenAnswered, 2) << "deploying, until the rig has unfolded";
}

} // namespace
