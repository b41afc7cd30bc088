// What the world server's object actions do to the program's client objects: the burst of a deployed object
// plays its class's deployed sound at it, once for each burst the server sends.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObjectManager.h"
#include "messages/AttributeMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Runs the program in a world holding one soldier and one sensor, sends the sensor's burst action
// twice, and counts the voices the recording library holds at the deployed sound's range. Setup
// puts the class definitions and both objects into the entry. The per-frame callback then waits
// for the sensor, checks that it starts silent, sends the bursts and takes the final count.
const std::string kToken = "e2e-token-object-actions-01234567";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kSensorGuid = 331;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;
// The deployed sound's range tells its voice from any other.
constexpr float kDeployedRange = 171.0f;
// The server's object action that bursts an object.
constexpr int32_t kBurstAction = 5;

// The last number of the sound_deployed line must equal kDeployedRange, or VoicesOfRange finds
// none of the sensor's voices.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("sensor")
        .Line("add_resource sensor")
        .Line("add_property sensor type generic")
        .Line("add_property sensor sound_deployed deployed.wav 0.8 171");
    return adb;
}

class ObjectActionsInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        SetUpEntry(entry, kToken, Definitions(), kSoldierGuid,
                   {{"soldier", kSoldierGuid, kSoldierAt},
                    {"sensor", kSensorGuid, kSoldierAt + Vector3d{5.0f, 0.0f, 0.0f}}});
    }

    Entry entry;
    platform::RecordingSoundLibrary library;
};

TEST_F(ObjectActionsInWorldTest, EachBurstTheServerSendsPlaysTheObjectsDeployedSoundOnce)
{
    // The bank has to be in place before the run, and its entry carries the file name that the
    // sensor's definition gives.
    UseSoundBank(library, "deployed.wav 0 2000 22050 16\n");
    int frame = 0;
    int bursts = 0;
    int voices = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"the sensor is in the world", "the server bursts it twice"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* sensor = objects != nullptr ? objects->GetObject(kSensorGuid) : nullptr;
            if (sensor == nullptr)
                return;
            // Frames count from the sensor's first appearance, not from the program's start, and
            // go on counting during the silent check.
            ++frame;
            if (t.Next() == 4) {
                t.Check(sensor->mClientObject != nullptr && VoicesOfRange(library, kDeployedRange) == 0);
                return;
            }
            // At 50 ms a frame the two sends lie one second apart. A failed send is not repeated,
            // so bursts would stay below 2 and the test would fail.
            if ((frame == 10 || frame == 30) && bursts < 2) {
                GenericObjectActionMessage burst(sensor, kBurstAction);
                bursts += client.world.SendRecords({&burst}) ? 1 : 0;
            }
            voices = VoicesOfRange(library, kDeployedRange);
            // Waiting until frame 50 leaves a second after the last burst, so a late extra voice
            // is counted too.
            t.Check(frame >= 50);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(bursts, 2);
    EXPECT_EQ(voices, 2);
}

} // namespace
