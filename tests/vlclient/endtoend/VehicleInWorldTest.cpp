// Vehicles in the running program with the loopback world server: another player's buggy, on the shipped
// four-wheeled physics, follows the states the world server sends of it; the player's soldier, seated by the
// world server in a buggy's driver seat, drives it with the keys and reports its states.
#include "support/WorldServerTest.h"

#include "support/VehicleClasses.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AttachmentMessages.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "messages/ObjectStateMessages.h"
#include "physics/Physics.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kToken = "e2e-token-vehicles-0123456789abc";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kOtherBuggyGuid = 311;
constexpr uint16_t kOwnBuggyGuid = 312;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kOtherFrom{60.0f, 60.0f, 1.5f};
const Vector3d kOwnFrom{46.0f, 40.0f, 1.5f};
constexpr float kOtherSpeed = 4.0f;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The class of the shipped four-wheeled physics template, whose wheels are the template's axles.
constexpr const char* kBuggy = "two_man_assault_buggy";

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    endtoend::DefineBuggy(adb, kBuggy, {"mountpoint2_name passenger"});
    return adb;
}

std::vector<uint8_t> CreateRecords(const std::vector<std::pair<uint16_t, Vector3d>>& buggies)
{
    std::vector<endtoend::Placement> placements{{"soldier", kSoldierGuid, kSoldierAt}};
    for (const auto& [guid, at] : buggies)
        placements.push_back({kBuggy, guid, at});
    return endtoend::CreateRecords(Definitions(), placements);
}

class VehicleInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override { entry.playerGuid = kSoldierGuid; }
    void Enter(const std::vector<std::pair<uint16_t, Vector3d>>& buggies)
    {
        entry.createRecords = CreateRecords(buggies);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }

    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    // The states of the vehicle the client reported to the world server, in order.
    std::vector<VehicleStateMessage::State> ReportedVehicleStates(uint16_t guid) const
    {
        std::vector<VehicleStateMessage::State> states;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            VehicleStateMessage message;
            if (!packet.empty() && packet[0] == PPT_VEHICLESTATE && message.UnpackFrom(packet.data(), packet.size()) &&
                message.GetState().guid == guid)
                states.push_back(message.GetState());
        }
        return states;
    }

    // RunInWorld for the soldier the world server seats in a seat of the player's buggy (0 the driver's, 1 the
    // passenger's), 20 frames after the way in: once he sits there, the play runs each frame with the frames
    // since he was seated.
    using SeatedPlay = std::function<void(testkit::StepTrace&, GameObject& soldier, GameObject& buggy, int since)>;
    testkit::StepTrace RunSeated(uint32_t seat, std::vector<std::string> steps, const SeatedPlay& play)
    {
        steps.insert(steps.begin(), seat == 0 ? "the world server seats the soldier in the driver's seat"
                                              : "the world server seats the soldier in the passenger's seat");
        int seatedAt = 0;
        const testkit::StepTrace trace = RunInWorld(
            entry, steps,
            [&](testkit::StepTrace& t) {
                GameObject* soldier = Object(kSoldierGuid);
                GameObject* buggy = Object(kOwnBuggyGuid);
                if (soldier == nullptr || buggy == nullptr)
                    return;
                ++frame;
                if (seatedAt == 0) {
                    if (frame == 20) {
                        MountVehicleMessage mount(kSoldierGuid, kOwnBuggyGuid, seat);
                        client.world.SendRecords({&mount});
                    }
                    if (t.Check(soldier->mParent == buggy &&
                                (seat != 0 || static_cast<Vehicle*>(buggy)->IsDriver(soldier))))
                        seatedAt = frame;
                    return;
                }
                play(t, *soldier, *buggy, frame - seatedAt);
            },
            kMaxFrames, kFrameMs);
        RecordProperty("reached", trace.Describe());
        EXPECT_EQ(exitCode, 0);
        return trace;
    }

    Entry entry;
    int frame = 0;
};

TEST_F(VehicleInWorldTest, AnotherPlayersVehicleFollowsTheServersStates)
{
    Enter({{kOtherBuggyGuid, kOtherFrom}});
    float lastSentX = kOtherFrom.x;
    int lastSentFrame = 0;
    std::vector<float> seen;
    float expected = 0.0f;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the other buggy drives where the server's states take it"},
        [&](testkit::StepTrace& t) {
            const int at = frame++;
            if (at % 5 == 0 && at / 5 < 8) {
                VehicleStateMessage::State state;
                state.guid = kOtherBuggyGuid;
                const float seconds = float(at * int(kFrameMs)) * 0.001f;
                state.position = {kOtherFrom.x + kOtherSpeed * seconds, kOtherFrom.y, kOtherFrom.z};
                state.velocity = {kOtherSpeed, 0.0f, 0.0f};
                VehicleStateMessage message(state);
                client.world.SendRecords({&message});
                lastSentX = state.position.x;
                lastSentFrame = at;
            }
            GameObject* other = Object(kOtherBuggyGuid);
            if (other == nullptr)
                return;
            seen = {other->mPosition.x, other->mPosition.y};
            expected = lastSentX + kOtherSpeed * float((at - lastSentFrame) * int(kFrameMs)) * 0.001f;
            t.Check(at >= 42);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0], kOtherFrom.x + 5.0f);
    // Steered at twice its distance a second, it trails the extrapolation by half its speed, give or take.
    EXPECT_NEAR(seen[0], expected - kOtherSpeed * 0.5f, 0.5f);
    EXPECT_NEAR(seen[1], kOtherFrom.y, 0.5f);
}

// The world server seats the player's soldier in the buggy's driver seat; the buggy stays where it stands
// until W is held, which drives it forward on the physics (the buggy faces along y); the states the client
// reports advance with it, and W released lets it roll to a stop.
TEST_F(VehicleInWorldTest, TheSeatedDriverDrivesTheBuggyWithTheKeysAndReportsItsStates)
{
    Enter({{kOwnBuggyGuid, kOwnFrom}});
    constexpr int kSettleFrames = 20;
    constexpr int kDriveFrames = 60;
    constexpr int kStopFrames = 120;
    Vector3d start;
    Vector3d driven;
    Vector3d stopped;
    size_t reportsBeforeDrive = 0;
    size_t reportsAtRelease = 0;
    float speedAtRelease = 0.0f;
    float speedAtStop = -1.0f;
    std::string atRelease;
    bool keysPushed = true;
    const testkit::StepTrace trace = RunSeated(
        0, {"W held drives the buggy forward", "W released, the buggy rolls to a stop"},
        [&](testkit::StepTrace& t, GameObject& soldier, GameObject& buggy, int since) {
            ClientGameObject* vehicle = buggy.mClientObject;
            if (since == kSettleFrames) {
                start = buggy.mPosition;
                reportsBeforeDrive = ReportedVehicleStates(kOwnBuggyGuid).size();
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true) && keysPushed;
            }
            if (since == kSettleFrames + kDriveFrames) {
                driven = buggy.mPosition;
                reportsAtRelease = ReportedVehicleStates(kOwnBuggyGuid).size();
                speedAtRelease = vehicle != nullptr ? vehicle->GetForwardSpeed() : 0.0f;
                if (auto* own = dynamic_cast<ClientVehicle*>(vehicle)) {
                    Physics* physics = own->GetPhysics();
                    auto* avatar = dynamic_cast<ClientAvatar*>(soldier.mClientObject);
                    atRelease = "local " + std::to_string(own->IsLocallyControlled()) + " target " +
                                std::to_string(own->GetTargetThrottle()) + " current " +
                                std::to_string(own->GetCurrentThrottle()) + " flags " +
                                std::to_string(own->GetDriveFlags()) + " physics " +
                                std::to_string(physics != nullptr) + " simulated " +
                                std::to_string(physics != nullptr && (physics->IsActive() || physics->IsEnabled())) +
                                " busy " +
                                std::to_string(avatar != nullptr && avatar->HasControlFlag(AvatarFlags::kControlBusy)) +
                                " wheels " + std::to_string(own->GetWheels().size()) + " factory " +
                                std::to_string(ClientObjectHost::Get().GetPhysicsFactory() != nullptr) + " has " +
                                std::to_string(own->HasPhysics()) + " template " +
                                own->GetPhysicsTemplateName().Text();
                }
                keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false) && keysPushed;
                t.Check(true);
            }
            if (since == kSettleFrames + kDriveFrames + kStopFrames) {
                stopped = buggy.mPosition;
                speedAtStop = vehicle != nullptr ? vehicle->GetForwardSpeed() : -1.0f;
                t.Check(true);
            }
        });
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(keysPushed);

    // Seated, it stood where the server made it.
    EXPECT_NEAR(start.x, kOwnFrom.x, 0.5f) << start.y;
    EXPECT_NEAR(start.y, kOwnFrom.y, 0.5f);

    // Three seconds of throttle take it several units along its nose, hardly across.
    EXPECT_GT(driven.y - start.y, 5.0f) << atRelease << "; from (" << start.x << ", " << start.y << ") to (" << driven.x << ", "
                                        << driven.y << ")";
    EXPECT_NEAR(driven.x, start.x, 1.0f);
    EXPECT_GT(speedAtRelease, 2.0f);

    // The reports of the drive advance along y with the buggy, each past the one before.
    const std::vector<VehicleStateMessage::State> states = ReportedVehicleStates(kOwnBuggyGuid);
    ASSERT_GT(reportsAtRelease, reportsBeforeDrive + 5);
    for (size_t i = reportsBeforeDrive + 2; i < reportsAtRelease; ++i)
        EXPECT_GT(states[i].position.y, states[i - 1].position.y) << "report " << i;
    EXPECT_NEAR(states[reportsAtRelease - 1].position.y, driven.y, 1.0f);

    // Released, it comes to rest: the last reports stand still, where the buggy stands.
    ASSERT_GT(states.size(), reportsAtRelease + 5);
    EXPECT_GT(stopped.y, driven.y);
    EXPECT_NEAR(states.back().position.y, states[states.size() - 3].position.y, 0.05f);
    EXPECT_NEAR(states.back().position.y, stopped.y, 0.1f);
    EXPECT_NEAR(speedAtStop, 0.0f, 0.1f);
}

// The world server seats the soldier in the buggy's passenger seat; at rest, Bail Vehicle (Ctrl+E) asks the
// server once to let him out.
TEST_F(VehicleInWorldTest, APassengerAtRestBailsWithCtrlEAndTheServerHearsOneDismount)
{
    Enter({{kOwnBuggyGuid, kOwnFrom}});
    bool keysPushed = true;
    const testkit::StepTrace trace =
        RunSeated(1, {"Ctrl+E pressed and released", "a second passes"},
                  [&](testkit::StepTrace& t, GameObject&, GameObject&, int since) {
                      if (since == 10) {
                          keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_LCTRL, true) && keysPushed;
                          keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_E, true) && keysPushed;
                      }
                      if (since == 14) {
                          keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_E, false) && keysPushed;
                          keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_LCTRL, false) && keysPushed;
                          t.Check(true);
                      }
                      if (since == 34)
                          t.Check(true);
                  });
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(keysPushed);
    std::vector<uint16_t> dismounted;
    for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
        DismountVehicleMessage message;
        if (!packet.empty() && packet[0] == PPT_DISMOUNTVEHICLE && message.UnpackFrom(packet.data(), packet.size()))
            dismounted.push_back(message.GetGuid());
    }
    EXPECT_EQ(dismounted, std::vector<uint16_t>{kSoldierGuid});
}

TEST_F(VehicleInWorldTest, ThePassengerMovedToTheDriversSeatDrivesAndMovedBackLeavesItEmpty)
{
    Enter({{kOwnBuggyGuid, kOwnFrom}});
    bool driverSent = false;
    bool passengerSent = false;
    const testkit::StepTrace trace = RunSeated(
        1, {"the world server moves him to the driver's seat: he drives", "and back: nobody drives"},
        [&](testkit::StepTrace& t, GameObject& soldier, GameObject& buggy, int since) {
            auto& vehicle = static_cast<Vehicle&>(buggy);
            if (since < 5)
                return;
            const bool driving = vehicle.GetDriver() == &soldier && vehicle.GetSeatOccupant(1) == nullptr &&
                                 buggy.mController == &soldier && vehicle.GetOwner() == &soldier;
            if (!driverSent) {
                driverSent = true;
                ObjectAttachMessage attach(kOwnBuggyGuid, kSoldierGuid, 0);
                client.world.SendRecords({&attach});
                return;
            }
            if (!passengerSent) {
                if (t.Check(soldier.mParent == &buggy && driving)) {
                    passengerSent = true;
                    ObjectAttachMessage attach(kOwnBuggyGuid, kSoldierGuid, 1);
                    client.world.SendRecords({&attach});
                }
                return;
            }
            t.Check(soldier.mParent == &buggy && soldier.mSlotIndex == 1 &&
                    vehicle.GetSeatOccupant(1) == &soldier && !vehicle.HasDriver() &&
                    buggy.mController == nullptr);
        });
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

// The seated driver holds W from 20 frames after he was seated, and other keys at planned frames counted from
// there: the buggy's path, one position a frame from W on, and the direction it travels (degrees
// counterclockwise from +x; it faces +y).
class VehicleTurnInWorldTest : public VehicleInWorldTest {
protected:
    struct KeyAt {
        int frame;
        SDL_Scancode key;
        bool down;
    };

    std::vector<Vector3d> DriveWith(const std::vector<KeyAt>& keys, int frames)
    {
        Enter({{kOwnBuggyGuid, kOwnFrom}});
        std::vector<Vector3d> path;
        bool keysPushed = true;
        const testkit::StepTrace trace = RunSeated(
            0, {"W held, then the planned keys"}, [&](testkit::StepTrace& t, GameObject&, GameObject& buggy, int since) {
                const int at = since - 20;
                if (at < 0)
                    return;
                if (at == 0)
                    keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, true) && keysPushed;
                for (const KeyAt& key : keys)
                    if (key.frame == at)
                        keysPushed = testkit::HeadlessClient::HoldKey(key.key, key.down) && keysPushed;
                path.push_back(buggy.mPosition);
                auto* own = dynamic_cast<ClientVehicle*>(buggy.mClientObject);
                steering.push_back({static_cast<Vehicle&>(buggy).mSteeringInput, own != nullptr ? own->GetSteeringAngle() : 0});
                if (t.Check(at == frames))
                    keysPushed = testkit::HeadlessClient::HoldKey(SDL_SCANCODE_W, false) && keysPushed;
            });
        EXPECT_TRUE(trace.IsDone()) << trace.Describe();
        EXPECT_TRUE(keysPushed);
        return path;
    }

    // The steering input and the wheels' steering angle (angle units, to the left positive), a pair a frame
    // from W on.
    std::vector<std::pair<float, int32_t>> steering;

    static float Heading(const std::vector<Vector3d>& path, int at)
    {
        if (at < 2 || size_t(at) >= path.size())
            return 0.0f;
        const Vector3d& to = path[size_t(at)];
        const Vector3d& from = path[size_t(at - 2)];
        return std::atan2(to.y - from.y, to.x - from.x) * 57.29578f;
    }

    static constexpr int kRollFrames = 30;
    static constexpr int kTurnFrames = 20;

    // W to get the buggy rolling along its nose, then the turning key with it for a second: the heading
    // before and after.
    std::pair<float, float> TurnWith(SDL_Scancode key)
    {
        const std::vector<Vector3d> path = DriveWith({{kRollFrames, key, true}, {kRollFrames + kTurnFrames, key, false}},
                                                     kRollFrames + kTurnFrames);
        if (path.size() <= size_t(kRollFrames + kTurnFrames))
            return {0.0f, 0.0f};
        EXPECT_NEAR(path[size_t(kRollFrames)].x, kOwnFrom.x, 0.5f);
        return {Heading(path, kRollFrames), Heading(path, kRollFrames + kTurnFrames)};
    }
};

TEST_F(VehicleTurnInWorldTest, TurnLeftOnATurnsTheRollingBuggyCounterclockwise)
{
    const auto [before, after] = TurnWith(SDL_SCANCODE_A);
    EXPECT_NEAR(before, 90.0f, 3.0f);
    EXPECT_GT(after, before + 10.0f) << before << " " << after;
}

TEST_F(VehicleTurnInWorldTest, TurnRightOnDTurnsTheRollingBuggyClockwise)
{
    const auto [before, after] = TurnWith(SDL_SCANCODE_D);
    EXPECT_NEAR(before, 90.0f, 3.0f);
    EXPECT_LT(after, before - 10.0f) << before << " " << after;
}

// Turning left, the driver lets go of A and presses D in the same frame: the steering input is right's from
// the next frame on (the released key counts until its frame ends), the wheels take their lock to the right
// at once, and the buggy bends back clockwise.
TEST_F(VehicleTurnInWorldTest, TurnLeftSwappedForTurnRightInOneFrameSteersRightFromTheNextFrame)
{
    constexpr int kSwap = kRollFrames + kTurnFrames;
    constexpr int kAfter = 40;
    const std::vector<Vector3d> path =
        DriveWith({{kRollFrames, SDL_SCANCODE_A, true}, {kSwap, SDL_SCANCODE_A, false}, {kSwap, SDL_SCANCODE_D, true},
                   {kSwap + kAfter, SDL_SCANCODE_D, false}},
                  kSwap + kAfter);
    ASSERT_GT(steering.size(), size_t(kSwap + kAfter));
    const auto input = [&](int at) { return steering[size_t(at)].first; };
    const auto wheel = [&](int at) { return steering[size_t(at)].second; };
    EXPECT_EQ(input(kSwap + 1), 1.0f);
    EXPECT_EQ(input(kSwap + 2), -1.0f);
    EXPECT_GT(wheel(kSwap + 2), 0);
    for (int at = kSwap + 3; at <= kSwap + 16; ++at)
        EXPECT_LT(wheel(at), 0) << "frame " << at - kSwap << " after the swap";
    float peak = 0.0f;
    for (int at = kSwap; at <= kSwap + kAfter; ++at)
        peak = std::max(peak, Heading(path, at));
    EXPECT_GT(Heading(path, kSwap), 100.0f);
    EXPECT_LT(Heading(path, kSwap + kAfter), peak - 10.0f);
}

} // namespace
