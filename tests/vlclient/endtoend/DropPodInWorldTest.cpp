// A drop pod in the running program with the loopback world server: the world server makes a pod, seats the
// player's soldier at its controls and launches it 40 above the grass; the program's pod enters its fall at
// the launch point, falls on its physics, and once it has touched down the world server receives its grounded
// state. Launched higher, the player watches the fall without the interface, the grounded pod's camera
// circles it as its seat says, two seconds after the touchdown the pod lets him out by itself, asking the
// world server, and out of the pod he has the interface again.
#include "support/WorldServerTest.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/DropPodMessages.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "messages/ObjectStateMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "ui/core/UIPage.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-drop-pod-0123456789abc";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kPodGuid = 333;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kPodAt{46.0f, 40.0f, 1.5f};
// The launch: 40 above the grass, straight down; the pod settles from 2 above the ground ("flightminheight").
const Vector3d kLaunchAt{46.0f, 44.0f, 40.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The seat's camera around the grounded pod: three eighths of a turn from its heading, 5 away.
constexpr float kSeatCameraSector = 3.0f;
constexpr float kSeatCameraRadius = 5.0f;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("droppod")
        .Line("add_resource droppod")
        .Line("add_property droppod type flightvehicle")
        .Line("add_property droppod usesphysics true")
        .Line("add_property droppod physics droppod")
        .Line("add_property droppod mass 800")
        .Line("add_property droppod flightminheight 2")
        .Line("add_property droppod mountpoint1_name driver")
        .Line("add_property droppod mountpoint1_isdriver true")
        .Line("add_property droppod mountpoint1_mountdismountsector " + std::to_string(kSeatCameraSector))
        .Line("add_property droppod mountpoint1_mountdismountradius " + std::to_string(kSeatCameraRadius));
    return adb;
}

class DropPodInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {"droppod", kPodGuid, kPodAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        {
            // The pod's template, packed beside the shipped ones: one capsule-sized box.
            std::ofstream physics(client.dir.File("physics.lst"), std::ios::app);
            physics << "\nphys_model droppod\n"
                    << "phys_box root 800 2.0 2.0 2.5 0 0 1.25\nphys_cookie hull\nphys_material metal\n";
        }
        SetUpWorld(kToken, Definitions());
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // The flight states of the pod's vehicle states the world server received, in order.
    std::vector<int32_t> ReceivedStates() const
    {
        std::vector<int32_t> states;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            VehicleStateMessage message;
            if (!packet.empty() && packet[0] == PPT_VEHICLESTATE &&
                message.UnpackFrom(packet.data(), packet.size()) && message.GetState().guid == kPodGuid)
                states.push_back(message.GetState().flightStatus);
        }
        return states;
    }

    // Whether the world server has received the soldier's own request to leave his seat.
    bool DismountRequested() const
    {
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            DismountVehicleMessage message;
            if (!packet.empty() && packet[0] == PPT_DISMOUNTVEHICLE &&
                message.UnpackFrom(packet.data(), packet.size()) && message.GetGuid() == kSoldierGuid &&
                !message.GetBail())
                return true;
        }
        return false;
    }

    Entry entry;
    int frame = 0;
};

TEST_F(DropPodInWorldTest, TheLaunchedPodFallsFromItsLaunchPointAndReportsItsTouchdown)
{
    int seatedAt = 0;
    size_t statesBeforeLaunch = 0;
    Vector3d launchedAt;
    float lowest = 1000.0f;
    std::vector<int32_t> afterLaunch;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the pod's controls", "launched: falling at its launch point",
         "it falls", "the world server receives its grounded state"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* pod = Object(kPodGuid);
            if (soldier == nullptr || pod == nullptr)
                return;
            ++frame;
            auto* flight = static_cast<FlightVehicle*>(pod);
            if (t.Next() == 4) {
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kPodGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == pod && static_cast<Vehicle*>(pod)->IsDriver(soldier)))
                    seatedAt = frame;
                return;
            }
            if (t.Next() == 5) {
                if (frame == seatedAt + 20) {
                    statesBeforeLaunch = ReceivedStates().size();
                    DropPodFreeFallingMessage launch(kPodGuid, {kLaunchAt.x, kLaunchAt.y, kLaunchAt.z},
                                                     {0.0f, 0.0f, -1.0f}, {kLaunchAt.x + 60.0f, kLaunchAt.y, 30.0f});
                    client.world.SendRecords({&launch});
                }
                if (t.Check(frame > seatedAt + 20 &&
                            flight->GetFlightState() == ClientFlightVehicle::kStateDropPodFalling &&
                            pod->mPosition.z > 30.0f))
                    launchedAt = pod->mPosition;
                return;
            }
            lowest = std::min(lowest, pod->mPosition.z);
            if (t.Next() == 6) {
                t.Check(lowest < launchedAt.z - 10.0f);
                return;
            }
            const std::vector<int32_t> states = ReceivedStates();
            afterLaunch.assign(states.begin() + static_cast<std::ptrdiff_t>(statesBeforeLaunch), states.end());
            t.Check(!afterLaunch.empty() && afterLaunch.back() == ClientFlightVehicle::kStateGrounded &&
                    flight->GetFlightState() == ClientFlightVehicle::kStateGrounded);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " lowest " << lowest;
    EXPECT_NEAR(launchedAt.x, kLaunchAt.x, 0.5f);
    EXPECT_NEAR(launchedAt.y, kLaunchAt.y, 0.5f);
    EXPECT_LT(lowest, 5.0f);
}

// Launched 150 above the grass and watched from a point 30 above it, the fall is seen without the interface:
// once the camera has closed in, the UI controller's interface is off until the soldier is out of the pod.
// On the ground the camera circles the pod at the seat's sector and radius, at eye height, facing it. The
// pod, which has no effects here, asks the world server to let the soldier out once the class's time has
// passed; once the world server seats him on the grass, the interface is back.
TEST_F(DropPodInWorldTest, TheFallIsWatchedWithoutTheInterfaceAndTheGroundedPodIsCircledAsItsSeatSays)
{
    const Vector3d launchAt{46.0f, 44.0f, 150.0f};
    int seatedAt = 0;
    bool shownBeforeLaunch = false;
    int groundedFor = 0;
    Vector3d camera;
    Vector3d expected;
    bool hiddenWhenGrounded = false;
    int groundedAt = 0;
    int requestedAfter = 0;
    bool answered = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the pod's controls", "launched: falling",
         "the fall is watched without the interface", "grounded: the camera circles the pod",
         "the pod lets the soldier out by itself: the world server receives his dismount request",
         "the world server seats the soldier on the grass", "the interface is back"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* pod = Object(kPodGuid);
            VorlaneUI* ui = VorlaneUI::Get();
            if (soldier == nullptr || pod == nullptr || ui == nullptr || ui->GetRootPage() == nullptr)
                return;
            ++frame;
            auto* flight = static_cast<FlightVehicle*>(pod);
            const bool interfaceShown = ui->IsInterfaceEnabled() && ui->GetRootPage()->IsVisible();
            if (t.Next() == 4) {
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kPodGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (t.Check(soldier->mParent == pod))
                    seatedAt = frame;
                return;
            }
            if (t.Next() == 5) {
                if (frame == seatedAt + 20) {
                    shownBeforeLaunch = interfaceShown;
                    DropPodFreeFallingMessage launch(kPodGuid, {launchAt.x, launchAt.y, launchAt.z},
                                                     {0.0f, 0.0f, -1.0f}, {launchAt.x + 60.0f, launchAt.y, 30.0f});
                    client.world.SendRecords({&launch});
                }
                t.Check(frame > seatedAt + 20 &&
                        flight->GetFlightState() == ClientFlightVehicle::kStateDropPodFalling);
                return;
            }
            if (t.Next() == 6) {
                t.Check(!interfaceShown && pod->mPosition.z > 30.0f);
                return;
            }
            if (t.Next() == 7) {
                if (flight->GetFlightState() != ClientFlightVehicle::kStateGrounded)
                    return;
                hiddenWhenGrounded = !interfaceShown;
                if (groundedAt == 0)
                    groundedAt = frame;
                // The camera of the frame drawn, against the orbit of the pod where it stands; a few frames
                // after the touchdown, once it has settled.
                EulerAngles16 angles;
                ui->GetCameraManager()->GetCamera(camera, angles);
                expected = pod->mPosition;
                EulerAngles16 facing = pod->mOrientation;
                CameraManager::OffsetViewpoint(expected, facing, kSeatCameraSector, kSeatCameraRadius);
                expected.z += 1.6f;
                t.Check(++groundedFor >= 10);
                return;
            }
            if (t.Next() == 8) {
                if (t.Check(DismountRequested()))
                    requestedAfter = frame - groundedAt;
                return;
            }
            if (t.Next() == 9) {
                if (!answered) {
                    DismountVehicleMessage out(kSoldierGuid, 0, 0);
                    client.world.SendRecords({&out});
                    answered = true;
                }
                t.Check(soldier->mParent == nullptr);
                return;
            }
            t.Check(interfaceShown);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(shownBeforeLaunch);
    EXPECT_TRUE(hiddenWhenGrounded) << "hidden until the soldier is out";
    // The class names no time of its own: the pod lets its occupant out two seconds after its touchdown.
    EXPECT_GE(requestedAfter * int(kFrameMs), 2000 - int(kFrameMs)) << "after " << requestedAfter << " frames";
    EXPECT_LE(requestedAfter * int(kFrameMs), 2000 + 3 * int(kFrameMs)) << "after " << requestedAfter << " frames";
    EXPECT_LT(std::sqrt(camera.DistanceSquared(expected)), 0.05f)
        << "camera at " << camera.x << ", " << camera.y << ", " << camera.z << "; the seat's orbit at "
        << expected.x << ", " << expected.y << ", " << expected.z;
}

} // namespace
