// The OpenAL sound library playing into OpenAL Soft's wave-file output: quick samples from WAV and MP3
// files made by independent tools, loop counts past the queue, and a 3D sample heard on the listener's left;
// and streamed quick samples, rendered through a loopback output and played on a device unserviced.
#include "platform/audio/OpenAlSoundLibrary.h"

#include "platform/sys/Clock.h"
#include "testkit/OpenAlWaveOutput.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

uint32_t Word(const std::string& bytes, std::size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The written output as 16-bit stereo frames.
struct Output {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    int rate = 0;
};

Output ReadOutput()
{
    const std::string file = testkit::ReadWholeFile(testkit::OpenAlWaveOutputPath());
    Output out;
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0)
        return out;
    std::size_t at = 12;
    int channels = 0;
    int bits = 0;
    while (at + 8 <= file.size()) {
        const std::string id = file.substr(at, 4);
        const std::size_t size = std::min<std::size_t>(Word(file, at + 4, 4), file.size() - at - 8);
        if (id == "fmt ") {
            channels = static_cast<int>(Word(file, at + 10, 2));
            out.rate = static_cast<int>(Word(file, at + 12, 4));
            bits = static_cast<int>(Word(file, at + 22, 2));
        } else if (id == "data" && channels == 2 && bits == 16) {
            for (std::size_t i = at + 8; i + 4 <= at + 8 + size; i += 4) {
                out.left.push_back(static_cast<int16_t>(Word(file, i, 2)));
                out.right.push_back(static_cast<int16_t>(Word(file, i + 2, 2)));
            }
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Seconds of output that are not silent, counted in 10 ms windows.
double AudibleSeconds(const Output& out)
{
    const std::size_t window = static_cast<std::size_t>(out.rate / 100);
    int audible = 0;
    for (std::size_t start = 0; window > 0 && start + window <= out.left.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(out.left[i]) * out.left[i] +
                   static_cast<double>(out.right[i]) * out.right[i];
        if (std::sqrt(sum / static_cast<double>(2 * window)) > 500.0)
            ++audible;
    }
    return audible / 100.0;
}

std::string Fixture(const char* name)
{
    return testkit::ReadWholeFile(testkit::FixturesDir() + "/audio/" + name);
}

// 16-bit mono sine PCM at 22,050 Hz.
std::vector<int16_t> Sine(std::size_t frames, double frequency)
{
    std::vector<int16_t> pcm(frames);
    for (std::size_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(12000.0 *
                                      std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / 22050.0));
    return pcm;
}

// A WAV image of 16-bit mono PCM at 22,050 Hz.
std::string WavImage(const std::vector<int16_t>& pcm)
{
    std::string out = "RIFF";
    const auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    put(36 + bytes, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(bytes, 4);
    out.append(reinterpret_cast<const char*>(pcm.data()), bytes);
    return out;
}

class OpenAlOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::OpenAlWaveOutputPath();
        ASSERT_TRUE(library.QuickStartup(22050, 16, 2));
        ASSERT_TRUE(library.HasOutput());
    }

    // Polls until the status says done; a busy machine runs the output's thread late, so the bound (some 20 s)
    // is far beyond the half second that the longest of these sounds plays.
    template <typename Status> void WaitUntilDone(Status status)
    {
        for (int i = 0; i < 4000 && status(); ++i) {
            library.Service();
            platform::SleepMs(5);
        }
        platform::SleepMs(60); // the output's last block
    }

    // Plays a quick sample to its end and returns the output written.
    Output PlayQuick(const std::string& image, int32_t loops)
    {
        const platform::QuickHandle handle = library.QuickLoadMem(image.data(), image.size());
        EXPECT_NE(handle, 0u);
        EXPECT_TRUE(library.QuickPlay(handle, loops));
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickPlaying);
        WaitUntilDone([&] { return library.QuickStatus(handle) == platform::kQuickPlaying; });
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
        library.QuickShutdown(); // closes the output file
        return ReadOutput();
    }

    platform::OpenAlSoundLibrary library;
};

TEST_F(OpenAlOutputTest, PlaysAWavTwiceAtTheLengthItHas)
{
    const std::string wav = Fixture("sine440_mono16.wav");
    const platform::QuickHandle probe = library.QuickLoadMem(wav.data(), wav.size());
    EXPECT_EQ(library.QuickMsLength(probe), 249); // 5,512 frames at 22,050 Hz
    library.QuickUnload(probe);
    const Output out = PlayQuick(wav, 2);
    EXPECT_EQ(out.rate, 22050);
}

TEST_F(OpenAlOutputTest, PlaysAnMp3)
{
    const Output out = PlayQuick(Fixture("sine660_mono.mp3"), 1);
    EXPECT_NEAR(AudibleSeconds(out), 0.25, 0.04);
}

TEST_F(OpenAlOutputTest, PlaysMoreLoopsThanItQueuesAtOnce)
{
    // 100 loops of 5 ms: the last 36 are queued as the first ones complete.
    const Output out = PlayQuick(WavImage(Sine(110, 882.0)), 100);
    EXPECT_NEAR(AudibleSeconds(out), 100 * 110 / 22050.0, 0.04);
}

TEST_F(OpenAlOutputTest, AVoiceOnTheListenersLeftIsLouderOnTheLeft)
{
    ASSERT_EQ(library.Open3DProvider(platform::OpenAlSoundLibrary::kProvider), platform::kProviderOpened);
    EXPECT_GT(library.MaxSupportedSamples(platform::OpenAlSoundLibrary::kProvider), 16);
    const platform::ListenerHandle listener = library.Open3DListener(platform::OpenAlSoundLibrary::kProvider);
    library.Set3DOrientation(listener, 1, 0, 0, 0, 0, -1);

    // A track of two sounds; the second is played, from 5 units to the left (+y).
    const std::vector<int16_t> track = Sine(2 * 4410, 440.0);
    const platform::Sample3dHandle sample = library.Allocate3DSample(platform::OpenAlSoundLibrary::kProvider);
    ASSERT_NE(sample, 0u);
    ASSERT_TRUE(library.Set3DSampleFile(sample, track.data(), track.size() * 2));
    platform::PcmInfo info;
    info.data = track.data() + 4410;
    info.length = 4410 * 2;
    info.rate = 22050;
    ASSERT_TRUE(library.Set3DSampleInfo(sample, info));
    info.length += 2; // one byte past the track
    EXPECT_FALSE(library.Set3DSampleInfo(sample, info));
    info.length -= 2;
    ASSERT_TRUE(library.Set3DSampleInfo(sample, info));
    EXPECT_EQ(library.Get3DSamplePlaybackRate(sample), 22050);
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dDone);

    library.Set3DSampleDistances(sample, 100.0f, 1.0f);
    library.Set3DPosition(sample, 0.0f, 5.0f, 0.0f);
    library.Set3DSampleLoopCount(sample, 1);
    library.Start3DSample(sample);
    EXPECT_EQ(library.Get3DSampleStatus(sample), platform::kSample3dPlaying);
    WaitUntilDone([&] { return library.Get3DSampleStatus(sample) == platform::kSample3dPlaying; });
    library.QuickShutdown();

    const Output out = ReadOutput();
    EXPECT_NEAR(AudibleSeconds(out), 0.2, 0.04);
    EXPECT_GT(Rms(out.left), 2.0 * Rms(out.right));
}

} // namespace

namespace {

// A library whose streams hold 1,024 frames in each of 3 buffers: anything longer than 0.14 s at 22,050 Hz
// is streamed.
platform::OpenAlSoundLibrary::Settings SmallStreams(bool loopback)
{
    platform::OpenAlSoundLibrary::Settings settings;
    settings.loopback = loopback;
    settings.streamBlockFrames = 1024;
    settings.streamBuffers = 3;
    return settings;
}

// A loopback output at 22,050 Hz rendered in steps of 441 frames (20 ms), the library serviced after each.
class LoopbackStreamTest : public ::testing::Test {
protected:
    static constexpr int32_t kStepFrames = 441;

    void SetUp() override
    {
        ASSERT_TRUE(library.QuickStartup(22050, 16, 2));
        ASSERT_TRUE(library.HasOutput());
    }

    // Renders steps until the sample is done or maxSteps have passed.
    Output RenderUntilDone(platform::QuickHandle handle, int maxSteps)
    {
        Output out;
        out.rate = 22050;
        std::vector<int16_t> step(2 * kStepFrames);
        for (int i = 0; i < maxSteps && library.QuickStatus(handle) == platform::kQuickPlaying; ++i) {
            EXPECT_TRUE(library.RenderLoopback(step.data(), kStepFrames));
            for (int32_t f = 0; f < kStepFrames; ++f) {
                out.left.push_back(step[2 * static_cast<std::size_t>(f)]);
                out.right.push_back(step[2 * static_cast<std::size_t>(f) + 1]);
            }
            library.Service();
        }
        return out;
    }

    platform::OpenAlSoundLibrary library{SmallStreams(true)};
};

// The first window of 10 ms that is silent, in windows from the start.
int FirstSilentWindow(const Output& out)
{
    const std::size_t window = 220;
    for (std::size_t start = 0; start + window <= out.left.size(); start += window)
        if (Rms(std::vector<int16_t>(out.left.begin() + static_cast<std::ptrdiff_t>(start),
                                     out.left.begin() + static_cast<std::ptrdiff_t>(start + window))) < 500.0)
            return static_cast<int>(start / window);
    return static_cast<int>(out.left.size() / window);
}

TEST_F(LoopbackStreamTest, PlaysEachLoopOfAStreamWithoutAGapAndStopsAtItsEnd)
{
    struct Case {
        const char* what;
        std::string image;
        int32_t lengthMs;
        double heardSeconds; // of one play
    };
    const Case cases[] = {
        {"WAV of 0.5 s", WavImage(Sine(11025, 441.0)), 500, 0.5},
        // The encoder pads the fixture's quarter second with silence at both ends.
        {"MP3 of 0.25 s", Fixture("sine660_mono.mp3"), 314, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::QuickHandle handle = library.QuickLoadMem(c.image.data(), c.image.size());
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(library.IsStreamed(handle));
        EXPECT_NEAR(library.QuickMsLength(handle), c.lengthMs, 2);

        ASSERT_TRUE(library.QuickPlay(handle, 3));
        const Output out = RenderUntilDone(handle, 500);
        EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
        // Three plays heard, for as long as three plays last.
        EXPECT_NEAR(AudibleSeconds(out), 3 * c.heardSeconds, 0.06);
        EXPECT_NEAR(static_cast<double>(out.left.size()) / 22050.0, 3 * c.lengthMs / 1000.0, 0.03);
        library.QuickUnload(handle);
    }
    // The WAV's plays follow each other without a gap: sound from the start to the end of the third.
    const std::string wav = WavImage(Sine(11025, 441.0));
    const platform::QuickHandle handle = library.QuickLoadMem(wav.data(), wav.size());
    library.QuickPlay(handle, 3);
    EXPECT_NEAR(FirstSilentWindow(RenderUntilDone(handle, 500)) / 100.0, 1.5, 0.015);
}

TEST_F(LoopbackStreamTest, HaltStopsAStreamAndPlayStartsItAgainFromItsStart)
{
    const std::string wav = WavImage(Sine(11025, 441.0));
    const platform::QuickHandle handle = library.QuickLoadMem(wav.data(), wav.size());
    ASSERT_TRUE(library.IsStreamed(handle));

    library.QuickPlay(handle, 0); // without end
    const Output first = RenderUntilDone(handle, 100); // two seconds: four plays and more
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickPlaying);
    EXPECT_NEAR(AudibleSeconds(first), 2.0, 0.02);

    library.QuickHalt(handle);
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
    library.QuickPlay(handle, 1);
    const Output again = RenderUntilDone(handle, 100);
    EXPECT_NEAR(AudibleSeconds(again), 0.5, 0.03);
    // The second start began where the first did (past the first few frames, where the output may still
    // fade out what the halt cut off).
    ASSERT_GT(again.left.size(), 2000u);
    for (std::size_t i = 64; i < 2000; ++i)
        ASSERT_NEAR(again.left[i], first.left[i], 2) << "frame " << i;
}

TEST(OpenAlStreamOnDevice, AStreamPlaysToItsEndUnserviced)
{
    testkit::OpenAlWaveOutputPath();
    platform::OpenAlSoundLibrary library(SmallStreams(false));
    ASSERT_TRUE(library.QuickStartup(22050, 16, 2));
    ASSERT_TRUE(library.HasOutput());
    const std::string wav = WavImage(Sine(22050, 441.0));
    const platform::QuickHandle handle = library.QuickLoadMem(wav.data(), wav.size());
    ASSERT_TRUE(library.IsStreamed(handle));
    ASSERT_TRUE(library.QuickPlay(handle, 1));
    // A second of sound through a queue of 0.14 s, neither serviced nor asked about while it plays. The wait
    // is long beside the second so that a busy machine, which runs the output's own thread late, still hears
    // it to its end.
    platform::SleepMs(3000);
    EXPECT_EQ(library.QuickStatus(handle), platform::kQuickDone);
    library.QuickShutdown();
    EXPECT_NEAR(AudibleSeconds(ReadOutput()), 1.0, 0.04);
}

} // namespace
