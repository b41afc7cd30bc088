// An orbital shuttle pad in the running program with the loopback world server: the program makes the
// server's pad a shuttle pad, and the shuttle-time message starts the departure countdown on the world clock.
#include "support/WorldServerTest.h"

#include "game_objects/model/GameObjectManager.h"
#include "messages/DropPodMessages.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"
#include "vlengine/VorlaneEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Drives the running client frame by frame through a callback, in a world made of one soldier and
// one pad. SetUp turns the two into create records, and the callback then takes its steps in
// order: it sends the shuttle time once the pad has its client object, waits until the clock reads
// 105, and reads it again six seconds of frames later. The frame counter and both readings live in
// the test body, so the checks after the run can still report them.
const std::string kToken = "e2e-token-shuttlepad-0123456789ab";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kPadGuid = 331;
constexpr uint16_t kShuttleGuid = 332;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
const Vector3d kPadAt{60.0f, 40.0f, 0.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
// 6000 / 50 gives 120 frames.
constexpr int kFramesIn6Seconds = 6000 / kFrameMs;

testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb = endtoend::SoldierDefinitions();
    adb.Section("shuttle_pad")
        .Line("add_resource shuttle_pad")
        .Line("add_property shuttle_pad type orbital_shuttle_pad");
    return adb;
}

class ShuttlePadInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::CreateRecords(
            Definitions(), {{"soldier", kSoldierGuid, kSoldierAt}, {"shuttle_pad", kPadGuid, kPadAt}});
        // An empty result ends SetUp here, and the test body is then not run.
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }
    // The clock the world shows as minutes * 100 + seconds, -1 before it shows any.
    static int32_t Clock()
    {
        // The shell and its world may not exist yet in early frames, and a negative first number
        // means no clock; each case gives -1, which matches neither expected reading.
        VorlaneUI* ui = VorlaneUI::Get();
        VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr;
        if (world == nullptr || world->GetClockFirst() < 0)
            return -1;
        return world->GetClockFirst() * 100 + world->GetClockSecond();
    }

    Entry entry;
};

TEST_F(ShuttlePadInWorldTest, TheShuttleTimeMessageCountsTheDepartureDownOnTheWorldClock)
{
    int frame = 0;
    int shownAt = -1;
    int32_t firstShown = -1;
    int32_t laterShown = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the server's pad is a shuttle pad and the server sends its shuttle time",
         "the world clock shows 01:05", "six seconds later it shows 00:59"},
        [&](testkit::StepTrace& t) {
            GameObjectManager* objects = GameObjectManager::Instance();
            GameObject* pad = objects != nullptr ? objects->GetObject(kPadGuid) : nullptr;
            // Frames count only while the pad exists, so the time spent entering the world does
            // not enter the six seconds.
            if (pad == nullptr)
                return;
            ++frame;
            if (t.Next() == 4) {
                // The cast also gives null while the pad has no client object yet, so the message
                // waits for it.
                if (!t.Check(dynamic_cast<ClientOrbitalShuttlePad*>(pad->mClientObject) != nullptr))
                    return;
                OrbitalShuttleTimeMessage message(1);
                message.SetEntry(0, kPadGuid, kShuttleGuid, 0);
                // 65000 milliseconds are 65 seconds, shown as 01:05, which Clock() gives as 105.
                message.SetTiming(1, 0, 65000, 0, false, 0);
                client.world.SendRecords({&message});
                return;
            }
            if (t.Next() == 5) {
                firstShown = Clock();
                // The frame that first reads 105 is the base from which the six seconds are
                // counted.
                if (t.Check(firstShown == 105))
                    shownAt = frame;
                return;
            }
            // The equality leaves a single frame for the second reading: 65 - 6 = 59 seconds, so
            // Clock() has passed the minute and gives 59, not 99.
            if (frame == shownAt + kFramesIn6Seconds) {
                laterShown = Clock();
                t.Check(laterShown == 59);
            }
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << " first " << firstShown << " later " << laterShown;
    EXPECT_EQ(firstShown, 105);
    EXPECT_EQ(laterShown, 59);
}

} // namespace
