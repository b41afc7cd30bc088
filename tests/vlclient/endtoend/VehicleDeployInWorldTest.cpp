// A deployable vehicle in the running program: the player's soldier at its deployment point presses the use
// key (E), the loopback world server hears the deploy request, and its answer, the vehicle deploying, unfolds
// the vehicle's rig until it stands deployed. A base that cloaks by range, deployed, fades with the soldier's
// distance from it and shows whole up close.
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

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-vehicle-deploy-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kBaseGuid = 400;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
// At 50 ms a frame the limit of 600 frames stands for 30 seconds, against the 2 seconds the rig
// needs to unfold.
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr int32_t kEmpire = 0;

// With the test's own lines for the base.
testkit::AdbWriter Definitions(const std::vector<std::string>& extra = {})
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    // A mobile base (kind 0) whose one jack unfolds 90 degrees at 45 a second, with its deployment point at
    // its centre.
    auto& base = adb.Section("ams");
    // The jack turns 90 degrees at 45 a second, so deploying takes 2 seconds, or 40 frames of 50
    // ms. The one mount zone refers to mount point 1, the number the use-key test expects back in
    // the request.
    base.Line("add_resource ams")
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
    // Each extra line holds only a property's name and value: "range_based_cloak 40" becomes
    // "add_property ams range_based_cloak 40".
    for (const std::string& line : extra)
        base.Line("add_property ams " + line);
    return adb;
}

// Builds the soldier and the base in an object manager of its own and writes both into one buffer,
// the soldier first. The classes have to be the ones the program is set up with, so both fixtures
// pass equal definitions to SetUpPlayer and to this function. If either object can't be created
// the result is empty.
std::vector<uint8_t> Records(const testkit::AdbWriter& classes)
{
    testkit::DefinitionsFixture definitions(classes);
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* base = manager.Create("ams", kBaseGuid);
    if (soldier == nullptr || base == nullptr)
        return {};
    // Everything the records should carry is set before they are appended below, as they are
    // written from the objects as they stand then.
    soldier->SetPosition(kSoldierAt);
    soldier->SetEmpire(kEmpire);
    static_cast<Avatar*>(soldier)->SetName(u"Able");
    static_cast<Avatar*>(soldier)->SetArmorType(Avatar::kArmorLite, 0);
    // This is only a starting place: each test moves the base in front of the soldier at frame 20.
    base->SetPosition(kSoldierAt + Vector3d{30.0f, 0.0f, 0.0f});
    base->SetEmpire(kEmpire);
    std::vector<uint8_t> records;
    endtoend::AppendCreateRecord(records, *soldier);
    endtoend::AppendCreateRecord(records, *base);
    return records;
}

class VehicleDeployInWorldTest : public endtoend::PlayerAtHandTest {
protected:
    void SetUp() override { SetUpPlayer(kToken, Definitions(), kSoldierGuid, Records(Definitions())); }

    // The deploy requests the world server received: the soldier, the vehicle, the state and the point.
    struct DeployRequest {
        uint16_t avatar = 0;
        uint16_t vehicle = 0;
        int32_t state = 0;
        // Filled from the message's general argument, which for this request holds the deployment
        // point's number.
        int32_t point = 0;
    };
    // Builds a new list from everything received so far on each call, so asking every frame counts
    // no request twice and the last call covers the whole run.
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
    // Stays -1 if no answer ever takes effect, which no expected deploy state equals.
    int32_t stateWhenAnswered = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the base stands before the soldier", "E pressed at its deployment point",
         "the world server hears the deploy request", "the server's answer starts the deploy",
         "the rig unfolds and the base stands deployed"},
        [&](testkit::StepTrace& t) {
            // Both objects are looked up again each frame, and frames count only once both exist,
            // so the frame numbers below are measured from then.
            GameObject* soldier = Object(kSoldierGuid);
            auto* base = static_cast<Vehicle*>(Object(kBaseGuid));
            if (soldier == nullptr || base == nullptr)
                return;
            ++frame;
            // The first step named above is number 4 and the last is 8. Each frame handles one
            // step and returns.
            if (t.Next() == 4) {
                if (frame == 20)
                    PlaceAhead(*base, *soldier, 1.5f);
                // Leaves ten frames, half a second, after the base is moved to 1.5 units ahead,
                // well within its use radius of 10.
                t.Check(frame > 30);
                return;
            }
            if (t.Next() == 5) {
                t.Check(Tap(SDL_SCANCODE_E));
                return;
            }
            if (t.Next() == 6) {
                // The test speaks for the server here. The passed check moves on to step 7, so the
                // answer goes out once.
                if (t.Check(!DeployRequests().empty())) {
                    DeployRequestMessage answer(kSoldierGuid, kBaseGuid, 0, 2);
                    client.world.SendRecords({&answer});
                }
                return;
            }
            if (t.Next() == 7) {
                // Any state but 0 passes, so a wrong one is recorded and reported by the
                // comparison at the end instead of running out the frames.
                if (t.Check(base->GetDeployState() != 0))
                    stateWhenAnswered = base->GetDeployState();
                return;
            }
            // State 3 is reached only after the unfolding, about 40 frames after state 2.
            t.Check(base->GetDeployState() == 3);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    const std::vector<DeployRequest> requests = DeployRequests();
    // Has to stop the test on a mismatch, since the lines below index the first request. One press
    // must give exactly one request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].avatar, kSoldierGuid);
    EXPECT_EQ(requests[0].vehicle, kBaseGuid);
    EXPECT_EQ(requests[0].state, 2) << "deploy";
    EXPECT_EQ(requests[0].point, 1) << "the deployment point's number";
    EXPECT_EQ(stateWhenAnswered, 2) << "deploying, until the rig has unfolded";
}

// A base that cloaks by range once deployed: seen from within 40 units and beyond 15 it shows as much of
// itself as the player is near (a quarter from 30 units), and from within 15 it shows whole.
class RangeCloakedBaseInWorldTest : public VehicleDeployInWorldTest {
protected:
    void SetUp() override
    {
        // Replaces the parent's set-up instead of adding to it, so the player is set up once, with
        // the cloaking class in both the definitions and the records.
        const testkit::AdbWriter classes =
            Definitions({"range_based_cloak 40", "range_based_cloak_minimum 15"});
        SetUpPlayer(kToken, classes, kSoldierGuid, Records(classes));
    }
    // The run can end between the press of W in step 6 and its release in step 7, so the key is
    // let go here as well.
    void TearDown() override { testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false); }
};

TEST_F(RangeCloakedBaseInWorldTest, TheDeployedBaseFadesWithTheDistanceAndShowsWholeUpClose)
{
    // Has to lie between 15 and 40 for a partial cloak, and kQuarterLook depends on it: at 20
    // units the look would be 50 percent, or 128.
    constexpr float kFar = 30.0f;
    // The cloak look at 30 of 40 units: 25 percent of the way from the class's look at rest (0) to its look
    // at speed (100), at 2.56 alpha a percent.
    constexpr int32_t kQuarterLook = 64;
    int32_t opacityBeforeDeploy = -1;
    int32_t farOpacity = -1;
    float nearDistance = -1.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the base stands 30 units before the soldier, whole", "the world server deploys it",
         "seen from 30 units it shows a quarter of itself",
         "the soldier walks up to it: within 15 it is whole"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            auto* base = static_cast<Vehicle*>(Object(kBaseGuid));
            ClientGameObject* look = base != nullptr ? base->mClientObject : nullptr;
            if (soldier == nullptr || look == nullptr)
                return;
            ++frame;
            const Vector3d apart = base->mPosition - soldier->mPosition;
            // Measured over the ground only; a difference in height doesn't count.
            const float distance = std::hypot(apart.x, apart.y);
            switch (t.Next()) {
            case 4:
                if (frame == 20)
                    PlaceAhead(*base, *soldier, kFar);
                if (t.Check(frame > 30)) {
                    // Read before the deploy is sent and already at 30 units, within the cloak's
                    // range, so a whole base here shows that range alone doesn't cloak it.
                    opacityBeforeDeploy = look->GetOpacity();
                    // Sent without a key press, as the soldier stands far outside the use radius
                    // of 10.
                    DeployRequestMessage deploy(kSoldierGuid, kBaseGuid, 0, 2);
                    client.world.SendRecords({&deploy});
                }
                break;
            case 5:
                t.Check(base->GetDeployState() == 3);
                break;
            case 6:
                // Overwritten every frame until it matches, so values on the way to 64 don't fail
                // the test and a run that never gets there reports the last one seen.
                farOpacity = look->GetOpacity();
                if (t.Check(farOpacity == kQuarterLook))
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true);
                break;
            default:
                // Both must hold in the same frame: being whole further out doesn't count, nor
                // does being near while still faded.
                if (t.Check(distance < 15.0f && look->GetOpacity() == 255)) {
                    nearDistance = distance;
                    testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false);
                }
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << ": opacity " << farOpacity;
    EXPECT_EQ(opacityBeforeDeploy, 255) << "not deployed, it does not cloak";
    EXPECT_EQ(farOpacity, kQuarterLook);
    EXPECT_GT(nearDistance, 0.0f);
}

} // namespace
