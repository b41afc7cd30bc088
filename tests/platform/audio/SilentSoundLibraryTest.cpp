// The silent sound library on a clock the test moves: quick samples from WAV and MP3 files made by
// independent tools play for their length times their loops, or until halted; damaged images are refused;
// a 3D sample's PCM is taken on a sound output's terms and plays at its playback rate; and a library never
// started plays nothing.
#include "platform/audio/SilentSoundLibrary.h"

#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::SilentSoundLibrary;

// Clock units in a millisecond. The library's clock counts nanoseconds while its lengths are in
// milliseconds, so every step the tests take is multiplied by this.
constexpr uint64_t kMs = 1000000;

std::string Fixture(const char* name)
{
    return testkit::ReadWholeFile(testkit::FixturesDir() + "/audio/" + name);
}

class SilentSoundLibraryTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests below can count on a
    // started output.
    void SetUp() override { ASSERT_TRUE(library.QuickStartup(22050, 16, 2)); }

    // Declared before library, since members are initialised in order and the clock lambda reads
    // this one through this. Adding to it moves the library's time at once; nothing here waits for
    // real time.
    uint64_t now = 5000 * kMs;
    SilentSoundLibrary library{[this] { return now; }};
};

// Each sample is checked 2 ms before its expected end and 2 ms after it, which pins the play time
// without depending on how fractions of a millisecond are rounded.
TEST_F(SilentSoundLibraryTest, AQuickSamplePlaysItsLengthTimesItsLoops)
{
    struct Case {
        const char* file;
        // The exact length expected, or 0 where only the lower bound of 50 ms is checked.
        int32_t lengthMs;
        int32_t loops;
    };
    // 5,512 frames at 22,050 Hz; the MP3 a quarter of a second as its encoder wrote it.
    for (const Case& c : {Case{"sine440_mono16.wav", 249, 2}, Case{"sine660_mono.mp3", 0, 1},
                          Case{"sine_stereo8.wav", 0, 3}}) {
        SCOPED_TRACE(c.file);
        const std::string image = Fixture(c.file);
        const platform::QuickHandle handle = library.QuickLoadMem(image.data(), image.size());
        ASSERT_NE(handle, 0u);
        const int32_t length = library.QuickMsLength(handle);
        if (c.lengthMs != 0) {
            // 5,512 frames at 22,050 Hz last 249.98 ms, and the length is cut to 249, not rounded
            // to 250.
            EXPECT_EQ(length, c.lengthMs);
        }
        EXPECT_GT(length, 50);
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone) << "not started";
        ASSERT_TRUE(library.QuickPlay(handle, c.loops));
        // For the 249 ms sample played twice this is 496 ms after the start. The next step reaches
        // 500 ms, just beyond the 499.95 ms that the frames really last.
        now += static_cast<uint64_t>(length * c.loops - 2) * kMs;
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickPlaying);
        now += 4 * kMs;
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
        library.QuickUnload(handle);
        // An unloaded handle is answered with a length of 0, not with an error.
        EXPECT_EQ(library.QuickMsLength(handle), 0);
    }
}

TEST_F(SilentSoundLibraryTest, ALoopCountOfZeroPlaysUntilHaltedAndAPlayStartsAgain)
{
    const std::string image = Fixture("sine440_mono16.wav");
    const platform::QuickHandle handle = library.QuickLoadMem(image.data(), image.size());
    ASSERT_TRUE(library.QuickPlay(handle, 0));
    // An hour, far beyond the 249 ms of the sample, so only endless looping can still report it as
    // playing.
    now += 3600000 * kMs;
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickPlaying);
    library.QuickHalt(handle);
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
    ASSERT_TRUE(library.QuickPlay(handle, 1));
    // 200 ms is less than one play of 249 ms. Counted from the first start, a single play would
    // have ended long ago, so the second QuickPlay must have reset the start time.
    now += 200 * kMs;
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickPlaying) << "from its start again";
}

TEST_F(SilentSoundLibraryTest, ImagesThatDoNotDecodeAreRefused)
{
    std::string wav = Fixture("sine440_mono16.wav");
    // The first 44 bytes are the WAV header alone, with no samples behind it.
    std::string truncated = wav.substr(0, 44);
    std::string text = "not a sound at all, only some words of text";
    for (const std::string* image : {&truncated, &text})
        EXPECT_EQ(library.QuickLoadMem(image->data(), image->size()), 0u);
    // No load succeeded in this test, so 12345 is no valid handle. Playing it fails, and its
    // status reads as done, the same answer as for a sample that has finished.
    EXPECT_FALSE(library.QuickPlay(12345, 1));
    EXPECT_EQ(library.QuickStatus(12345), platform::kQuickDone);
}

TEST_F(SilentSoundLibraryTest, ASampleTakesPcmOnAnOutputsTermsAndPlaysAtItsRate)
{
    ASSERT_EQ(library.Open3DProvider(SilentSoundLibrary::kProvider), platform::kProviderOpened);
    EXPECT_GT(library.MaxSupportedSamples(SilentSoundLibrary::kProvider), 16);
    const platform::Sample3dHandle sample = library.Allocate3DSample(SilentSoundLibrary::kProvider);
    ASSERT_NE(sample, 0u);
    // A second of 16-bit mono PCM at 10,000 Hz.
    const std::vector<int16_t> track(10000);
    // The size is in bytes: 10,000 samples of two bytes each. The PCM described below has to lie
    // inside this image.
    ASSERT_TRUE(library.Set3DSampleFile(sample, track.data(), track.size() * 2));
    platform::PcmInfo info;
    info.data = track.data();
    info.length = 20000;
    info.rate = 10000;
    struct Refused {
        const char* why;
        platform::PcmInfo info;
    };
    // Each copy spoils one field of the good description, so a refusal can only come from that
    // field.
    platform::PcmInfo outside = info, bits = info, rate = info, empty = info;
    // One sample further on with the length still 20,000, so the range ends two bytes past the
    // image.
    outside.data = track.data() + 1;
    bits.bits = 24;
    rate.rate = 0;
    // One byte is less than the two that a 16-bit mono frame takes.
    empty.length = 1;
    for (const Refused& r : {Refused{"past the image", outside}, Refused{"24 bits", bits},
                             Refused{"no rate", rate}, Refused{"no whole frame", empty}}) {
        EXPECT_FALSE(library.Set3DSampleInfo(sample, r.info)) << r.why;
        // A start after a refused description must leave the sample done, with nothing to play.
        library.Start3DSample(sample);
        EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dDone) << r.why;
    }
    ASSERT_TRUE(library.Set3DSampleInfo(sample, info));

    // Twice, half of the first play at the PCM's rate and the rest at twice it: 1.25 s in all.
    library.Set3DSampleLoopCount(sample, 2);
    library.Start3DSample(sample);
    now += 500 * kMs;
    library.Set3DSamplePlaybackRate(sample, 20000);
    EXPECT_EQ(library.Get3DSamplePlaybackRate(sample), 20000);
    // 5,000 frames went by in the first 500 ms. The other 15,000 of the two plays take 750 ms at
    // 20,000 Hz, so 10 ms are left here and the next step passes the end.
    now += 740 * kMs;
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dPlaying);
    now += 20 * kMs;
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dDone);

    library.Start3DSample(sample);
    // The clock has not moved since the start, so the done status below comes from this call and
    // not from the sample running out.
    library.End3DSample(sample);
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dDone);
    library.Close3DProvider(SilentSoundLibrary::kProvider);
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dDone) << "released with its provider";
    EXPECT_EQ(library.Allocate3DSample(SilentSoundLibrary::kProvider), 0u);
}

// Loading and measuring need no startup. A play is accepted but is over at once, so code that
// waits for a sound to finish does not hang on a machine without sound.
TEST(SilentSoundLibraryUnstartedTest, WithoutStartupAPlayEndsAtOnceAndNoProviderOpens)
{
    // The clock stays at 0 throughout, so the play cannot have ended through time passing.
    uint64_t now = 0;
    SilentSoundLibrary library([&now] { return now; });
    const std::string image = Fixture("sine440_mono16.wav");
    const platform::QuickHandle handle = library.QuickLoadMem(image.data(), image.size());
    EXPECT_EQ(library.QuickMsLength(handle), 249);
    EXPECT_TRUE(library.QuickPlay(handle, 1));
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
    EXPECT_EQ(library.Open3DProvider(SilentSoundLibrary::kProvider), platform::kProviderNoOutput);
}

} // namespace
