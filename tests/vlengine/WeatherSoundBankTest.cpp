// The weather's sound bank on a hand-moved timer and a recording sound service: level choice, cross-fades
// and their removal, thunder one-shots, the master fade and the sample table's fallbacks.
#include "vlengine/WeatherSoundBank.h"

#include "platform/sys/Rand.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlengine/MapScript.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sound service that hands out a new handle per play and keeps the last volume set on each.
class SoundHost final : public WorldHost {
public:
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }

    // Handles count up from 1 in the order of the plays, so the tests can write volumes[2] for the
    // second sound started. With shareHandles set, emplace keeps the entry of a known name, and
    // playing it again returns the old handle.
    platform::QuickHandle Play2D(InternedName name, int32_t loopCount) override
    {
        plays.push_back({name.Text(), loopCount});
        if (!shareHandles)
            return static_cast<platform::QuickHandle>(plays.size());
        // As the sound service does: one handle per name, restarted by each play.
        const auto [found, added] =
            handles.emplace(name.Text(), static_cast<platform::QuickHandle>(handles.size() + 1));
        return found->second;
    }
    // A pan of 0.5 is expected on every volume change, so the check sits here and covers the whole
    // suite.
    void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan) override
    {
        volumes[handle] = volume;
        EXPECT_FLOAT_EQ(0.5f, pan);
    }
    void Stop2D(platform::QuickHandle handle) override { stops.push_back(handle); }

    struct Play {
        std::string name;
        int32_t loopCount;
    };
    std::vector<Play> plays;
    std::map<platform::QuickHandle, float> volumes;
    std::vector<platform::QuickHandle> stops;
    bool shareHandles = false;
    std::map<std::string, platform::QuickHandle> handles;
};

// Files samples under a kind and a level: 0 is rain, 1 wind and snow, 3 sandstorm, 4 close
// thunder, 5 distant thunder. Kind 2 stays empty on purpose for the lookup test. Thunder has level
// 0 only, and the sandstorm has the same two samples on its three levels.
class WeatherSoundBankTest : public ::testing::Test {
protected:
    WeatherSoundBankTest()
    {
        platform::SRand(1);
        const auto add = [this](int32_t kind, int32_t level, const char* name) {
            bank.AddSample(kind, level, InternedName(name));
        };
        add(0, 1, "rain_light.wav");
        add(0, 2, "rain_medium.wav");
        add(0, 3, "rain_hardest.wav");
        add(1, 1, "wind_01.wav");
        add(1, 2, "snow_medium.wav");
        add(1, 3, "snow_heavy.wav");
        for (int32_t level = 1; level <= 3; ++level) {
            add(3, level, "sandstorm_01.wav");
            add(3, level, "sandstorm_02.wav");
        }
        add(5, 0, "lightning_distance_01.wav");
        add(5, 0, "lightning_distance_02.wav");
        add(5, 0, "lightning_distance_03.wav");
        add(4, 0, "lightning_close_01.wav");
        add(4, 0, "lightning_close_02.wav");
        add(4, 0, "lightning_close_03.wav");
    }
    // Moves the clock and lets the bank act on it. Tests set the timer directly where a Play is to
    // see a new time before any Update has run.
    void At(uint32_t ms)
    {
        timer.SetMilliseconds(ms);
        bank.Update();
    }

    testkit::FakeTimerClock clock;
    Timer timer{clock};
    SoundHost host;
    WeatherSoundBank bank{host, timer};
};

// The upper bounds belong to the lower level: 0.45 is still level 1 and 0.75 still level 2. A
// sound starts at volume 0 and fades in linearly, so a fade of 2000 ms begun at 1000 is at 0.5 at
// 2000.
TEST_F(WeatherSoundBankTest, IntensityChoosesTheLevelAndFadesInToFullVolume)
{
    struct Case {
        int32_t kind;
        float intensity;
        const char* sample;
        int32_t level;
    };
    const Case cases[] = {
        {0, 0.25f, "rain_light.wav", 1},  {0, 0.45f, "rain_light.wav", 1},   {0, 0.46f, "rain_medium.wav", 2},
        {0, 0.75f, "rain_medium.wav", 2}, {0, 0.76f, "rain_hardest.wav", 3}, {1, 0.3f, "wind_01.wav", 1},
        {1, 1.0f, "snow_heavy.wav", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        SoundHost sounds;
        WeatherSoundBank fresh(sounds, timer);
        // Only one level has a sample, and the lookup falls back to other levels, so the right
        // name alone doesn't prove the choice. That is why the voice's level is compared too.
        fresh.AddSample(c.kind, c.level, InternedName(c.sample));
        timer.SetMilliseconds(1000);
        fresh.Play(c.kind, c.intensity, 2000);
        ASSERT_EQ(1u, sounds.plays.size());
        EXPECT_EQ(c.sample, sounds.plays[0].name);
        EXPECT_EQ(0, sounds.plays[0].loopCount); // loops until stopped
        EXPECT_FLOAT_EQ(0.0f, sounds.volumes[1]);
        ASSERT_EQ(1u, fresh.GetVoices().size());
        EXPECT_EQ(c.level, fresh.GetVoices()[0].level);

        timer.SetMilliseconds(2000);
        fresh.Update();
        EXPECT_FLOAT_EQ(0.5f, sounds.volumes[1]);
        timer.SetMilliseconds(3000);
        fresh.Update();
        EXPECT_FLOAT_EQ(1.0f, sounds.volumes[1]);
        EXPECT_FALSE(fresh.GetVoices()[0].fading);
    }
}

TEST_F(WeatherSoundBankTest, LowIntensityFadesTheKindOutAndRemovesIt)
{
    bank.Play(3, 0.9f, 0); // a sandstorm voice is another kind and keeps playing
    bank.Play(0, 0.6f, 0);
    // Completes the fades of no length, so the rain later fades out from full volume.
    At(0);
    ASSERT_EQ(2u, bank.GetVoices().size());

    // Set without an Update: Play reads the clock itself, and the fade-out starts at 10000. At
    // 12500 half of its 5000 ms have passed and handle 2, the rain, is at 0.5.
    timer.SetMilliseconds(10000);
    bank.Play(0, 0.2f, 5000);
    EXPECT_EQ(2u, host.plays.size()); // nothing new starts
    At(12500);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[2]);
    EXPECT_TRUE(host.stops.empty());
    At(15000);
    EXPECT_EQ(std::vector<platform::QuickHandle>{2}, host.stops);
    ASSERT_EQ(1u, bank.GetVoices().size());
    EXPECT_EQ(3, bank.GetVoices()[0].kind);
}

// Asking again for the level that is playing must not restart its fade, or repeated calls while
// the weather stays the same would keep it from finishing. The start stays 0 and the duration
// 5000, not the 2500 and 100 of the later calls.
TEST_F(WeatherSoundBankTest, ALevelAlreadyPlayingChangesNothing)
{
    bank.Play(0, 0.5f, 5000);
    At(2500);
    bank.Play(0, 0.5f, 5000);
    bank.Play(0, 0.7f, 100); // the same level
    EXPECT_EQ(1u, host.plays.size());
    ASSERT_EQ(1u, bank.GetVoices().size());
    const WeatherSoundVoice& voice = bank.GetVoices()[0];
    EXPECT_EQ(0u, voice.fadeStart);
    EXPECT_EQ(5000, voice.fadeDuration);
    EXPECT_FLOAT_EQ(1.0f, voice.toVolume);
}

TEST_F(WeatherSoundBankTest, ACrossFadeOfNoLengthSwapsOnTheNextUpdate)
{
    bank.Play(0, 0.5f, 4000);
    At(2000); // the medium rain is halfway in
    bank.Play(0, 0.8f, 0);
    ASSERT_EQ(2u, host.plays.size());
    EXPECT_EQ("rain_hardest.wav", host.plays[1].name);
    // The older voice keeps index 0 and the new one is added behind it. The reference is good only
    // until the Update below, which removes this voice.
    const WeatherSoundVoice& old = bank.GetVoices()[0];
    EXPECT_FLOAT_EQ(0.5f, old.fromVolume); // the fade-out starts where the fade-in was
    EXPECT_FLOAT_EQ(0.0f, old.toVolume);

    // The clock has not moved. A fade of no length must count as finished at zero elapsed time,
    // without dividing by its duration.
    bank.Update();
    EXPECT_EQ(std::vector<platform::QuickHandle>{1}, host.stops);
    EXPECT_FLOAT_EQ(0.0f, host.volumes[1]);
    ASSERT_EQ(1u, bank.GetVoices().size());
    EXPECT_EQ(3, bank.GetVoices()[0].level);
    EXPECT_FLOAT_EQ(1.0f, host.volumes[2]);
}

// The volume sent to the host is the voice's own fade times the master's, and the two run
// independently. At 750 the sandstorm is at 0.75 of its fade and the master halfway from 1 to
// 0.35, at 0.675, which makes 0.506.
TEST_F(WeatherSoundBankTest, TheMasterFadeRescalesEveryVoice)
{
    bank.Play(0, 0.5f, 0);
    bank.Play(1, 0.5f, 0);
    At(0);
    bank.Play(3, 0.5f, 1000); // still fading in when the master moves
    At(500);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[3]);

    bank.SetMasterVolume(0.35f, 500);
    At(750);
    EXPECT_FLOAT_EQ(0.675f, bank.GetMasterVolume());
    EXPECT_FLOAT_EQ(0.675f, host.volumes[1]);
    EXPECT_FLOAT_EQ(0.675f, host.volumes[2]);
    EXPECT_FLOAT_EQ(0.75f * 0.675f, host.volumes[3]);
    At(5000);
    EXPECT_FLOAT_EQ(0.35f, bank.GetMasterVolume());
    EXPECT_FLOAT_EQ(0.35f, host.volumes[1]);

    // A voice started under the master begins silent and fades to the master's level.
    bank.Play(0, 0.9f, 0);
    EXPECT_FLOAT_EQ(0.0f, host.volumes[4]);
    At(5001);
    EXPECT_FLOAT_EQ(0.35f, host.volumes[4]);

    // Master 0 silences everything; a fade of no length lands at once.
    bank.SetMasterVolume(0.0f, 0);
    At(5002);
    EXPECT_FLOAT_EQ(0.0f, host.volumes[2]);
    EXPECT_FLOAT_EQ(0.0f, host.volumes[4]);
}

// The voices fade from 1 over the 1000 ms after 100, so 600 is the halfway point. At 1100 both are
// stopped, in the order they were started, and forgotten.
TEST_F(WeatherSoundBankTest, FadeOutAllStopsEveryVoice)
{
    bank.Play(0, 0.5f, 0);
    bank.Play(1, 0.9f, 0);
    At(100);
    bank.FadeOutAll(1000);
    At(600);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[1]);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[2]);
    At(1100);
    EXPECT_EQ((std::vector<platform::QuickHandle>{1, 2}), host.stops);
    EXPECT_TRUE(bank.GetVoices().empty());
}

// Thunder ignores the intensity: 0 would fade out a looping kind but plays here. It has a loop
// count of 1, gets the master volume immediately without a fade, and leaves no voice for later
// updates to handle.
TEST_F(WeatherSoundBankTest, ThunderPlaysOnceAtTheMasterVolumeAndIsNotKept)
{
    bank.SetMasterVolume(0.5f, 0);
    At(0);
    bank.Play(4, 0.0f, 1000);
    bank.Play(5, 0.0f, 1000);
    ASSERT_EQ(2u, host.plays.size());
    EXPECT_EQ(0u, host.plays[0].name.rfind("lightning_close_0", 0));
    EXPECT_EQ(0u, host.plays[1].name.rfind("lightning_distance_0", 0));
    EXPECT_EQ(1, host.plays[0].loopCount);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[1]);
    EXPECT_FLOAT_EQ(0.5f, host.volumes[2]);
    EXPECT_TRUE(bank.GetVoices().empty());
}

TEST_F(WeatherSoundBankTest, PickSampleFallsBackThroughTheLevels)
{
    // The pick is rand() mod the list size on the process-wide sequence.
    platform::SRand(7);
    // Seeding twice with the same value replays the sequence, so this draw predicts the one
    // PickSample makes. The names are numbered from 01, hence the + 1 below.
    const int expected = platform::Rand() % 3;
    platform::SRand(7);
    EXPECT_EQ("lightning_distance_0" + std::to_string(expected + 1) + ".wav",
              std::string(bank.PickSample(5, 0).Text()));

    EXPECT_STREQ("", bank.PickSample(2, 1).Text()); // kind 2 has no samples
    EXPECT_STREQ("", bank.PickSample(9, 0).Text());
    EXPECT_STREQ("rain_light.wav", bank.PickSample(0, 0).Text()); // 0 missing: on to 1
    EXPECT_EQ(0u, std::string(bank.PickSample(4, 3).Text()).rfind("lightning_close_0", 0)); // 3, then 0

    // A kind filed only outside the levels 0..3 finds nothing rather than searching forever.
    bank.AddSample(6, 7, InternedName("odd.wav"));
    EXPECT_STREQ("", bank.PickSample(6, 1).Text());
    bank.Play(2, 1.0f, 0);
    EXPECT_TRUE(host.plays.empty());
}

// This host doesn't override Play2D, so the voice is expected to hold handle 0, meaning nothing is
// sounding. It is still kept, and it fades out and leaves the list like any other.
TEST_F(WeatherSoundBankTest, ASampleThatCouldNotLoadIsStillTrackedAndStopsCleanly)
{
    class SilentHost final : public WorldHost {
    public:
        void SetDetailFloraLevel(int32_t) override {}
        bool ToggleWorkingSetAnalysis() override { return false; }
        bool TakeTriangleWebRebuild() override { return false; }
        void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
        std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }
    } silent;
    WeatherSoundBank quiet(silent, timer);
    quiet.AddSample(0, 1, InternedName("missing.wav"));
    quiet.Play(0, 0.3f, 0);
    ASSERT_EQ(1u, quiet.GetVoices().size());
    EXPECT_EQ(0u, quiet.GetVoices()[0].handle);
    quiet.Play(0, 0.1f, 0);
    quiet.Update();
    EXPECT_TRUE(quiet.GetVoices().empty());
}

// The fade-out is at 0.5 when the level is wanted again. The same voice then fades from 0.5 to 1
// over a new 1000 ms, which gives 0.75 at 1000 and 1 at 1500, without a second play or a stop.
TEST_F(WeatherSoundBankTest, ALevelFadingOutTurnsBackWhenAskedForAgain)
{
    bank.Play(0, 0.3f, 0);
    bank.Play(1, 0.3f, 0);
    At(0);
    bank.Play(0, 0.2f, 1000);
    At(500);
    bank.Play(0, 0.3f, 1000); // back from half volume, on the sample already playing
    EXPECT_EQ(2u, host.plays.size());
    At(1000);
    EXPECT_FLOAT_EQ(0.75f, host.volumes[1]);
    At(1500);
    EXPECT_TRUE(host.stops.empty());
    EXPECT_FLOAT_EQ(1.0f, host.volumes[1]);
    EXPECT_EQ(2u, bank.GetVoices().size());
    EXPECT_FLOAT_EQ(1.0f, host.volumes[2]); // the snow was never touched
}

TEST_F(WeatherSoundBankTest, LevelsSharingASampleHandOverItsHandleWithoutStoppingIt)
{
    // The sound service restarts a name's one handle on each play, as the sandstorm's levels do.
    host.shareHandles = true;
    WeatherSoundBank sand(host, timer);
    sand.AddSample(3, 1, InternedName("sandstorm_01.wav"));
    sand.AddSample(3, 2, InternedName("sandstorm_01.wav"));
    sand.Play(3, 0.3f, 0);
    timer.SetMilliseconds(0);
    sand.Update();
    sand.Play(3, 0.6f, 1000);
    // Both levels play under handle 1, so the new voice replaces the old one instead of fading
    // beside it. A separate fade-out would end by stopping handle 1 and silence the sound that had
    // just started.
    ASSERT_EQ(1u, sand.GetVoices().size());
    EXPECT_EQ(2, sand.GetVoices()[0].level);
    timer.SetMilliseconds(1000);
    sand.Update();
    EXPECT_TRUE(host.stops.empty());
    EXPECT_FLOAT_EQ(1.0f, host.volumes[1]);
}

// The elapsed time is an unsigned difference: 0 - 0xFFFFFF00 is 256 in 32 bits, half of the 512
// ms. Comparing the two times directly would put the start far in the future.
TEST_F(WeatherSoundBankTest, FadesCountAcrossATimerWrap)
{
    timer.SetMilliseconds(0xFFFFFF00u);
    bank.Play(0, 0.5f, 512);
    At(0x00000000u); // 256 ms later
    EXPECT_FLOAT_EQ(0.5f, host.volumes[1]);
}

} // namespace
