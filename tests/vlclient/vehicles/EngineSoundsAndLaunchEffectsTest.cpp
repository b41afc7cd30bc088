// A vehicle's engine sounds as the sound service plays them, layer by layer along the definition's curves
// and only near the listener, and the shuttle's timed lift-off and landing effects on the recording engine.
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/EngineSoundSet.h"
#include "vlclient/vehicles/LaunchEffectSequencer.h"

#include "support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The fixture writes a small sound bank into a temporary directory, opens it through Audio over a
// recording library, and hands that Audio to the vehicle host. Tests then define a vehicle, call
// Start, make the vehicle and ask its engine sounds for curve values or play ids. The library's
// count of playing samples confirms what the play ids claim. Setup and teardown mirror each other,
// because the host holds only a plain pointer to the Audio.
class EngineSoundsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    void SetUp() override
    {
        // Remembered before the change, because the bank is opened by the relative name "fx" and
        // the working directory belongs to the whole process.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        // The three index entries cut these 12000 bytes into adjacent pieces of 4000, starting at
        // 0, 4000 and 8000. A change to the size must be matched in the index.
        dir.Write("fx.wav", std::string(12000, '\x10'));
        dir.Write("fx.idx", "idle.wav 0 4000 22050 16\nlo.wav 4000 4000 22050 16\nhi.wav 8000 4000 22050 16\n");
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        host.audio = audio.get();
    }
    void TearDown() override
    {
        // The manager goes while the Audio still lives, since host.audio is not cleared and would
        // dangle for anything torn down later.
        manager.reset();
        audio.reset();
        DatabaseManager::Destroy();
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // directory by the time dir goes.
        platform::ChangeDirectory(m_start);
    }
    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
};

TEST_F(EngineSoundsTest, TheCurvesRunThroughTheirThreePointsAndTakeTheValueByMagnitudeUpTo1)
{
    // The idle volume runs through (0, 0.2), (0.5, 0.6) and (1, 1.0). At 0.25 that gives 0.2 + 0.4
    // * 0.5 = 0.4; -0.3 is read as 0.3 and gives 0.2 + 0.4 * 0.6 = 0.44; 1.5 and -1.5 are held at
    // 1. The odd idle pitch of 9 at the minimum would show up at once if the first line were used
    // with a crossover of 0.
    definitions.Define("tank")
        .Set("type", "vehicle")
        .Set("engineidlename", "idle.wav")
        .Set("engineidlevolumecrossover", "0.5")
        .Set("engineidlevolumeatmin", "0.2")
        .Set("engineidlevolumeatcross", "0.6")
        .Set("engineidlevolumeatmax", "1.0")
        .Set("engineidlepitchcrossover", "0")
        .Set("engineidlepitchatmin", "9")
        .Set("engineidlepitchatcross", "1.0")
        .Set("engineidlepitchatmax", "2.0")
        .Set("enginelorpmpitchcrossover", "1.0")
        .Set("enginelorpmpitchatmin", "1.0")
        .Set("enginelorpmpitchatcross", "3.0")
        .Set("enginelorpmpitchatmax", "5.0");
    Start();
    ClientVehicle* tank = MakeVehicle("tank");
    ASSERT_NE(tank, nullptr);
    const EngineSoundSet& sounds = *tank->GetEngineSounds();
    struct Case {
        float x;
        float volume;
    };
    const Case cases[] = {{0.25f, 0.4f}, {0.75f, 0.8f}, {1.0f, 1.0f}, {0.0f, 0.2f},
                          {-0.3f, 0.44f}, {-1.5f, 1.0f}, {1.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(sounds.Volume(EngineSoundSet::kIdle, c.x), c.volume, 1e-5f);
    }
    // Crossover 0: the second line everywhere; crossover 1: the first line below 1 and at-max at 1.
    EXPECT_NEAR(sounds.Pitch(EngineSoundSet::kIdle, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(sounds.Pitch(EngineSoundSet::kIdle, 0.5f), 1.5f, 1e-5f);
    EXPECT_NEAR(sounds.Pitch(EngineSoundSet::kLowRevs, 0.5f), 2.0f, 1e-5f);
    // The curve jumps here: just below 1 the first line nears the crossover value 3.0, while at 1
    // the at-max value 5.0 applies. At 0.5 it is halfway from 1.0 to 3.0.
    EXPECT_NEAR(sounds.Pitch(EngineSoundSet::kLowRevs, 1.0f), 5.0f, 1e-5f);
}

TEST_F(EngineSoundsTest, OnlyTheNamedLayersPlayAndOnlyWithinTheMaximumDistance)
{
    // The volume is 1 at all three points, so the layer cannot fall silent through its curve and
    // distance alone decides whether it plays.
    definitions.Define("tank")
        .Set("type", "vehicle")
        .Set("engineidlename", "idle.wav")
        .Set("enginemaxdistance", "50")
        .Set("engineidlevolumeatmin", "1")
        .Set("engineidlevolumeatcross", "1")
        .Set("engineidlevolumeatmax", "1");
    Start();
    ClientVehicle* tank = MakeVehicle("tank");
    ASSERT_NE(tank, nullptr);
    EngineSoundSet& sounds = *tank->GetEngineSounds();
    // An exact comparison: before the first update the in-range flag is still clear, and the two
    // unnamed layers have set nothing.
    EXPECT_EQ(sounds.GetFlags(), uint32_t{EngineSoundSet::kIdleNamed});

    // The vehicle's own sound update, near the listener at the origin.
    tank->GetGameObject()->mPosition = {30.0f, 0.0f, -tank->GetGameObject()->GetRadius() * 0.5f};
    tank->UpdateLoopingSounds();
    EXPECT_NE(sounds.GetPlayId(EngineSoundSet::kIdle), 0u);
    EXPECT_EQ(sounds.GetPlayId(EngineSoundSet::kLowRevs), 0u);
    EXPECT_EQ(sounds.GetPlayId(EngineSoundSet::kHighRevs), 0u);
    EXPECT_EQ(library.PlayingSampleCount(), 1);
    EXPECT_NE(sounds.GetFlags() & EngineSoundSet::kInRange, 0u);

    // Just beyond "enginemaxdistance": nothing plays and no voice is held.
    tank->GetGameObject()->mPosition.x = 50.5f;
    // The x offset alone exceeds the limit of 50. Idle was playing after the previous update, so
    // this shows a running sound being stopped, not just one that fails to start.
    tank->UpdateLoopingSounds();
    EXPECT_EQ(library.PlayingSampleCount(), 0);
    EXPECT_EQ(sounds.GetPlayId(EngineSoundSet::kIdle), 0u);
    EXPECT_EQ(sounds.GetFlags() & EngineSoundSet::kInRange, 0u);
}

// ---- The shuttle's lift-off and landing effects ----

class LaunchEffectsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    LaunchEffectsTest()
    {
        package = engine.Handle("pkg:shuttle");
        // A filler takes index 0, so the effects in use have indices 1, 2 and 3. Fades repeats
        // these names in the same order and must be kept in step.
        engine.packageEffects["pkg:shuttle"] = {{"unused"}, {"warm"}, {"thrust"}, {"skid"}};
        definitions.Define("shuttle")
            .Set("flight_os_launch_engine_warmup_effect_name", "warm")
            .Set("flight_os_launch_engine_thrust_effect_name", "thrust")
            .Set("flight_os_launch_engine_thrust_effect_on_time", "2.0")
            .Set("flight_os_launch_engine_thrust_effect_off_time", "3.0")
            .Set("flight_os_land_skid_front_effect_name", "skid")
            .Set("flight_os_land_vent_left_effect_name", "no such effect");
        properties = definitions.Load<ObjectProperties>("shuttle");
    }
    // Slot 0 gives 256, slot 2 gives 1024 and slot 5 gives 8192. Slots from 24 to 31 would shift
    // the bit out of the 32-bit value and give 0.
    static uint32_t Code(int32_t slot) { return 256u << slot; }
    // The fades of the kind ("FadeIn", "FadeOut") of the effect of that index in the package.
    int Fades(const std::string& kind, int32_t index) const
    {
        static const char* const kNames[] = {"unused", "warm", "thrust", "skid"};
        // The closing space keeps a name from matching a longer one that begins with it. What
        // follows, the fade time, is left out of the comparison.
        const std::string prefix = "engine " + kind + " pkg:shuttle " + kNames[index] + " ";
        return static_cast<int>(std::count_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    // The sequencers get only a plain pointer to these properties. As locals of the tests they are
    // gone before the fixture releases them.
    std::unique_ptr<ObjectProperties> properties;
    EngineHandle* package = nullptr;
};

TEST_F(LaunchEffectsTest, SlotsLightAtTheirScaledTimesAndALandingStopsTheLaunch)
{
    // A lift-off animation of 5 s played over 10 s doubles every launch time.
    LaunchEffectSequencer sequencer(package, properties.get(), 5.0f, 4.0f, 10.0f, 4.0f);
    // Bit n stands for slot n: the warm-up is slot 0 and the thrust slot 2, while the front skid
    // is slot 5 of the landing bank.
    EXPECT_EQ(sequencer.GetMask(LaunchEffectSequencer::kLaunch), 0b101u);
    EXPECT_EQ(sequencer.GetMask(LaunchEffectSequencer::kLand), 0b100000u) << "the unknown effect is left out";
    // The scale is 10 / 5 = 2, so the thrust's 2.0 and 3.0 become 4.0 and 6.0. The missing off
    // time of slot 0 stays -1, a marker that must not be scaled to -2.
    EXPECT_EQ(sequencer.GetSlot(LaunchEffectSequencer::kLaunch, 2).onTime, 4.0f);
    EXPECT_EQ(sequencer.GetSlot(LaunchEffectSequencer::kLaunch, 2).offTime, 6.0f);
    EXPECT_EQ(sequencer.GetSlot(LaunchEffectSequencer::kLaunch, 0).offTime, -1.0f);

    sequencer.StartEffect(LaunchEffectSequencer::kLaunch, Code(0), 0.0f);
    sequencer.StartEffect(LaunchEffectSequencer::kLaunch, Code(2), 0.0f);
    sequencer.StartEffect(LaunchEffectSequencer::kLaunch, Code(0), 0.0f);
    EXPECT_EQ(Fades("FadeIn", 1), 1) << "on time 0 lights at the start, once";
    // 39 steps make 3.9 s, just short of 4. The next step of 0.11 reaches 4.01 rather than 4.0, so
    // rounding in the summed floats cannot decide the result.
    for (int i = 0; i < 39; ++i)
        sequencer.Update(0.1f);
    EXPECT_EQ(Fades("FadeIn", 2), 0);
    sequencer.Update(0.11f);
    EXPECT_EQ(Fades("FadeIn", 2), 1) << "after 4 s";
    // Another 2.5 s brings the time to about 6.51 s, past the thrust's off time of 6.
    for (int i = 0; i < 25; ++i)
        sequencer.Update(0.1f);
    EXPECT_EQ(Fades("FadeOut", 2), 1) << "out at 6 s";
    EXPECT_TRUE(sequencer.GetSlot(LaunchEffectSequencer::kLaunch, 0).lit) << "no off time: stays on";

    // Any landing slot stops the launch: its lit effects go out.
    sequencer.StartEffect(LaunchEffectSequencer::kLand, Code(5), 0.0f);
    // Only the warm-up is still lit at this point, as the thrust went out at 6 s. The skid has no
    // on time and lights at once.
    EXPECT_EQ(Fades("FadeOut", 1), 1);
    EXPECT_EQ(sequencer.GetRunningBank(), LaunchEffectSequencer::kLand);
    EXPECT_EQ(Fades("FadeIn", 3), 1);

    // A second lift-off shows every effect again, the one that went out at its off time included.
    sequencer.StartEffect(LaunchEffectSequencer::kLaunch, Code(0), 0.0f);
    sequencer.StartEffect(LaunchEffectSequencer::kLaunch, Code(2), 0.0f);
    // 4.1 s is past the thrust's on time and short of its off time. The journal is never cleared
    // in this test, so the counts of 2 below are one fade-in from each lift-off.
    for (int i = 0; i < 41; ++i)
        sequencer.Update(0.1f);
    EXPECT_EQ(Fades("FadeIn", 1), 2);
    EXPECT_EQ(Fades("FadeIn", 2), 2);
}

TEST_F(LaunchEffectsTest, WithoutAPackageOrPropertiesEverySlotIsEmpty)
{
    // Cleared before the sequencers are built, so the final check covers their constructors as
    // well as the start and update of the empty one.
    journal.clear();
    LaunchEffectSequencer none(nullptr, properties.get(), 5.0f, 5.0f, 5.0f, 5.0f);
    LaunchEffectSequencer bare(package, nullptr, 5.0f, 5.0f, 5.0f, 5.0f);
    // A zero animation length scales by 1, with no NaN in the times.
    LaunchEffectSequencer unscaled(package, properties.get(), 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(none.GetMask(LaunchEffectSequencer::kLaunch), 0u);
    EXPECT_EQ(bare.GetMask(LaunchEffectSequencer::kLaunch), 0u);
    // Dividing 10 by the zero length would give infinity; with a scale of 1 the thrust keeps its
    // defined 2.0.
    EXPECT_EQ(unscaled.GetSlot(LaunchEffectSequencer::kLaunch, 2).onTime, 2.0f);
    none.StartEffect(LaunchEffectSequencer::kLaunch, Code(0), 0.0f);
    none.Update(1.0f);
    EXPECT_TRUE(journal.empty());
}

} // namespace
