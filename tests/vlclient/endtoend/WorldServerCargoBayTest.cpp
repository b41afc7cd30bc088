// A carrier in the running program with the loopback world server: the server's cargo message names the
// ground vehicle being loaded, the bay opens and holds it until it has a driver, the server puts it in the
// bay and the carrier flies off with it riding at the bay's offset; let go in the air, the vehicle lands with
// its flash, on the ground or on a deep lake's surface.
#include "support/WorldServerTest.h"

#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AttachmentMessages.h"
#include "messages/ObjectStateMessages.h"
#include "support/TrainingLake.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/vehicles/ClientCargoBay.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-cargo-bay-0123456789abcd";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kCarrierGuid = 331;
constexpr uint16_t kRoverGuid = 332;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kCarrierAt{48.0f, 40.0f, 1.5f};
const Vector3d kRoverAt{56.0f, 40.0f, 1.5f};
// The carrier's driver seat is slot 0; its bay is slot 1.
constexpr int32_t kBaySlot = 1;
constexpr float kBayDrop = 2.0f;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// The lake's surface above the map's flat ground: deeper than the 4 m within which the ground ends a fall.
constexpr float kDeepSurface = 6.0f;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("lifter")
        .Line("add_resource lifter")
        .Line("add_property lifter type flightvehicle")
        .Line("add_property lifter canfly true")
        .Line("add_property lifter maxspeed 200")
        .Line("add_property lifter mountpoint1_name driver")
        .Line("add_property lifter mountpoint1_isdriver true")
        .Line("add_property lifter cargomountpoint1_name bay")
        .Line("add_property lifter cargomountpoint1_rotatebone bay_door")
        .Line("add_property lifter cargomountpoint1_endangle 40")
        .Line("add_property lifter cargomountpoint1_openrate 200")
        .Line("add_property lifter cargomountpoint1_closerate 200")
        .Line("add_property lifter cargomountpoint1_stoppointoffset 0 0 -2")
        .Line("add_property lifter cargomountzone1_location -6 0 0")
        .Line("add_property lifter cargomountzone1_acceptedvehicles rover");
    adb.Section("rover")
        .Line("add_resource rover")
        .Line("add_property rover type vehicle")
        .Line("add_property rover mountpoint1_name driver")
        .Line("add_property rover mountpoint1_isdriver true");
    return adb;
}

class WorldServerCargoBayTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(Definitions(), {{"soldier", kSoldierGuid, kSoldierAt},
                                                                      {"lifter", kCarrierGuid, kCarrierAt},
                                                                      {"rover", kRoverGuid, kRoverAt}});
        ASSERT_FALSE(entry.createRecords.empty());
        // The training map gets a lake deeper than the ground's reach, north of where the carrier stands.
        WaterHeightManager::Instance() = WaterHeightManager{};
        SetUpWorld(kToken, Definitions(), [](const std::string& folder) {
            return endtoend::TrainingLake::Write(folder, kDeepSurface);
        });
    }
    // The carrier and the rover once the program has them both.
    static bool CarrierAndRover(GameObject*& lifter, GameObject*& ride)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        lifter = objects != nullptr ? objects->GetObject(kCarrierGuid) : nullptr;
        ride = objects != nullptr ? objects->GetObject(kRoverGuid) : nullptr;
        return lifter != nullptr && ride != nullptr;
    }
    void SendCarrierState(const Vector3d& at, int32_t flightStatus)
    {
        VehicleStateMessage::State state;
        state.guid = kCarrierGuid;
        state.position = {at.x, at.y, at.z};
        state.flightStatus = flightStatus;
        VehicleStateMessage message(state);
        client.world.SendRecords({&message});
    }

    void LetGo(const Vector3d& flyAt, const Vector3d& landAt, bool& pendingInTheAir, int& framesOnLanding,
               Vector3d& endedAt);
    void TearDown() override { WaterHeightManager::Instance() = WaterHeightManager{}; }

    Entry entry;
};

TEST_F(WorldServerCargoBayTest, TheServerLoadsAGroundVehicleAndItRidesInTheBay)
{
    ClientFlightVehicle* carrier = nullptr;
    ClientVehicle* rover = nullptr;
    CargoMountPoint* bay = nullptr;
    int frame = 0;
    bool loadingSent = false;
    bool attachSent = false;
    Vector3d carried;
    Vector3d carrierAt;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the carrier is a flight vehicle with a client bay",
         "the server's cargo message: the rover is being loaded",
         "the bay opens and holds the driverless rover locked", "the server puts the rover in the bay",
         "flying, the rover rides at the bay's offset"},
        [&](testkit::StepTrace& t) {
            GameObject* lifter = nullptr;
            GameObject* ride = nullptr;
            if (!CarrierAndRover(lifter, ride))
                return;
            ++frame;
            switch (t.Next()) {
            case 4:
                carrier = dynamic_cast<ClientFlightVehicle*>(lifter->mClientObject);
                rover = dynamic_cast<ClientVehicle*>(ride->mClientObject);
                bay = static_cast<Vehicle*>(lifter)->GetCargoMountPoint(kBaySlot);
                t.Check(carrier != nullptr && rover != nullptr && ClientCargoBay::Of(bay) != nullptr);
                return;
            case 5:
                if (!loadingSent) {
                    loadingSent = true;
                    CargoMountPointStatusMessage loading(kCarrierGuid, 0, kRoverGuid, 0, kBaySlot, 1);
                    client.world.SendRecords({&loading});
                }
                t.Check(carrier->GetLoadingVehicle() == rover);
                return;
            case 6:
                t.Check(bay->mState == 2 && rover->HasStateFlag(ClientVehicle::kStateControlsLimited) &&
                        ClientCargoBay::Of(bay)->openingValue > 0.0f);
                return;
            case 7:
                if (!attachSent) {
                    attachSent = true;
                    ObjectAttachMessage attach(kCarrierGuid, kRoverGuid, static_cast<uint16_t>(kBaySlot));
                    client.world.SendRecords({&attach});
                }
                t.Check(ride->mParent == lifter && bay->mState == 3 && ride->mController == lifter);
                return;
            default:
                if (frame % 5 == 0)
                    SendCarrierState(Vector3d{kCarrierAt.x, kCarrierAt.y, 30.0f},
                                     ClientFlightVehicle::kStateFlying);
                carried = ride->mPosition;
                carrierAt = lifter->mPosition;
                t.Check(static_cast<FlightVehicle*>(lifter)->GetFlightState() ==
                            ClientFlightVehicle::kStateFlying &&
                        carrierAt.z > 10.0f && std::fabs(carried.z - (carrierAt.z - kBayDrop)) < 1e-3f &&
                        std::fabs(carried.x - carrierAt.x) < 1e-3f);
                return;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_NEAR(carried.z, carrierAt.z - kBayDrop, 1e-3f);
    EXPECT_NEAR(carried.y, carrierAt.y, 1e-3f);
}

// The server lets the rover go from the carrier flying at flyAt, then brings it down to landAt: whether its
// landing flash was pending in the air, how many frames after it came down to landAt the flash ended its
// fall, and where it was then.
void WorldServerCargoBayTest::LetGo(const Vector3d& flyAt, const Vector3d& landAt, bool& pendingInTheAir,
                                    int& framesOnLanding, Vector3d& endedAt)
{
    ClientFlightVehicle* carrier = nullptr;
    ClientVehicle* rover = nullptr;
    int frame = 0;
    int landedAt = -1;
    bool attachSent = false;
    bool detachSent = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the carrier and the rover are client vehicles", "the server puts the rover in the bay",
         "the carrier flies", "the server lets the rover go in the air: its landing flash waits",
         "the server brings the rover down: where it lands, it lands with its flash"},
        [&](testkit::StepTrace& t) {
            GameObject* lifter = nullptr;
            GameObject* ride = nullptr;
            if (!CarrierAndRover(lifter, ride))
                return;
            ++frame;
            switch (t.Next()) {
            case 4:
                carrier = dynamic_cast<ClientFlightVehicle*>(lifter->mClientObject);
                rover = dynamic_cast<ClientVehicle*>(ride->mClientObject);
                t.Check(carrier != nullptr && rover != nullptr);
                return;
            case 5:
                if (!attachSent) {
                    attachSent = true;
                    ObjectAttachMessage attach(kCarrierGuid, kRoverGuid, static_cast<uint16_t>(kBaySlot));
                    client.world.SendRecords({&attach});
                }
                t.Check(ride->mParent == lifter);
                return;
            case 6:
                if (frame % 5 == 0)
                    SendCarrierState(flyAt, ClientFlightVehicle::kStateFlying);
                t.Check(static_cast<FlightVehicle*>(lifter)->GetFlightState() ==
                            ClientFlightVehicle::kStateFlying &&
                        lifter->mPosition.z > 20.0f && std::fabs(lifter->mPosition.y - flyAt.y) < 0.1f);
                return;
            case 7:
                if (!detachSent) {
                    detachSent = true;
                    const Vector3d at = lifter->mPosition;
                    ObjectDetachMessage detach(kCarrierGuid, kRoverGuid, {at.x, at.y, at.z - kBayDrop}, {});
                    client.world.SendRecords({&detach});
                }
                pendingInTheAir = ride->mParent == nullptr && ride->mPosition.z > 20.0f &&
                                  rover->HasStateFlag(ClientVehicle::kStateBailFlashPending);
                t.Check(pendingInTheAir);
                return;
            default:
                if (frame % 5 == 0) {
                    VehicleStateMessage::State state;
                    state.guid = kRoverGuid;
                    state.position = {landAt.x, landAt.y, landAt.z};
                    VehicleStateMessage message(state);
                    client.world.SendRecords({&message});
                }
                // The server's states carry it down over a few frames: it lands as it comes within half a
                // metre.
                if (landedAt < 0 && ride->mPosition.z <= landAt.z + 0.5f)
                    landedAt = frame;
                if (t.Check(!rover->HasStateFlag(ClientVehicle::kStateBailFlashPending))) {
                    framesOnLanding = landedAt < 0 ? -1 : frame - landedAt;
                    endedAt = ride->mPosition;
                }
                return;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

TEST_F(WorldServerCargoBayTest, AVehicleLetGoInTheAirFlashesWhereItLands)
{
    bool pendingInTheAir = false;
    int framesOnLanding = -1;
    Vector3d endedAt;
    ASSERT_NO_FATAL_FAILURE(
        LetGo({kCarrierAt.x, kCarrierAt.y, 30.0f}, kRoverAt, pendingInTheAir, framesOnLanding, endedAt));
    EXPECT_TRUE(pendingInTheAir);
}

// Over the lake, deeper than the 4 m within which the ground ends the fall, the rover that floats at the
// water line ends its fall there: its flash is not kept waiting for a ground it never reaches.
TEST_F(WorldServerCargoBayTest, AVehicleLetGoOverDeepWaterEndsItsFallAtTheWaterLineWithinHalfASecond)
{
    const Vector3d overLake{kCarrierAt.x, 200.0f, 30.0f};
    bool pendingInTheAir = false;
    int framesOnLanding = -1;
    Vector3d endedAt;
    ASSERT_NO_FATAL_FAILURE(
        LetGo(overLake, {overLake.x, overLake.y, kDeepSurface}, pendingInTheAir, framesOnLanding, endedAt));
    EXPECT_TRUE(pendingInTheAir);
    // 0.5 s at 50 ms a frame, at the water line.
    EXPECT_GE(framesOnLanding, 0);
    EXPECT_LE(framesOnLanding, 10);
    EXPECT_NEAR(endedAt.z, kDeepSurface, 0.5f);
}

} // namespace
