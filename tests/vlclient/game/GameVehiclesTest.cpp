// The game controller's vehicle handlers and the vehicle sub-state reports, with the reports read back from
// what the world client sends.
#include "GameControllerFixture.h"

#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/WeaponMountPoint.h"
#include "messages/CombatReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/SpawnMessages.h"

namespace gametest {
namespace {

// The player (1) drives the jeep (2), whose weapon mount point takes slot 1.
class GameVehiclesTest : public GameControllerTest {
protected:
    // The soldier takes the driver's seat before becoming the player object, so the tests start
    // with the player already mounted. Clearing the journal last keeps the lines written during
    // this setup out of what a test compares.
    GameVehiclesTest()
    {
        definitions.Define("jeep")
            .Set("type", "vehicle")
            .Set("canvehiclebedeployed", "true")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint1_weaponmountpointindexes", "1")
            .Set("weaponpoint1_name", "front_gun");
        definitions.Define("pad").Set("type", "generic");
        MakeGame();
        comm.Init(false);
        parts.comm = &comm;
        parts.hud = &hud;
        soldier = Objects().Create("soldier", 1);
        jeep = static_cast<Vehicle*>(Objects().Create("jeep", 2));
        jeep->AddChild(soldier, 0);
        game->SetPlayerObject(1);
        journal.clear();
    }
    // The parts belong to the base fixture and outlive this class's comm and hud, so the pointers
    // are dropped before those two members are destroyed.
    ~GameVehiclesTest() override
    {
        parts.comm = nullptr;
        parts.hud = nullptr;
    }
    // What the sub-state reports sent so far carry, unpacked.
    struct Report {
        uint16_t guid;
        uint16_t avatarGuid;
        bool last;
        uint32_t hits;
    };
    // Unpacks everything sent since the start of the test on each call, so the counts are
    // cumulative. Messages that do not unpack as a sub-state report are skipped.
    std::vector<Report> Reports()
    {
        std::vector<Report> reports;
        for (const std::vector<uint8_t>& bytes : comm.messages) {
            VehicleSubStateMessage report;
            if (report.UnpackFrom(bytes.data(), static_cast<int>(bytes.size())))
                reports.push_back({report.GetGuid(), report.GetAvatarGuid(), report.GetLastPacket(),
                                   report.GetDamageMask()});
        }
        return reports;
    }

    WatchedComm comm;
    RecordingHud hud{journal};
    GameObject* soldier = nullptr;
    Vehicle* jeep = nullptr;
};

TEST_F(GameVehiclesTest, ReportsRunFourAndAHalfSecondsFromTheLastRequest)
{
    RecordingClient* client = Objects().ClientOf(2);
    jeep->mHitFlags = {0, 0, 1, 0};
    game->StartVehicleReport(client);
    ASSERT_EQ(Reports().size(), 1u);
    // Side i of mHitFlags becomes bit i of the mask: only index 2 is set, so the mask is 1 << 2 =
    // 4.
    EXPECT_EQ(Reports()[0].hits, 4u);
    // Sending clears the flags, so a hit goes out in one report and is not repeated in the next.
    EXPECT_EQ(jeep->mHitFlags, (std::array<uint8_t, 4>{}));
    game->ReportVehicleSubstates(4.0f);
    game->StartVehicleReport(client); // restarts the time, sends no first report again
    EXPECT_EQ(Reports().size(), 2u);
    EXPECT_FLOAT_EQ(client->GetSubstateReportTime(), 4.5f);
    game->ReportVehicleSubstates(4.0f);
    game->ReportVehicleSubstates(0.6f);
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_FALSE(reports[2].last);
    EXPECT_TRUE(reports[3].last);
    EXPECT_TRUE(game->GetReportedVehicles().empty());
    EXPECT_FLOAT_EQ(client->GetSubstateReportTime(), -1.0f);
    // The vehicle has left the reported list, so a further step must not send a second final
    // report.
    game->ReportVehicleSubstates(0.1f);
    EXPECT_EQ(Reports().size(), 4u);
}

// Only 0.016 s of the 4.5 s has passed at the final report, so it is the rest state that ends the
// series and not the time. The second step finds the list empty and sends nothing, which leaves
// two reports: the one on request and the final one.
TEST_F(GameVehiclesTest, AVehicleAtRestSendsOneFinalReport)
{
    RecordingClient* client = Objects().ClientOf(2);
    game->StartVehicleReport(client);
    client->atRest = true;
    game->ReportVehicleSubstates(0.016f);
    game->ReportVehicleSubstates(0.016f);
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].last);
    EXPECT_EQ(reports[1].guid, 2);
    EXPECT_EQ(reports[1].avatarGuid, 1);
    EXPECT_TRUE(game->GetReportedVehicles().empty());
}

TEST_F(GameVehiclesTest, TheDriversStateReportCarriesTheVehiclesControlsPathFlightStateAndSideHits)
{
    // The reports sent, each with its side-hit mask.
    const auto reported = [this] {
        // The emptiness check has to precede the look at the type byte, and the type check keeps
        // other messages of the frame from being unpacked as vehicle states.
        std::vector<std::pair<VehicleStateMessage::State, uint32_t>> states;
        for (const std::vector<uint8_t>& bytes : comm.messages) {
            VehicleStateMessage state;
            if (!bytes.empty() && bytes[0] == PPT_VEHICLESTATE &&
                state.UnpackFrom(bytes.data(), static_cast<int>(bytes.size())))
                states.emplace_back(state.GetState(), state.GetDamageBits());
        }
        return states;
    };
    const auto frame = [this] {
        // The clock moves 300 ms, past the 250 ms between state reports, so that a single frame is
        // enough for one report.
        SetNow(Timer::Instance()->GetMilliseconds() + 300);
        game->Update(0.1f);
    };
    Objects().ClientOf(1)->driving = true;
    jeep->mSteeringInput = -0.6f;
    jeep->mBrake = true;
    jeep->mAutoDrivePath = 4;
    // Sides 0 and 3 are hit, which gives the mask 1 + 8 = 9, the 0b1001 expected below.
    jeep->mHitFlags = {1, 0, 0, 1};
    frame();
    ASSERT_EQ(reported().size(), 1u);
    auto [state, sideHits] = reported()[0];
    EXPECT_EQ(state.guid, 2);
    EXPECT_NEAR(state.turn, -0.6f, 1.0f / 15.0f);
    EXPECT_TRUE(state.brakes);
    // The path travels as its number plus one.
    EXPECT_EQ(state.pathNumber, 5);
    EXPECT_EQ(state.flightStatus, 0);
    EXPECT_EQ(sideHits, 0b1001u);

    // A flight vehicle's report carries its flight state.
    definitions.Define("jet")
        .Set("type", "flightvehicle")
        .Set("mountpoint1_name", "pilot")
        .Set("mountpoint1_isdriver", "true");
    auto* jet = static_cast<FlightVehicle*>(Objects().Create("jet", 3));
    ASSERT_NE(jet, nullptr);
    jeep->RemoveChild(soldier);
    ASSERT_TRUE(jet->AddChild(soldier, 0));
    jet->SetFlightState(5);
    // Drops the jeep's report, so that the single report read after the next frame can only be the
    // jet's.
    comm.messages.clear();
    frame();
    ASSERT_EQ(reported().size(), 1u);
    std::tie(state, sideHits) = reported()[0];
    EXPECT_EQ(state.guid, 3);
    EXPECT_EQ(state.flightStatus, 5);
    EXPECT_FALSE(state.brakes);
    // By the same plus-one rule, 0 stands for no path. Neither the jeep's path and brake nor its
    // side hits may carry over to the jet's report.
    EXPECT_EQ(state.pathNumber, 0);
    EXPECT_EQ(sideHits, 0u);
}

// The bail call comes first, while the jeep is still aboard, so an empty journal shows that the
// flag itself stops the dismount. The same call without the flag then detaches the cargo through
// the carrier's client and tells the HUD.
TEST_F(GameVehiclesTest, CargoDismountWithBailChangesNothing)
{
    definitions.Define("carrier").Set("type", "flightvehicle").Set("cargomountpoint1_name", "bay");
    GameObject* carrier = Objects().Create("carrier", 5);
    ASSERT_NE(carrier, nullptr);
    carrier->AddChild(jeep, 0);
    journal.clear();
    game->DismountVehicleCargo(1, 2, true);
    EXPECT_TRUE(journal.empty());
    game->DismountVehicleCargo(1, 2, false);
    EXPECT_EQ(journal, (Journal{"client 5 DetachCargo 2", "hud CargoIsDismounting"}));
}

// Both deliveries set the timers and the state, but only the first sets the start time and runs
// the state change. The times are given in milliseconds and reach the client in seconds, 1500 as
// 1.5.
TEST_F(GameVehiclesTest, OnlyTheFirstShuttleMessageAfterAMapLoadStartsTheShuttle)
{
    Objects().Create("pad", 7);
    Objects().Create("buggy", 8);
    OrbitalShuttleTimeMessage times(1);
    times.SetTiming(2, 0, 999, 3000, false, 1500);
    times.SetEntry(0, 7, 8, 40);
    for (int round = 0; round < 2; ++round)
        DeliverMessage(times);
    EXPECT_EQ(Lines("client 7"),
              (Journal{"client 7 SetShuttleTimers 1.000000 3.000000", "client 7 SetShuttleState 2",
                       "client 7 SetShuttleStartTime 1.500000", "client 7 RunShuttleStateChange",
                       "client 7 SetShuttleTimers 1.000000 3.000000", "client 7 SetShuttleState 2"}));
    EXPECT_EQ(Lines("client 8 SetShuttleStartTime").size(), 1u);
    // Requesting a load must make the next shuttle message count as the first again, which the
    // single state change at the end confirms.
    game->RequestLoadMap("map01", "home1", 1, 100, false, false, 0);
    // The load resets the session's objects: the server sends the pad and the shuttle again.
    Objects().Create("pad", 7);
    Objects().Create("buggy", 8);
    journal.clear();
    DeliverMessage(times);
    EXPECT_EQ(Lines("client 7 RunShuttleStateChange").size(), 1u);
}

// A full turn is 16384 steps, and a negative second angle is stored with one turn added: -128
// becomes 16384 - 128 = 16256, and -8192 becomes 8192. The cases are multiples of 128, so the
// wire's step size does not alter them.
TEST_F(GameVehiclesTest, MountedWeaponAimKeepsTheSecondAngleWithinATurn)
{
    GameObject* gun = Objects().Create("rifle", 4);
    ASSERT_TRUE(jeep->AddChild(gun, 1));
    WeaponMountPoint* mount = jeep->GetWeaponMountPoint(1);
    ASSERT_NE(mount, nullptr);
    // A value other than zero, so the check below proves that the message resets the third angle.
    mount->mAim[2] = 9;
    const struct {
        int32_t second;
        int32_t stored;
    } cases[] = {{-128, 16256}, {256, 256}, {-8192, 8192}};
    // The wire carries the angles in steps of 128.
    for (const auto& c : cases) {
        Deliver<ChildObjectStateMessage>(uint16_t{4}, 384, c.second);
        EXPECT_EQ(mount->mAim[0], 384) << c.second;
        EXPECT_EQ(mount->mAim[1], c.stored) << c.second;
        EXPECT_EQ(mount->mAim[2], 0) << c.second;
    }
}

// The jeep takes the new state in every case, whoever asked for it. Only the HUD line depends on
// the requester: 9 is not the player, so its request shows nothing.
TEST_F(GameVehiclesTest, DeployStatesAreAnnouncedOnlyForThePlayersRequest)
{
    const struct {
        uint16_t requester;
        int32_t state;
        const char* shown;
    } cases[] = {
        {1, 2, "hud Deploying"}, {1, 3, "hud Deploying"}, {1, 0, "hud Undeploying"}, {9, 2, nullptr}};
    for (const auto& c : cases) {
        journal.clear();
        Deliver<DeployRequestMessage>(c.requester, uint16_t{2}, 0, c.state);
        EXPECT_EQ(jeep->GetDeployState(), c.state);
        EXPECT_EQ(Lines("hud"), c.shown != nullptr ? Journal{c.shown} : Journal{});
    }
}

} // namespace
} // namespace gametest
