// The training buggy beside a carrier on the training grounds in the running program's own frame (the program
// with its window and the loopback world server on the training map): loaded into the carrier's bay, it is no
// longer drawn, nor is the player who rides in it.
#include "support/TrainingVehicleWorldTest.h"
#include "support/WaterSpray.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_objects/model/CargoMountPoint.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AttachmentMessages.h"
#include "messages/MountMessages.h"
#include "testkit/StepTrace.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/vehicles/ClientCargoBay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Grounds = TrainingGroundsWriter;
using endtoend::GiveFocus;

constexpr uint16_t kBuggyGuid = 410;
const Vector3d kBuggyAt = Grounds::kBuggyAt;

// The training buggy beside a carrier on the grass; the player's soldier stands south of them, facing them,
// beyond the reach of the carrier's hold. The world server loads the buggy into the carrier's bay: carried
// there (a bay is no seat, whose occupant shows), the engine no longer draws the buggy, while it draws the
// carrier. A closed hold hides its cargo with whoever rides in it from every viewer, the rider himself
// included: the carrier's own hull is what surrounds a carried vehicle, so a player who rides into the bay
// in his buggy sees neither it nor his soldier until it is unloaded.
const std::string kCarrierToken = "e2e-token-carried-buggy-012345678";
constexpr uint16_t kCarrierGuid = 420;
// The carrier's pilot seat is its slot 0, its bay slot 1.
constexpr uint16_t kBaySlot = 1;

// A quarter turn from the world's x axis: facing north.
bool FaceNorth(GameObject& soldier)
{
    soldier.mOrientation.z = 4096;
    return true;
}

class CarriedBuggyInWorldGlTest : public endtoend::TrainingVehicleWorldTest {
protected:
    void SetUp() override
    {
        testkit::AdbWriter adb = Definitions();
        // An aircraft with a pilot's seat and a cargo bay, its hull 8 units about its middle, drawn with the
        // training aircraft's figure.
        adb.Section("carrier")
            .Line("add_resource carrier")
            .Line("add_property carrier type flightvehicle")
            .Line("add_property carrier radius 8")
            .Line(std::string("add_property carrier meshsequence ") + Grounds::kAircraft)
            .Line("add_property carrier mountpoint1_name pilot")
            .Line("add_property carrier mountpoint1_isdriver true")
            .Line("add_property carrier cargomountpoint1_name bay");
        SetUpPlaced(kCarrierToken, adb,
                    {{"soldier", kSoldierGuid, kBuggyAt + Vector3d{0, -12, 1}, FaceNorth},
                     {Grounds::kBuggy, kBuggyGuid, kBuggyAt},
                     {"carrier", kCarrierGuid, kBuggyAt + Vector3d{-10, 0, 0}}});
    }
    // Whether the engine drew the object's first mesh in the last frames.
    static bool Drawn(GameObject* object)
    {
        EngineHandle* mesh =
            object->mClientObject != nullptr ? object->mClientObject->GetMeshSequence(0) : nullptr;
        const MeshSequence* sequence = mesh != nullptr ? CheckHandle<MeshSequence>(mesh, "Drawn") : nullptr;
        bool translucent = false;
        return sequence != nullptr && sequence->WasDrawnRecently(translucent);
    }
    // Whether the object is marked to be drawn (the test's soldier has no figure of his own to draw).
    static bool ToBeDrawn(GameObject* object)
    {
        return object->mClientObject != nullptr &&
               (object->mClientObject->GetClientFlags() & ClientGameObject::kFlagDraw) != 0;
    }
};

TEST_F(CarriedBuggyInWorldGlTest, ABuggyLoadedIntoTheBayIsHiddenFromThePlayerOutside)
{
    int frame = 0;
    int hiddenFrames = 0;
    bool carrierDrawn = true;
    int32_t zoneAfter = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the empty buggy beside the carrier is drawn", "the world server loads it into the carrier's bay",
         "the bay's door shuts", "the buggy is no longer drawn; the carrier is"},
        [&](testkit::StepTrace& t) {
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* carrier = Object(kCarrierGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (buggy == nullptr || carrier == nullptr || game == nullptr)
                return;
            ++frame;
            CargoMountPoint* bay = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(kBaySlot);
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                t.Check(frame > 40 && Drawn(buggy) && Drawn(carrier));
                break;
            case 5: {
                ObjectAttachMessage attach(kCarrierGuid, kBuggyGuid, kBaySlot);
                t.Check(client.world.SendRecords({&attach}));
                break;
            }
            case 6:
                t.Check(buggy->mParent == carrier && ClientCargoBay::Of(bay) != nullptr &&
                        ClientCargoBay::Of(bay)->IsClosed());
                break;
            default:
                hiddenFrames = Drawn(buggy) ? 0 : hiddenFrames + 1;
                carrierDrawn = carrierDrawn && Drawn(carrier);
                zoneAfter = game->GetPlayerZone();
                t.Check(hiddenFrames >= 10);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(carrierDrawn);
    EXPECT_EQ(zoneAfter, 0) << "the player stays outside the hold";
}

TEST_F(CarriedBuggyInWorldGlTest, ARiderLoadedIntoTheBayInHisBuggySeesNeitherItNorHimself)
{
    int frame = 0;
    int hiddenFrames = 0;
    bool carrierDrawn = true;
    int32_t zoneAfter = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the world server seats the soldier at the buggy's controls; the chase camera shows the buggy",
         "the world server loads the buggy into the carrier's bay", "the bay's door shuts",
         "neither the buggy nor its rider is drawn; the carrier is, and the player's zone is the carrier's"},
        [&](testkit::StepTrace& t) {
            client.ReleaseTappedKey();
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* buggy = Object(kBuggyGuid);
            GameObject* carrier = Object(kCarrierGuid);
            VorlaneGame* game = VorlaneGame::Get();
            if (soldier == nullptr || buggy == nullptr || carrier == nullptr || game == nullptr)
                return;
            ++frame;
            CargoMountPoint* bay = static_cast<Vehicle*>(carrier)->GetCargoMountPoint(kBaySlot);
            switch (t.Next()) {
            case 4:
                if (frame == 1)
                    GiveFocus();
                if (frame == 20) {
                    MountVehicleMessage seat(kSoldierGuid, kBuggyGuid, 0);
                    client.world.SendRecords({&seat});
                }
                if (soldier->mParent == buggy && frame == 50)
                    client.TapKey(SDL_SCANCODE_T);
                t.Check(soldier->mParent == buggy && frame > 70 && Drawn(buggy) && ToBeDrawn(soldier));
                break;
            case 5: {
                ObjectAttachMessage attach(kCarrierGuid, kBuggyGuid, kBaySlot);
                t.Check(client.world.SendRecords({&attach}));
                break;
            }
            case 6:
                t.Check(buggy->mParent == carrier && soldier->mParent == buggy &&
                        ClientCargoBay::Of(bay) != nullptr && ClientCargoBay::Of(bay)->IsClosed());
                break;
            default:
                hiddenFrames = Drawn(buggy) || ToBeDrawn(soldier) ? 0 : hiddenFrames + 1;
                carrierDrawn = carrierDrawn && Drawn(carrier);
                zoneAfter = game->GetPlayerZone();
                t.Check(hiddenFrames >= 10);
                break;
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(carrierDrawn);
    EXPECT_EQ(zoneAfter, kCarrierGuid) << "the rider is in the carrier's hold";
}

} // namespace
