// The weather's sounds as the client plays them: the sound bank through the client's world host into the
// sound service, with the samples read from a pack and the volumes read back from the recording library.
#include "testkit/vlclient/StillAudioHost.h"
#include "vlclient/game/ClientWorldHost.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/TempDir.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "utils/Timer.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/Audio.h"
#include "vlengine/WeatherSoundBank.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Drives the weather sound bank through the client's world host into the sound service and checks
// what the recording library saw. SetUp writes a small pack into a temporary directory, opens it,
// and registers the samples with the bank. Each test then starts sounds and moves the hand-set
// timer with At, which also runs the bank's update, so a volume can be read at an exact moment of
// a fade. The bank refers to the host and the timer, so both are declared before it.
class ClientWorldHostSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        // The sample files are written under bare names, so they land in the temporary directory
        // only after this change.
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        auto builder = GetPackFactory()->NewBuilder("weather", 2);
        for (const char* name : {"rain_light.wav", "rain_medium.wav", "sandstorm_01.wav"}) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the builder gets its path.
            std::ofstream(name, std::ios::binary) << "RIFF " << name;
            builder->AddFile(InternedName(name), dir.File(name));
        }
        builder->Write();
        DatabaseManager::Instance()->OpenPack("weather", dir.Path().c_str());
        audio = std::make_unique<Audio>(library, audioHost);
        audio->SetEffectsVolume(1.0f);
        host.SetAudio(audio.get());

        bank.AddSample(WeatherSoundBank::kRain, 1, InternedName("rain_light.wav"));
        bank.AddSample(WeatherSoundBank::kRain, 2, InternedName("rain_medium.wav"));
        bank.AddSample(WeatherSoundBank::kSandstorm, 1, InternedName("sandstorm_01.wav"));
        // Both sandstorm levels share one sample, which the level change test depends on.
        bank.AddSample(WeatherSoundBank::kSandstorm, 2, InternedName("sandstorm_01.wav"));
        bank.AddSample(WeatherSoundBank::kCloseThunder, 0,
                       InternedName("lightning_close_01.wav")); // not packed
    }
    void TearDown() override
    {
        // The service goes while the library it refers to still exists, and the working directory
        // is restored before the fixture's temporary directory is destroyed.
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }
    void At(uint32_t ms)
    {
        timer.SetMilliseconds(ms);
        bank.Update();
    }
    platform::RecordingSoundLibrary::QuickRecord& Sample(const char* name)
    {
        const platform::QuickHandle handle = audio->GetSampleHandle(InternedName(name));
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a reference.
        EXPECT_NE(0u, handle) << name;
        return *library.Quick(handle);
    }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;
    ClientOptions options;
    ClientWorldHost host{options, nullptr, nullptr};
    testkit::FakeTimerClock clock;
    Timer timer{clock};
    WeatherSoundBank bank{host, timer};

private:
    std::string m_start;
};

TEST_F(ClientWorldHostSoundTest, RainCrossFadesAndTheMasterFadeReachTheSoundService)
{
    bank.Play(WeatherSoundBank::kRain, 0.3f, 1000);
    EXPECT_TRUE(Sample("rain_light.wav").playing);
    EXPECT_EQ(0, Sample("rain_light.wav").loopCount);
    EXPECT_FLOAT_EQ(0.0f, Sample("rain_light.wav").volume);
    // Halfway through the 1000 ms fade-in the volume is 500 / 1000 = 0.5.
    At(500);
    EXPECT_FLOAT_EQ(0.5f, Sample("rain_light.wav").volume);
    EXPECT_FLOAT_EQ(0.5f, Sample("rain_light.wav").pan);

    bank.Play(WeatherSoundBank::kRain, 0.6f, 1000);
    // The second fade began at 500, so it is half done: the light rain falls from 0.5 to 0.25
    // while the medium rain rises from 0 to 0.5.
    At(1000);
    EXPECT_FLOAT_EQ(0.25f, Sample("rain_light.wav").volume);
    EXPECT_FLOAT_EQ(0.5f, Sample("rain_medium.wav").volume);
    At(1500);
    EXPECT_FALSE(Sample("rain_light.wav").playing);
    EXPECT_TRUE(Sample("rain_medium.wav").playing);
    EXPECT_FLOAT_EQ(1.0f, Sample("rain_medium.wav").volume);

    // A fade time of 0 applies in full by the next update: 1.0 * 0.35.
    bank.SetMasterVolume(0.35f, 0); // indoors
    At(1600);
    EXPECT_FLOAT_EQ(0.35f, Sample("rain_medium.wav").volume);

    // Thunder whose sample is missing plays nothing and leaves the rain alone.
    bank.Play(WeatherSoundBank::kCloseThunder, 1.0f, 0);
    EXPECT_TRUE(Sample("rain_medium.wav").playing);
}

TEST_F(ClientWorldHostSoundTest, ASandstormChangingLevelOnItsOneSampleKeepsPlaying)
{
    bank.Play(WeatherSoundBank::kSandstorm, 0.3f, 0);
    At(0);
    bank.Play(WeatherSoundBank::kSandstorm, 0.6f, 1000);
    // Level 1 fades out and level 2 fades in on the same sample, so the end of the fade-out must
    // not stop it.
    At(1000);
    At(2000);
    EXPECT_TRUE(Sample("sandstorm_01.wav").playing);
    EXPECT_FLOAT_EQ(1.0f, Sample("sandstorm_01.wav").volume);
}

} // namespace
