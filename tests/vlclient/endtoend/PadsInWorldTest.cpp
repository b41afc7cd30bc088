// Pads, generators and spawn points in the running program with the loopback world server: the world server
// makes them and the program's object manager gives each its own client class; a vehicle the server puts on
// the creation pad hangs there with its arrival angles kept, and a pad without animations stays still,
// telling no one it opened.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectObserver.h"
#include "messages/AttachmentMessages.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/vehicles/ClientGeneratorBase.h"
#include "vlclient/vehicles/ClientSpawnPoint.h"
#include "vlclient/vehicles/ClientVehicleCreationPad.h"
#include "vlclient/vehicles/ClientVehicleLandingPad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kToken = "e2e-token-pads-in-world-012345678";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kPadGuid = 330;
constexpr uint16_t kBuggyGuid = 331;
constexpr uint16_t kLandingGuid = 332;
constexpr uint16_t kGeneratorGuid = 333;
constexpr uint16_t kSpawnGuid = 334;
// Not zero, so a pad that reset the vehicle's angles to zero would fail the comparison at the end.
constexpr int32_t kBuggyYaw = 4096;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

// Used twice, to build the server's create records and to set up the client's world, so both sides
// work from the same classes.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    // No animation is named in this section, and the last expectation of the test depends on that.
    adb.Section("vehicle_pad")
        .Line("add_resource vehicle_pad")
        .Line("add_property vehicle_pad type vehicle_creation_pad")
        .Line("add_property vehicle_pad animattachbonename pad_bone")
        .Line("add_property vehicle_pad kill_extents_x 10")
        .Line("add_property vehicle_pad kill_extents_y 6");
    adb.Section("buggy")
        .Line("add_resource buggy")
        .Line("add_property buggy type vehicle")
        .Line("add_property buggy animattachbonename hitch");
    adb.Section("landing").Line("add_resource landing").Line("add_property landing type vehicle_landing_pad");
    adb.Section("genbase").Line("add_resource genbase").Line("add_property genbase type GS_genbase");
    adb.Section("spawner")
        .Line("add_resource spawner")
        .Line("add_property spawner type spawn_point")
        .Line("add_property spawner spawn_type wolf");
    return adb;
}

// Counts the pad's opened events it hears.
class OpenWatcher final : public GameObjectObserver {
public:
    void NotifyObjectChanged(const GameObjectEvent& event) override
    {
        // Other events are ignored, so the count stays 0 unless the pad reports opening.
        if (event.id == kEventDoorOpened)
            ++opened;
    }
    int opened = 0;
};

// Describes the six objects the server creates and looks them up by guid while the program runs.
// The guids tie the create records, the attach message and the lookups together.
class PadsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords =
            endtoend::CreateRecords(Definitions(), {{"soldier", kSoldierGuid, {40.0f, 40.0f, 2.0f}},
                                                    {"vehicle_pad", kPadGuid, {50.0f, 40.0f, 1.0f}},
                                                    {"buggy",
                                                     kBuggyGuid,
                                                     {60.0f, 40.0f, 1.0f},
                                                     [](GameObject& buggy) {
                                                         // The yaw is the z component. The test reads it back
                                                         // from the same component of the buggy's orientation
                                                         // and of the pad's vehicle angles.
                                                         buggy.SetOrientation({0, 0, kBuggyYaw});
                                                         return true;
                                                     }},
                                                    {"landing", kLandingGuid, {70.0f, 40.0f, 1.0f}},
                                                    {"genbase", kGeneratorGuid, {80.0f, 40.0f, 1.0f}},
                                                    {"spawner", kSpawnGuid, {90.0f, 40.0f, 1.0f}}});
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }
    static GameObject* Object(uint16_t guid)
    {
        // Gives null before the object manager exists as well as when the manager returns no
        // object for the guid.
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }

    Entry entry;
    // A fixture member, so it outlives the run and its count can still be read afterwards.
    OpenWatcher watcher;
};

TEST_F(PadsInWorldTest, TheWorldServersPadsAreTheirOwnClassesAndAVehicleHangsOnTheCreationPad)
{
    bool classesMade = false;
    ClientVehicleCreationPad* pad = nullptr;
    bool attachSent = false;
    int frame = 0;
    int attachedAt = 0;
    // The two start values differ from each other and from kBuggyYaw, so yaws that were never read
    // cannot pass as equal.
    int32_t arrivalYaw = -1;
    int32_t padYaw = -2;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the program makes the pads, the generator and the spawn point as their own classes",
         "the world server puts the vehicle on the creation pad", "a few frames pass"},
        [&](testkit::StepTrace& t) {
            // Counts calls of this callback, not frames since the program started; only
            // differences between two values matter.
            ++frame;
            GameObject* padObject = Object(kPadGuid);
            GameObject* buggy = Object(kBuggyGuid);
            if (t.Next() == 4) {
                // The server's object is generic and its mClientObject carries the client class,
                // so dynamic_cast shows which class was made. The pointer is kept for the last
                // step.
                pad = padObject != nullptr ? dynamic_cast<ClientVehicleCreationPad*>(padObject->mClientObject)
                                           : nullptr;
                GameObject* landing = Object(kLandingGuid);
                GameObject* generator = Object(kGeneratorGuid);
                GameObject* spawner = Object(kSpawnGuid);
                // The null tests come before the casts because each cast reads mClientObject
                // through its object.
                classesMade = pad != nullptr && buggy != nullptr && landing != nullptr &&
                              generator != nullptr && spawner != nullptr &&
                              dynamic_cast<ClientVehicleLandingPad*>(landing->mClientObject) != nullptr &&
                              dynamic_cast<ClientGeneratorBase*>(generator->mClientObject) != nullptr &&
                              dynamic_cast<ClientSpawnPoint*>(spawner->mClientObject) != nullptr;
                // Watching begins in the frame this step passes, before the attach message is
                // sent, so an opening caused by the attachment would be counted. padObject cannot
                // be null here, since classesMade needs a pad found through it.
                if (t.Check(classesMade))
                    padObject->mManager->StartObservingObject(&watcher, padObject, kEventDoorOpened);
                return;
            }
            if (t.Next() == 5) {
                // Sent once: the flag is set only when the send succeeds, and a failed send is
                // repeated on the next frame.
                if (!attachSent && buggy != nullptr) {
                    // Read before the attach message goes out, so this is the yaw the buggy
                    // arrived with and not one the pad gave it.
                    arrivalYaw = buggy->mOrientation.z;
                    ObjectAttachMessage attach(kPadGuid, kBuggyGuid, 0);
                    attachSent = client.world.SendRecords({&attach});
                }
                // The attachment shows as the buggy's parent becoming the pad's object. The frame
                // is noted so that the wait in the last step counts from here.
                if (t.Check(buggy != nullptr && buggy->mParent == padObject))
                    attachedAt = frame;
                return;
            }
            // Read while the pad lives: the game frees it as the run ends.
            padYaw = pad->GetVehicleAngles().z;
            // Attached at frame 120, the step passes at frame 130, ten frames or 500 ms later.
            // That leaves time for an opening to be reported, and the watcher is detached while
            // the pad still exists.
            if (t.Check(frame >= attachedAt + 10))
                watcher.StopObservingAllObjects();
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(classesMade);
    // Compares the pointer only. The pad may already be freed by now, so do not dereference it
    // here.
    ASSERT_NE(pad, nullptr);
    // First checks that the buggy reached the client with the yaw the server gave it; otherwise
    // the next comparison could hold for a wrong value.
    EXPECT_EQ(arrivalYaw, kBuggyYaw);
    EXPECT_EQ(padYaw, arrivalYaw) << "the pad keeps the vehicle's arrival angles";
    EXPECT_EQ(watcher.opened, 0) << "without its animations the pad stays still";
}

} // namespace
