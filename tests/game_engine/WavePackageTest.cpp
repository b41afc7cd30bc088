// Tests of wave lists compiled from the "waves" keyword list and played through the effect sounds and the
// audio services.
#include "game_engine/effects/WavePackage.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "platform/sys/Rand.h"

#include "AnimationDataFiles.h"
#include "RecordingAudioServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WavePackageTest : public ::testing::Test {
protected:
    // Returns an empty list both for an unknown name and for a package without files, so tests
    // that must tell them apart also check FindWavePackage for null.
    std::vector<std::string> Files(const char* name)
    {
        std::vector<std::string> names;
        if (WavePackage* package = waves.FindWavePackage(InternedName(name)))
            for (const InternedName& file : package->GetFiles())
                names.push_back(file.Text());
        return names;
    }

    animdata::AnimationFolder folder;
    EngineCommandParser parser;
    // Built before a test compiles its list into folder, so the list has to be read at lookup and
    // not in the constructor.
    WavePackageFactory waves;
    EffectFactory effects;
    RecordingAudioServices audio;
};

TEST_F(WavePackageTest, TheLastBlockOfANameHoldsAndStrayLinesAreIgnored)
{
    ASSERT_TRUE(folder.Compile("waves", "wav_begin",
                               "wav_file stray\n"
                               "wav_begin boom\nwav_file a\nwav_file b\nwav_end\n"
                               "wav_begin boom\nwav_file c\nwav_file d e\nwav_file\nwav_end\n"
                               "wav_begin one two\nwav_file lost\nwav_end\n"
                               "wav_begin open\nwav_file x\n"));
    // The second boom block replaces the first instead of adding to it. Of its three lines one has
    // exactly one file name; the line with two names and the one with none are dropped.
    EXPECT_EQ(Files("boom"), std::vector<std::string>{"c"})
        << "the second block, lines of other sizes left out";
    EXPECT_EQ(Files("stray"), std::vector<std::string>{});
    EXPECT_EQ(waves.FindWavePackage(InternedName("stray")), nullptr);
    // A header with two names opens no block, so the file line after it is lost as well.
    EXPECT_EQ(waves.FindWavePackage(InternedName("one")), nullptr);
    // A block that reaches the end of the list without its wav_end still counts.
    EXPECT_EQ(Files("open"), std::vector<std::string>{"x"});
    // Looking up a known name again must not create another package.
    const size_t known = waves.GetPackageCount();
    ASSERT_NE(waves.FindWavePackage(InternedName("boom")), nullptr);
    EXPECT_EQ(waves.GetPackageCount(), known);
}

TEST_F(WavePackageTest, PlayingQueuesARandomFileAsAnEffectSound)
{
    ASSERT_TRUE(folder.Compile("waves", "wav_begin",
                               "wav_begin single\nwav_file only\nwav_end\n"
                               "wav_begin three\nwav_file a\nwav_file b\nwav_file c\nwav_end\n"
                               "wav_begin none\nwav_end\n"));
    const int32_t angles[3] = {1, 2, 3};
    const Vector3d here{5, 0, 0};
    WavePackage* single = waves.FindWavePackage(InternedName("single"));
    ASSERT_NE(single, nullptr);
    for (int i = 0; i < 3; ++i)
        single->PlayRandom(here, angles, 20.0f, 90, 2, false);
    // The last argument picks a flat 2d sound, for which position, radius, volume and priority do
    // not appear in the record.
    single->PlayRandom(here, angles, 20.0f, 90, 2, true);
    // PlayRandom just queues; the sounds reach the audio services in this update, in the order
    // they were queued.
    effects.UpdateAll(here, 0.0f);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"3d only 1 x5 r20 v90 p2", "3d only 1 x5 r20 v90 p2",
                                                      "3d only 1 x5 r20 v90 p2", "2d only 1"}));

    // The pick is the process-wide random draw modulo the count, drawn even without audio services.
    platform::SRand(77);
    std::vector<std::string> expected;
    // Repeats the pick by hand: a remainder of 0, 1 or 2 selects a, b or c, the files in list
    // order. Seeding again with 77 below makes the package draw the same four numbers.
    for (int i = 0; i < 4; ++i)
        expected.push_back("2d " + std::string(1, char('a' + platform::Rand() % 3)) + " 1");
    platform::SRand(77);
    audio.played.clear();
    WavePackage* three = waves.FindWavePackage(InternedName("three"));
    for (int i = 0; i < 4; ++i)
        three->PlayRandom(here, angles, 0.0f, 0, 0, true);
    effects.UpdateAll(here, 0.0f);
    EXPECT_EQ(audio.played, expected);

    platform::SRand(5);
    // The first two draws after seed 5 serve as a gauge: if the next draw equals second, one
    // number was used in between, and if it equals first, none was.
    const int first = platform::Rand();
    const int second = platform::Rand();
    AudioServices::Set(nullptr);
    platform::SRand(5);
    three->PlayRandom(here, angles, 0.0f, 0, 0, true);
    EXPECT_EQ(platform::Rand(), second) << "drawn without audio services";
    EXPECT_EQ(effects.GetQueuedSoundCount(), 0u);
    // Audio is back before the empty package plays, so the empty queue at the end is due to the
    // missing files and not to missing services.
    AudioServices::Set(&audio);
    platform::SRand(5);
    waves.FindWavePackage(InternedName("none"))->PlayRandom(here, angles, 0.0f, 0, 0, true);
    EXPECT_EQ(platform::Rand(), first) << "no files: nothing drawn";
    EXPECT_EQ(effects.GetQueuedSoundCount(), 0u);
}

} // namespace
