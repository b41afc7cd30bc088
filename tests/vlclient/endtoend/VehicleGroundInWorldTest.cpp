// What a vehicle stands on, in the running program with the loopback world server: the training map's crates
// are given a roof's material, and the jeep the player drives, parked on one, is reported to the world server
// as standing on forbidden ground; driven down onto the grass, the report is withdrawn. The world server's
// oxygen state of the jeep under water shows the HUD's vehicle oxygen gauge, which counts down and goes.
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/ColouredMeshBuilder.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "platform/sys/FileSystem.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-vehicle-ground-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kJeepGuid = 400;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
constexpr const char* kRoofMaterial = "training_roof";
// The surface type of man-made materials (a building's).
constexpr uint32_t kBuildingSurface = 2;

// Both the create records and the world's own definitions are built from this in SetUp, so the two
// agree on what a jeep is. Its one mount point is the driver's, seat 0 in the mount messages
// below.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("jeep")
        .Line("add_resource jeep")
        .Line("add_property jeep type vehicle")
        .Line("add_property jeep mountpoint1_name driver")
        .Line("add_property jeep mountpoint1_isdriver true");
    return adb;
}

// The first crate's top, where the jeep is parked, and a place on the grass beside it.
Vector3d OnTheCrate()
{
    const Vector3d crate = TrainingMapWriter::CratePositions().front();
    // The crate's mesh runs from 0 to 8 in z, so 8 above its position is its top face.
    return {crate.x, crate.y, crate.z + 8.0f};
}
Vector3d OnTheGrass()
{
    const Vector3d crate = TrainingMapWriter::CratePositions().front();
    // The crate reaches 4 units from its centre, so 20 along x leaves 16 units between its side
    // and this point. The height is absolute, not taken from the crate.
    return {crate.x - 20.0f, crate.y, 0.5f};
}

// The crate written again with the roof's material, over the one the map writer made.
bool WriteRoofCrate(const std::string& folder)
{
    // Kept so that the working directory can be put back; the mesh is written with the map's
    // folder as the current one.
    const std::string start = platform::CurrentDirectory();
    if (!platform::ChangeDirectory(folder))
        return false;
    bool written = false;
    {
        // The inner scope makes the builder and then the engine go out of scope before the
        // singletons are destroyed below.
        Engine3d engine{EngineInitParams{}};
        engine.InitResources();
        ColouredMeshBuilder meshes(engine);
        if (meshes.Begin("crate")) {
            // A box 8 by 8 by 8 with its base at z 0; OnTheCrate relies on this height, so change
            // the two together.
            meshes.Box(kRoofMaterial, {-4, -4, 0}, {4, 4, 8}, TrainingMapWriter::kCrateColour, "cdbox_crate");
            written = meshes.End();
        }
    }
    Engine3d::DestroySingletons();
    // Reached whether or not the mesh was written, so a failed write still restores the directory.
    platform::ChangeDirectory(start);
    return written;
}

class VehicleGroundInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        // The soldier starts on the grass 3 units along y from where the jeep will be put down, at
        // a height of 0.5 + 1.5 = 2.
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, OnTheGrass() + Vector3d{0.0f, 3.0f, 1.5f}},
                            {"jeep", kJeepGuid, OnTheCrate()}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions(), WriteRoofCrate);
    }

    static GameObject* Object(uint16_t guid)
    {
        // Null until the manager exists, so callers look objects up afresh each frame and test the
        // result.
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    // The invalid-terrain reports the world server received of the jeep: 1 on, 0 off.
    std::vector<int> TerrainReports() const
    {
        // Rebuilt from everything received so far, so the result is the whole history in order:
        // {1} once reported, {1, 0} once withdrawn.
        std::vector<int> reports;
        for (const testkit::LoopbackServer::Bytes& packet : client.world.Received()) {
            VehicleOnInvalidTerrainMessage message;
            if (!packet.empty() && packet[0] == PPT_VEHICLE_ON_INVALID_TERRAIN &&
                message.UnpackFrom(packet.data(), packet.size()) && message.GetVehicleGuid() == kJeepGuid)
                reports.push_back(message.GetOnInvalidTerrain() ? 1 : 0);
        }
        return reports;
    }

    Entry entry;
    // Counts the callback's runs, not the program's frames from its start.
    int frame = 0;
};

TEST_F(VehicleGroundInWorldTest, AJeepParkedOnARoofIsReportedAndTheReportWithdrawnOnTheGrass)
{
    int reportedAt = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the map's roof material is a building's", "the server seats the soldier at the jeep's wheel",
         "after 2.5 s on the roof the jeep is reported", "driven onto the grass, the report is withdrawn"},
        [&](testkit::StepTrace& t) {
            ++frame;
            // The test's own steps are numbered from 4, so the first label in the list above is
            // step 4 and the last is step 7.
            if (t.Next() == 4) {
                Engine3d* engine = Engine3d::Get();
                EngineHandle* roof =
                    engine != nullptr ? engine->LocateMaterial(InternedName(kRoofMaterial)) : nullptr;
                // Tried again each frame until the material is found; the surface type is then set
                // once, before the soldier is seated.
                if (t.Check(roof != nullptr))
                    engine->SetSurfaceType(roof, kBuildingSurface);
                return;
            }
            if (t.Next() == 5) {
                // The equality sends the mount message once, while the check below runs every
                // frame until he is seated.
                if (frame == 5) {
                    MountVehicleMessage seat(kSoldierGuid, kJeepGuid, 0);
                    client.world.SendRecords({&seat});
                }
                GameObject* soldier = Object(kSoldierGuid);
                // Restarting the count here makes reportedAt a number of frames since the seating.
                if (t.Check(soldier != nullptr && soldier->mParent == Object(kJeepGuid)))
                    frame = 0;
                return;
            }
            if (t.Next() == 6) {
                // The whole history is compared, so a second report of 1 would give {1, 1} and
                // this step would not pass.
                if (t.Check(TerrainReports() == std::vector<int>{1})) {
                    reportedAt = frame;
                    // The jeep is set down on the grass directly rather than driven there with
                    // keys.
                    if (GameObject* jeep = Object(kJeepGuid))
                        jeep->SetPosition(OnTheGrass());
                }
                return;
            }
            t.Check(TerrainReports() == std::vector<int>{1, 0});
        },
        kMaxFrames, kFrameMs);
    // Recorded ahead of the assertions, so the step reached is kept even when the run falls short.
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    // Not before the terrain timer reaches 2.5 s from the seating (50 frames of 50 ms).
    EXPECT_GE(reportedAt, 50);
    // Looks again once the run is over, so a further report after the last step, such as {1, 0,
    // 1}, fails the test.
    EXPECT_EQ(TerrainReports(), (std::vector<int>{1, 0}));
}

TEST_F(VehicleGroundInWorldTest, TheJeepsOxygenUnderWaterShowsTheGaugeUntilItRunsOut)
{
    bool sent = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the server seats the soldier at the jeep's wheel",
         "half its air left, counting down: the gauge shows", "the air runs out: the gauge goes"},
        [&](testkit::StepTrace& t) {
            ++frame;
            // Fetched anew each frame; while there is no HUD the gauge is null and none of the
            // checks pass.
            HUD* hud = ClientObjectHost::Get().GetHud();
            HUDWindow* gauge = hud != nullptr ? hud->GetVehicleOxygen() : nullptr;
            if (t.Next() == 4) {
                if (frame == 5) {
                    MountVehicleMessage seat(kSoldierGuid, kJeepGuid, 0);
                    client.world.SendRecords({&seat});
                }
                GameObject* soldier = Object(kSoldierGuid);
                // The gauge must exist and be hidden before any oxygen state is sent, so its
                // showing in the next step is a real change.
                t.Check(soldier != nullptr && soldier->mParent == Object(kJeepGuid) && gauge != nullptr &&
                        !gauge->IsVisible());
                return;
            }
            if (t.Next() == 5) {
                // Sending is repeated on later frames until SendRecords reports success, then
                // stops, so the countdown is not started over.
                if (!sent) {
                    OxygenStateMessage oxygen(kSoldierGuid, 1.0f, false);
                    // The soldier's own air is full and not counting down; only the jeep's, at
                    // half, is.
                    oxygen.SetVehicle(kJeepGuid, 0.5f, true);
                    sent = client.world.SendRecords({&oxygen});
                }
                t.Check(gauge != nullptr && gauge->IsVisible());
                return;
            }
            // Nothing more is sent in this step: the gauge has to go by the client's own
            // countdown, within the run's frame limit.
            t.Check(gauge != nullptr && !gauge->IsVisible());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
}

} // namespace
