// The timing, sound and control actions run as script lines: "$wait" and "$sync", "$play" on the recording
// sound library, "$quit", "$levelup" against the training progress, and what each event describes.
#include "MissionScriptFixture.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/scripting/ControlEvents.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/scripting/SoundEvents.h"
#include "vlclient/scripting/TimingEvents.h"
#include "vlclient/shell/Audio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine in a folder of its own, with the sound service over the recording library; MP3 samples are
// read from the folder ("tune.mp3" is there, "gone.mp3" is not).
class TimingAndSoundActionsTest : public testkit::MissionScriptFixture {
protected:
    TimingAndSoundActionsTest()
    {
        platform::ChangeDirectory(dir.Path());
        dir.Write("tune.mp3", "ID3 tune");
        // The database makes itself the console's file source; the scripts still come from memory. One an
        // earlier test left would look in its own folder.
        DatabaseManager::Destroy();
        DatabaseManager::Instance();
        parser.SetFileSource(&files);
        audio = std::make_unique<Audio>(library, audioHost);
        host.audio = audio.get();
    }
    ~TimingAndSoundActionsTest() override
    {
        MissionScript::Destroy();
        host.audio = nullptr;
        audio.reset();
        DatabaseManager::Destroy();
        OfflineTraining::Destroy();
        platform::ChangeDirectory(m_start);
    }

    platform::RecordingSoundLibrary::QuickRecord* Tune()
    {
        return library.Quick(audio->GetSampleHandle(InternedName("tune.mp3")));
    }

    std::string m_start = platform::CurrentDirectory();
    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
};

TEST_F(TimingAndSoundActionsTest, AWaitOfNothingLetsItsSyncFinishAtOnce)
{
    StartScript("$begin zero\n$wait 0\n");
    EXPECT_EQ(RunFrames(10, 0.01f), 2);
}

TEST_F(TimingAndSoundActionsTest, TwoPlaysHoldTheSyncForTheLongerDelayNotTheSum)
{
    library.quickMsLength = 1500;
    StartScript("$begin sounds\n$play tune.mp3 90\n$play gone.mp3\n$sync\n");
    engine->Update(0.0f);
    EXPECT_EQ(engine->countdownMs, 2500) << "the sample's length plus a second";
    ASSERT_NE(Tune(), nullptr);
    EXPECT_TRUE(Tune()->playing);
    EXPECT_EQ(Tune()->loopCount, 1);
    EXPECT_FLOAT_EQ(Tune()->volume, 90.0f / 127.0f);
    EXPECT_FLOAT_EQ(Tune()->pan, 0.5f);
    engine->Update(0.0f); // a sample that cannot play still raises to 1000, which lowers nothing
    EXPECT_EQ(engine->countdownMs, 2500);
    // The sync holds for the rest of it.
    EXPECT_EQ(RunFrames(100, 0.5f), 5);
    EXPECT_FALSE(engine->IsRunning());
}

TEST_F(TimingAndSoundActionsTest, AWaitAfterAPlayReplacesItsDelayAndTheSoundPlaysOn)
{
    StartScript("$begin over\n$play tune.mp3\n$wait 100\n$sync\n$wait 5000\n");
    engine->Update(0.0f);
    EXPECT_EQ(engine->countdownMs, 2000);
    engine->Update(0.0f);
    EXPECT_EQ(engine->countdownMs, 100);
    RunFrames(2, 0.1f); // the syncs complete: the play's Finish does not stop it
    EXPECT_TRUE(Tune()->playing);
    EXPECT_EQ(library.CallsStartingWith("QuickHalt").size(), 0u);
    // The teardown stops the sound that still plays.
    engine->Reset();
    EXPECT_FALSE(Tune()->playing);
}

TEST_F(TimingAndSoundActionsTest, TheTeardownLeavesASoundAloneThatHasEnded)
{
    StartScript("$begin short\n$play tune.mp3\n$wait 10000\n");
    engine->Update(0.0f);
    library.FinishQuick(audio->GetSampleHandle(InternedName("tune.mp3")));
    engine->Reset();
    EXPECT_EQ(library.CallsStartingWith("QuickHalt").size(), 0u);
}

TEST_F(TimingAndSoundActionsTest, QuitInTheMiddleEndsTheScriptAndSkipsTheRest)
{
    StartScript("$begin q\n$wait 0\n$quit\n$play tune.mp3\n");
    EXPECT_EQ(RunFrames(10, 0.01f), 3);
    EXPECT_FALSE(engine->IsRunning());
    EXPECT_TRUE(library.CallsStartingWith("QuickPlay").empty());
}

TEST_F(TimingAndSoundActionsTest, LevelUpRaisesOnlyTheHighestMissionsLevelAndSavesIt)
{
    const struct {
        bool enabled;
        int32_t level;
        int32_t selected;
        int32_t after;
    } rows[] = {
        {true, 1, 0, 2},  // the first mission of a new player
        {true, 3, 1, 3},  // replaying an earlier mission
        {true, 2, 1, 3},  // the highest mission reached
        {false, 1, 0, 1}, // offline training off
    };
    for (const auto& row : rows) {
        OfflineTraining::Destroy();
        std::remove(OfflineTraining::kProgressFile);
        OfflineTraining* training = OfflineTraining::Create();
        training->enabled = row.enabled;
        training->levelReached = row.level;
        training->selectedMission = row.selected;
        training->empire = 1;
        training->firstTime = false;
        StartScript("$begin up\n$levelup\n");
        RunFrames(5, 0.01f);
        EXPECT_EQ(training->levelReached, row.after) << row.level << " " << row.selected;
        std::ifstream file(OfflineTraining::kProgressFile, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        if (row.after != row.level)
            EXPECT_EQ(bytes, std::string({char(row.after), 0, 0, 0, 0}));
        else
            EXPECT_TRUE(bytes.empty()) << "nothing saved";
    }
}

TEST_F(TimingAndSoundActionsTest, SettingsKeywordsMakeNoEvent)
{
    parser.ExecuteLine("$begin s");
    parser.ExecuteLine("$cps 12");
    parser.ExecuteLine("$timeout_script slow.txt");
    parser.ExecuteLine("$cps");
    EXPECT_EQ(engine->charsPerSecond, 12);
    EXPECT_EQ(engine->timeoutScript, "slow.txt");
    EXPECT_TRUE(engine->rootEvent->GetChildren().empty());
}

TEST_F(TimingAndSoundActionsTest, EventsDescribeThemselves)
{
    library.quickMsLength = 250;
    parser.ExecuteLine("$begin d");
    for (const char* line : {"$sync", "$wait -1", "$play tune.mp3 64", "$play gone.mp3", "$quit", "$freeze",
                             "$thaw", "$levelup"})
        parser.ExecuteLine(line);
    std::vector<std::string> texts;
    for (ScriptEvent* event : engine->rootEvent->GetChildren())
        texts.push_back(event->Describe());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Waiting On: ",
                         "$wait Wait Time: 4294967295",
                         "Waiting On: ",
                         "$play File Name: tune.mp3 Volume: 64 Delay: 1250",
                         "$play File Name: gone.mp3 Volume: 127 Delay: 1000",
                         "$quit",
                         "$freeze",
                         "$thaw",
                         "$levelup",
                     }));
}

} // namespace
