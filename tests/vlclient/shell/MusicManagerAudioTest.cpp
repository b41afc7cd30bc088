// The zone music through the real sound service: shared handles across Disable and Resume, handles swept
// while the music is disabled, a cross-fade between MP3 tracks played into OpenAL Soft's wave-file output,
// and streamed tracks rendered through a loopback output: the title intro to its end, the title loop three
// times, then silence.
#include "testkit/vlclient/StillAudioHost.h"
#include "vlclient/shell/MusicManager.h"

#include "platform/audio/OpenAlSoundLibrary.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/OpenAlWaveOutput.h"
#include "testkit/TempDir.h"
#include "utils/DatabaseManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/shell/Audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Zone 1 is a desert continent.
class DesertZones final : public ZoneTable {
public:
    int32_t GetOwnerEmpireById(int32_t) override { return -1; }
    int32_t GetEnvironmentById(int32_t) override { return 0; }
};

constexpr float kStep = 0.25f;

// The music over a sound service in a fresh working directory, whose library the test chooses.
class MusicOverAudio {
public:
    explicit MusicOverAudio(platform::SoundLibrary& library) : m_start(platform::CurrentDirectory())
    {
        // The file database indexes the directory it starts in: one left by an earlier test would not see
        // the tracks written here.
        DatabaseManager::Destroy();
        EXPECT_TRUE(platform::ChangeDirectory(dir.Path()));
        audio = std::make_unique<Audio>(library, host);
        adapter = std::make_unique<AudioMusicAdapter>(*audio);
        music = std::make_unique<MusicManager>(*adapter, zones);
    }
    ~MusicOverAudio()
    {
        music.reset();
        adapter.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // Frames until the music plays a settled track, or at most a minute of them.
    void Settle()
    {
        music->Update(kStep);
        for (int i = 0; i < 240 && music->GetState() != MusicManager::kPlaying; ++i)
            music->Update(kStep);
        ASSERT_EQ(music->GetState(), MusicManager::kPlaying);
    }
    // The title intro, then the title loop faded in.
    void StartAtTitleLoop()
    {
        music->StartTitle();
        ASSERT_EQ(music->GetState(), MusicManager::kStinger);
        Settle();
        Settle();
        ASSERT_EQ(music->CurrentTrack(), 1);
    }
    // The handle of a cached 2D sample, 0 when it is not cached.
    platform::QuickHandle Handle(const char* name) const
    {
        const auto found = audio->QuickSamples().find(InternedName(name));
        return found != audio->QuickSamples().end() ? found->second->handle : 0;
    }

    testkit::TempDir dir;
    testkit::StillAudioHost host{14};
    DesertZones zones;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<AudioMusicAdapter> adapter;
    std::unique_ptr<MusicManager> music;

private:
    std::string m_start;
};

class MusicHandlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Main_Title_Intro.mp3", "Main_Title_Loop.mp3"})
            world.dir.Write(name, "ID3 track");
        world.StartAtTitleLoop();
        loop = world.Handle("Main_Title_Loop.mp3");
        ASSERT_NE(loop, 0u);
        library.FinishQuick(world.Handle("Main_Title_Intro.mp3"));
        world.music->Disable();
        ASSERT_FALSE(library.Quick(loop)->playing);
    }

    platform::RecordingSoundLibrary library;
    MusicOverAudio world{library};
    platform::QuickHandle loop = 0;
};

TEST_F(MusicHandlesTest, ResumeRestartsTheTrackOnItsOwnHandleAndKeepsItPlaying)
{
    library.ClearCalls();
    world.music->Resume();
    world.Settle();
    ASSERT_EQ(world.Handle("Main_Title_Loop.mp3"), loop);
    const platform::RecordingSoundLibrary::QuickRecord& record = *library.Quick(loop);
    EXPECT_TRUE(record.playing);
    EXPECT_EQ(record.loopCount, 3);
    EXPECT_FLOAT_EQ(record.volume, 0.5f);
    EXPECT_TRUE(library.CallsStartingWith("QuickHalt").empty());
}

TEST_F(MusicHandlesTest, AHandleSweptWhileDisabledIsInertAndResumeLoadsTheTrackAgain)
{
    world.host.time = 200.0;
    world.audio->Update(Audio::kSweepSeconds + 1.0f);
    ASSERT_EQ(library.Quick(loop), nullptr);
    EXPECT_EQ(world.Handle("Main_Title_Loop.mp3"), 0u);
    EXPECT_FALSE(world.audio->IsPlaying2D(loop));

    world.music->Resume();
    world.music->Update(kStep);
    const platform::QuickHandle again = world.Handle("Main_Title_Loop.mp3");
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, loop);
    library.ClearCalls();
    world.Settle();

    // The fade-out went to the swept handle and changed nothing; the track came back in full.
    EXPECT_EQ(library.CallsStartingWith("QuickHalt"),
              std::vector<std::string>{"QuickHalt(" + std::to_string(loop) + ")"});
    for (const std::string& call : library.CallsStartingWith("QuickSetVolume"))
        EXPECT_EQ(call.rfind("QuickSetVolume(" + std::to_string(again) + ", ", 0), 0u) << call;
    EXPECT_TRUE(library.Quick(again)->playing);
    EXPECT_FLOAT_EQ(library.Quick(again)->volume, 0.5f);
    EXPECT_EQ(library.QuickCount(), 1u); // the intro stays swept
}

// A mono sine tone at 22,050 Hz, encoded by libsndfile's MPEG layer III writer.
void WriteMp3(const std::string& path, double seconds, double frequency)
{
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> pcm(static_cast<size_t>(seconds * info.samplerate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(
            12000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / info.samplerate));
    EXPECT_EQ(sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())),
              static_cast<sf_count_t>(pcm.size()));
    sf_close(file);
}

TEST(MusicOnOpenAlTest, CrossFadesBetweenMp3TracksIntoTheWaveOutput)
{
    const std::string output = testkit::OpenAlWaveOutputPath();
    testkit::CapturingLogSink log;
    {
        platform::OpenAlSoundLibrary library;
        MusicOverAudio world(library);
        WriteMp3(world.dir.File("Main_Title_Intro.mp3"), 0.3, 330.0);
        WriteMp3(world.dir.File("Main_Title_Loop.mp3"), 0.5, 440.0);
        WriteMp3(world.dir.File("Travel_Desert.mp3"), 0.5, 660.0);
        ASSERT_TRUE(library.HasOutput());
        DatabaseManager::Instance();
        log.Clear(); // the file database's start-up lines are not the music's

        world.StartAtTitleLoop();
        const platform::QuickHandle title = world.Handle("Main_Title_Loop.mp3");
        world.music->EnterZone(1);
        world.music->Update(kStep);
        ASSERT_EQ(world.music->GetState(), MusicManager::kCrossFading);
        const platform::QuickHandle desert = world.Handle("Travel_Desert.mp3");
        ASSERT_NE(desert, 0u);
        ASSERT_NE(desert, title);
        world.Settle();

        EXPECT_EQ(world.music->CurrentTrack(), 9);
        EXPECT_FALSE(world.audio->IsPlaying2D(title));
        EXPECT_TRUE(world.audio->IsPlaying2D(desert)); // three plays of half a second
        EXPECT_FLOAT_EQ(world.audio->QuickSamples().at(InternedName("Travel_Desert.mp3"))->volume, 0.5f);
    }
    for (const testkit::LoggedLine& line : log.Lines())
        EXPECT_LT(line.level, LOG_ERROR) << line.category << " " << line.source << ": " << line.text;
    std::ifstream wave(output, std::ios::binary);
    char riff[4] = {};
    wave.read(riff, 4);
    EXPECT_EQ(std::string(riff, 4), "RIFF");
}

// The sound of the last 10 ms window that is heard, in seconds from the start; -1 when none is.
double LastHeardSecond(const std::vector<int16_t>& left)
{
    constexpr std::size_t kWindow = 220;
    double last = -1.0;
    for (std::size_t start = 0; start + kWindow <= left.size(); start += kWindow) {
        double sum = 0;
        for (std::size_t i = start; i < start + kWindow; ++i)
            sum += static_cast<double>(left[i]) * left[i];
        if (std::sqrt(sum / kWindow) > 300.0)
            last = static_cast<double>(start + kWindow) / 22050.0;
    }
    return last;
}

TEST(MusicOnOpenAlTest, StreamedTitleMusicPlaysTheIntroThenTheLoopThreeTimesThenStops)
{
    platform::OpenAlSoundLibrary::Settings settings;
    settings.loopback = true;
    settings.streamBlockFrames = 4096; // a queue of 0.74 s at 22,050 Hz, longer than a step
    settings.streamBuffers = 4;
    platform::OpenAlSoundLibrary library(settings);
    testkit::CapturingLogSink log;
    MusicOverAudio world(library);
    ASSERT_TRUE(library.HasOutput());
    WriteMp3(world.dir.File("Main_Title_Intro.mp3"), 1.0, 330.0);
    WriteMp3(world.dir.File("Main_Title_Loop.mp3"), 1.0, 440.0);
    DatabaseManager::Instance();
    log.Clear();

    // Steps of the game's frame: the output renders a step's time, then the music and the sound service run.
    const int32_t stepFrames = static_cast<int32_t>(kStep * 22050);
    std::vector<int16_t> left;
    std::vector<int16_t> step(2 * static_cast<std::size_t>(stepFrames));
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            ASSERT_TRUE(library.RenderLoopback(step.data(), stepFrames));
            for (int32_t f = 0; f < stepFrames; ++f)
                left.push_back(step[2 * static_cast<std::size_t>(f)]);
            world.music->Update(kStep);
            world.audio->Update(kStep);
        }
    };

    world.music->StartTitle();
    ASSERT_EQ(world.music->GetState(), MusicManager::kStinger);
    EXPECT_TRUE(library.IsStreamed(world.Handle("Main_Title_Intro.mp3")));
    run(6);
    const platform::QuickHandle loop = world.Handle("Main_Title_Loop.mp3");
    ASSERT_NE(loop, 0u);
    EXPECT_TRUE(library.IsStreamed(loop));
    EXPECT_TRUE(world.audio->IsPlaying2D(loop));
    run(26); // eight seconds in all

    // The intro's second, the loop from the next step (fading in), three seconds of it, and nothing after.
    const double lastHeard = LastHeardSecond(left);
    EXPECT_GT(lastHeard, 3.9);
    EXPECT_LT(lastHeard, 4.5);
    EXPECT_FALSE(world.audio->IsPlaying2D(loop));
    EXPECT_EQ(world.music->GetState(), MusicManager::kPlaying);
    const std::vector<int16_t> intro(left.begin(), left.begin() + 22050);
    EXPECT_GT(LastHeardSecond(intro), 0.95);
    for (const testkit::LoggedLine& line : log.Lines())
        EXPECT_LT(line.level, LOG_ERROR) << line.category << " " << line.source << ": " << line.text;
}

} // namespace
