// The sound service against the recording sound library: 2D volumes and loops, the minute sweep, provider
// opening, voice choice and ageing, distances, occlusion, the listener frame and the 3D settings.
#include "vlclient/shell/Audio.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "vlclient/shell/AudioFile.h"
#include "vlclient/shell/Sample3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Packs held in memory: every pack opened holds the same files.
class MemoryPacks final : public PackFactory, public PackFile {
public:
    // Installs this object as the pack factory and keeps the one it replaced for the destructor to
    // put back, so objects of this class must be destroyed in the reverse order of their creation.
    MemoryPacks() : m_previous(SetPackFactory(this)) {}
    ~MemoryPacks() override { SetPackFactory(m_previous); }

    std::map<std::string, std::string> files;

    // Ignores the requested path and indexes every entry of `files` as it stands now, so `files`
    // must be filled before a pack is opened. The caller owns what is returned; handing out `this`
    // would make it delete a fixture member, hence the small Handle.
    std::unique_ptr<PackFile> Open(const std::string&, const std::string&, PackEntryIndex& index) override
    {
        for (const auto& [name, bytes] : files) {
            PackEntry entry;
            // Points at the shared object rather than the Handle, so an entry stays usable for as
            // long as the MemoryPacks lives.
            entry.pack = this;
            entry.unpackedSize = static_cast<uint32_t>(bytes.size());
            entry.storedSize = entry.unpackedSize;
            index.emplace(InternedName(name.c_str()), entry);
        }
        return std::make_unique<Handle>(*this);
    }
    std::unique_ptr<PackBuilder> NewBuilder(const std::string&, uint32_t) override { return nullptr; }

    const std::string& Path() const override { return m_path; }
    bool IsOpen() const override { return true; }
    std::unique_ptr<uint8_t[]> ReadEntry(const PackEntry&, InternedName name, uint32_t& length) override
    {
        // Looks the bytes up by name at the time of the read and ignores the entry. A missing file
        // and an empty one both give null, and `length` is then left unwritten.
        const auto found = files.find(name.Text());
        if (found == files.end() || found->second.empty())
            return nullptr;
        auto data = std::make_unique<uint8_t[]>(found->second.size());
        std::copy(found->second.begin(), found->second.end(), data.get());
        length = static_cast<uint32_t>(found->second.size());
        return data;
    }
    std::unique_ptr<uint8_t[]> ValidateEntry(const PackEntry& e, InternedName n, uint32_t& l) override
    {
        return ReadEntry(e, n, l);
    }

private:
    // The pack object the database keeps; reads go to the shared files.
    class Handle final : public PackFile {
    public:
        explicit Handle(MemoryPacks& owner) : m_owner(owner) {}
        const std::string& Path() const override { return m_owner.Path(); }
        bool IsOpen() const override { return true; }
        std::unique_ptr<uint8_t[]> ReadEntry(const PackEntry& e, InternedName n, uint32_t& l) override
        {
            return m_owner.ReadEntry(e, n, l);
        }
        std::unique_ptr<uint8_t[]> ValidateEntry(const PackEntry& e, InternedName n, uint32_t& l) override
        {
            return m_owner.ReadEntry(e, n, l);
        }

    private:
        // Not owned. The MemoryPacks must outlive each Handle, which is why TearDown destroys the
        // database while `packs` is still alive.
        MemoryPacks& m_owner;
    };

    PackFactory* m_previous;
    std::string m_path = "memory.pak";
};

// Engine time set by the test; positions at x >= 1000 lie in ground region 7, the rest in 14; the rotation
// turns about z only.
class FakeHost final : public AudioHost {
public:
    double time = 0.0;
    bool disabled = false;

    // Stands still until a test changes `time`. The seconds passed to Audio::Update do not move
    // it, so tests of idle time set both.
    double GetEngineTime() override { return time; }
    int32_t GetGroundCode(const AudioVector& position) override { return position.x >= 1000.0f ? 7 : 14; }
    bool IsSoundDisabled() override { return disabled; }
    void RotationFromAngles16(const AudioAngles& angles, float rows[3][3]) override
    {
        // A full turn is 16384 units, so 4096 is a quarter turn: c = 0 and s = 1, and the first
        // row becomes (0, 1, 0). That row is the facing direction, the second points to the left
        // and the third up.
        const double turn = angles.z * 2.0 * M_PI / 16384.0;
        const float c = static_cast<float>(std::cos(turn));
        const float s = static_cast<float>(std::sin(turn));
        const float result[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
        std::copy(&result[0][0], &result[0][0] + 9, &rows[0][0]);
    }
};

InternedName N(const char* text)
{
    return InternedName(text);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory moves to the temporary one before anything is opened, because the
        // tests name disk files by relative paths.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        packs.files = {{"click.wav", "RIFF click"}, {"theme.mp3", "ID3 theme"}, {"noise.bin", "bytes"}};
        // These two names are left out of `packs.files`, so only a read from disk can find them.
        dir.Write("disk.wav", "RIFF on disk");
        dir.Write("diskmusic.mp3", "ID3 on disk");
        // Comes after `packs.files` is filled, since the index is built while the pack opens. The
        // name does not matter to MemoryPacks.
        DatabaseManager::Instance()->OpenPack("sounds");
        audio = std::make_unique<Audio>(library, host);
    }
    void TearDown() override
    {
        // The audio service goes first, while the library, host and database it works with still
        // exist. The directory is changed back last, before `dir` itself is destroyed.
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // A track of 4,000 bytes and its index, then the fake provider opened with it.
    void OpenProvider(const std::string& index = "boom 0 2000 22050 16\nbeep 2000 1000 11025 8\n")
    {
        // An index line holds name, offset, length, rate and bits. With the default text boom
        // covers bytes 0 to 1999 and beep 2000 to 2999, both inside the 4,000 byte track.
        dir.Write("fx.wav", std::string(4000, '\x10'));
        dir.Write("fx.idx", index);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on without a provider.
        ASSERT_TRUE(audio->Open3DProvider(N("Fake 3D"), "fx"));
    }

    platform::RecordingSoundLibrary::SampleRecord& VoiceRecord(int index)
    {
        // Goes from the voice's index to its library handle to the recorded sample. Nothing is
        // checked on the way, so a provider must be open and the voice must have been given a
        // handle.
        return *library.Sample(audio->CurrentProvider()->Voice(index).handle);
    }

    testkit::TempDir dir;
    testkit::CapturingLogSink log;
    MemoryPacks packs;
    platform::RecordingSoundLibrary library;
    FakeHost host;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
};

TEST_F(AudioTest, StartsTheOutputAndListsProviders)
{
    // The service was built in SetUp on a fresh library, so its startup is the very first recorded
    // call.
    EXPECT_EQ(library.Calls().front(), "QuickStartup(22050, 16, 2)");
    ASSERT_EQ(audio->GetProviders().size(), 1u);
    // Interned names compare without regard to case: this finds the provider that other tests open
    // as "Fake 3D".
    EXPECT_EQ(audio->GetProviders().begin()->first, N("fake 3d"));
    // The same code FakeHost gives for positions below x = 1000, so a new listener shares its
    // region with sounds near the origin.
    EXPECT_EQ(audio->ListenerGroundCode(), 14);
    audio.reset();
    EXPECT_EQ(library.Calls().back(), "QuickShutdown()");
}

TEST_F(AudioTest, Play2DScalesWavByEffectsVolumeButNotMp3AndPassesLoops)
{
    // All volumes are set before anything plays, which shows that they are kept for the start. The
    // WAV gets 0.8 * 0.5 = 0.4, while the MP3 keeps its 0.8.
    audio->SetEffectsVolume(0.5f);
    audio->SetVolume2D(N("click.wav"), 0.8f, 0.25f);
    audio->SetVolume2D(N("theme.mp3"), 0.8f, 0.5f);
    const platform::QuickHandle click = audio->Play2D(N("click.wav"), 3);
    const platform::QuickHandle theme = audio->Play2D(N("theme.mp3"), 0);
    ASSERT_NE(click, 0u);
    ASSERT_NE(theme, 0u);
    EXPECT_FLOAT_EQ(library.Quick(click)->volume, 0.4f);
    EXPECT_FLOAT_EQ(library.Quick(click)->pan, 0.25f);
    EXPECT_EQ(library.Quick(click)->loopCount, 3);
    EXPECT_FLOAT_EQ(library.Quick(theme)->volume, 0.8f);
    EXPECT_EQ(library.Quick(theme)->loopCount, 0);
    EXPECT_TRUE(audio->IsPlaying2D(click));
    EXPECT_EQ(library.QuickCount(), 2u); // each file loaded once

    // A new effects volume reaches the playing WAV at once, never the music.
    library.ClearCalls();
    // 1.5 is cut to 1, so the WAV goes back to its own 0.8 * 1. Comparing the whole call list also
    // catches any extra call for the music.
    audio->SetEffectsVolume(1.5f);
    EXPECT_EQ(audio->EffectsVolume(), 1.0f);
    EXPECT_EQ(library.Calls(), std::vector<std::string>{"QuickSetVolume(1, 0.8, 0.25)"});

    audio->Stop2D(click);
    EXPECT_FALSE(audio->IsPlaying2D(click));
    // 0 is what a failed play returns, so callers may ask about it without checking first.
    EXPECT_FALSE(audio->IsPlaying2D(0));
    audio->StopAll();
    EXPECT_FALSE(audio->IsPlaying2D(theme));
}

TEST_F(AudioTest, VolumeAndPanAreClampedAndWaitForTheNextPlayWhenIdle)
{
    library.ClearCalls();
    // Volume and pan both run from 0 to 1: 1.5 becomes 1 and -0.2 becomes 0. Setting them already
    // creates the sample entry, before any play.
    audio->SetVolume2D(N("click.wav"), 1.5f, -0.2f);
    const QuickSample& sample = *audio->QuickSamples().at(N("click.wav"));
    EXPECT_EQ(sample.volume, 1.0f);
    EXPECT_EQ(sample.pan, 0.0f);
    EXPECT_TRUE(library.CallsStartingWith("QuickSetVolume").empty()); // not playing: nothing applied yet

    const platform::QuickHandle click = audio->Play2D(N("click.wav"), 1);
    // This sample is playing, so the change reaches the library at once, with the pan of 2 cut to
    // 1.
    audio->SetVolume2DByHandle(click, 0.3f, 2.0f);
    EXPECT_FLOAT_EQ(library.Quick(click)->volume, 0.3f);
    EXPECT_FLOAT_EQ(library.Quick(click)->pan, 1.0f);
    EXPECT_EQ(audio->GetLengthMs(N("click.wav")), 1000);
    EXPECT_EQ(audio->GetSampleHandle(N("click.wav")), click);
}

TEST_F(AudioTest, FilesComeFromPacksMp3AlsoFromDiskAndBadOnesPlayNothing)
{
    EXPECT_NE(audio->Play2D(N("diskmusic.mp3"), 1), 0u);
    EXPECT_EQ(audio->Play2D(N("disk.wav"), 1), 0u);  // WAV files come from packs only
    EXPECT_EQ(audio->Play2D(N("noise.bin"), 1), 0u); // neither WAV nor MP3 by name
    EXPECT_EQ(audio->Play2D(N("missing.wav"), 1), 0u);
    // The flag must be left as it was found: 0 stays 0 after music came from disk, and below 1
    // stays 1.
    EXPECT_EQ(DatabaseManager::Instance()->DiskReadAllowed, 0);
    // Inside a script that reads from disk, playing music leaves its disk reads allowed.
    DatabaseManager::Instance()->DiskReadAllowed = 1;
    EXPECT_NE(audio->Play2D(N("theme.mp3"), 1), 0u);
    EXPECT_EQ(DatabaseManager::Instance()->DiskReadAllowed, 1);
    DatabaseManager::Instance()->DiskReadAllowed = 0;
    // A file that cannot be read leaves no sample entry, unlike one that reads but does not
    // decode.
    EXPECT_EQ(audio->QuickSamples().count(N("missing.wav")), 0u);

    // A file that reads but does not decode keeps a sample without a handle and holds no reference.
    library.imagesDecode = false;
    // click.wav has not been loaded in this test before, so this play really tries to decode it.
    EXPECT_EQ(audio->Play2D(N("click.wav"), 1), 0u);
    EXPECT_EQ(audio->QuickSamples().at(N("click.wav"))->handle, 0u);
    EXPECT_EQ(audio->Files().at(N("click.wav"))->referenceCount, 0);
    EXPECT_TRUE(log.Contains("click.wav is not a playable WAV or MP3 file"));

    host.disabled = true;
    // The theme played a moment ago, so only the host's switch can be the reason for the refusal.
    EXPECT_EQ(audio->Play2D(N("theme.mp3"), 1), 0u);
}

TEST_F(AudioTest, TheSweepUnloadsSamplesIdleForAMinuteAndFreesTheirFiles)
{
    // Both plays happen at engine time 0, which is where the idle time starts. The theme's loop
    // count of 0 means it repeats without end.
    const platform::QuickHandle click = audio->Play2D(N("click.wav"), 1);
    const platform::QuickHandle theme = audio->Play2D(N("theme.mp3"), 0);
    library.FinishQuick(click);

    // The sweep runs only when the cleanup timer passes 60 s.
    host.time = 60.5;
    // Two clocks matter here: idle time follows the host's time, already 60.5, while the sweep's
    // own timer adds up the seconds passed to Update. Exactly 60 is not yet past the limit; the
    // next 0.5 is.
    audio->Update(60.0f);
    EXPECT_NE(library.Quick(click), nullptr);
    audio->Update(0.5f);
    EXPECT_EQ(library.Quick(click), nullptr);
    EXPECT_EQ(audio->QuickSamples().count(N("click.wav")), 0u);
    // The sweep drops the file's bytes but keeps its entry, so the lookup still works afterwards.
    const AudioFile& file = *audio->Files().at(N("click.wav"));
    EXPECT_EQ(file.referenceCount, 0);
    EXPECT_FALSE(file.HasData());
    // The music plays on, so it stays however old it is.
    EXPECT_NE(library.Quick(theme), nullptr);
    EXPECT_TRUE(audio->Files().at(N("theme.mp3"))->HasData());

    // The next play reads and loads it again.
    const platform::QuickHandle again = audio->Play2D(N("click.wav"), 1);
    EXPECT_NE(again, 0u);
    // The unloaded handle is not given out again, so an old copy of it cannot reach the new
    // sample.
    EXPECT_NE(again, click);
    EXPECT_EQ(audio->Files().at(N("click.wav"))->referenceCount, 1);
}

TEST_F(AudioTest, SamplesUsedWithinTheMinuteSurviveTheSweep)
{
    const platform::QuickHandle click = audio->Play2D(N("click.wav"), 1);
    library.FinishQuick(click);
    host.time = 30.0;
    // Asking for the handle moves the last use to 30. At 61 the sample has been idle for 31 s and
    // stays; at 122 it has been idle for 92 s and goes. Without this call the first sweep would
    // have unloaded it.
    audio->GetSampleHandle(N("click.wav")); // a use
    host.time = 61.0;
    audio->Update(61.0f);
    EXPECT_NE(library.Quick(click), nullptr);
    host.time = 122.0;
    audio->Update(61.0f);
    EXPECT_EQ(library.Quick(click), nullptr);
}

TEST_F(AudioTest, OpeningAProviderNeedsTheTrackAndAKnownProviderThatOpens)
{
    // A missing track is said once, naming the file; the provider is not to blame.
    log.Clear();
    // The log was cleared so that lines can be counted exactly: this query and the two failed
    // opens below must leave one line between them.
    EXPECT_FALSE(audio->Has3DTrack("nothere"));
    EXPECT_FALSE(audio->Open3DProvider(N("Fake 3D"), "nothere"));
    EXPECT_FALSE(audio->Open3DProvider(N("Other"), "nothere"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LOG_INFO);
    EXPECT_EQ(log.Lines()[0].text,
              "The 3D sound track nothere.wav is not in the data: sounds placed in the world are not heard");
    log.Clear();

    dir.Write("fx.wav", std::string(100, '\0'));
    // Only the .wav has been written so far, so the query does not depend on the index file.
    EXPECT_TRUE(audio->Has3DTrack("fx"));
    EXPECT_FALSE(audio->Open3DProvider(N("Other"), "fx"));
    library.openResult = platform::kProviderNoOutput;
    EXPECT_FALSE(audio->Open3DProvider(N("Fake 3D"), "fx"));
    EXPECT_TRUE(log.Contains("3D audio provider Fake 3D failed to open"));
    EXPECT_FALSE(log.Contains("track file"));
    // A failed open leaves no provider behind, and the calls below must cope with that: a play
    // returns 0, and any id counts as finished, so nobody waits for a sound that cannot end.
    EXPECT_EQ(audio->CurrentProvider(), nullptr);
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
    EXPECT_TRUE(audio->Is3DFinished(1));
}

TEST_F(AudioTest, OpenAllocatesVoicesOnTheMappedTrackAndSkipsBadIndexLines)
{
    library.maxSupportedSamples = 12;
    // The bad lines sit just past a limit: 3000 + 1001 ends one byte beyond the 4,000 byte track,
    // 12 bits is not accepted, and 3999 and 96001 fall just outside the allowed rates. "edge" ends
    // exactly at 4000 with the highest rate, and the second "boom" uses the lowest.
    OpenProvider("boom 0 2000 22050 16\n"
                 "past 3000 1001 22050 16\n"
                 "bits 0 100 22050 12\n"
                 "slow 0 100 3999 8\n"
                 "fast 0 100 96001 8\n"
                 "edge 3000 1000 96000 8\n"
                 "boom 100 200 4000 8\n"
                 "broken 1 2\n"
                 "after 0 10 8000 8\n");
    Sample3d& provider = *audio->CurrentProvider();
    EXPECT_EQ(provider.voiceLimit, 12);
    EXPECT_EQ(provider.Index().size(), 2u);
    const TrackIndexEntry* boom = provider.FindTrack(N("BOOM"));
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->offset, 100u); // the later line's values
    EXPECT_EQ(boom->rate, 4000u);
    EXPECT_NE(provider.FindTrack(N("edge")), nullptr);
    EXPECT_EQ(provider.FindTrack(N("after")), nullptr); // reading stopped at the broken line
    for (const char* name : {"(past)", "(bits)", "(slow)", "(fast)"})
        EXPECT_TRUE(log.Contains(name)) << name;

    // All 16 voices are allocated although the library supports 12; the limit only restricts how
    // many may be used.
    ASSERT_EQ(library.Samples().size(), 16u);
    const auto& first = *library.Sample(library.Samples().front());
    EXPECT_EQ(first.imageSize, 4000u);
    // Voices point straight into the track's data instead of holding copies, so the track must
    // stay loaded while they exist.
    EXPECT_EQ(first.image, provider.TrackFile()->Data());
    EXPECT_NE(library.Listener(), 0u);
    const float* orientation = library.ListenerOrientation();
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6), (std::vector<float>{1, 0, 0, 0, 0, -1}));

    // Opening another closes the first: voices released, listener and provider closed.
    OpenProvider();
    EXPECT_EQ(library.CallsStartingWith("Release3DSample").size(), 16u);
    EXPECT_EQ(library.CallsStartingWith("Close3DListener").size(), 1u);
    EXPECT_EQ(library.Samples().size(), 16u);
}

TEST_F(AudioTest, StartPassesTheSliceDistancesAndLoopCount)
{
    OpenProvider();
    library.ClearCalls();
    const uint32_t id = audio->Play3D(N("beep"), 2, AudioVector{10, 0, 0}, 100.0f, 0.5f, 20);
    ASSERT_NE(id, 0u);
    const auto& voice = VoiceRecord(0);
    // The voice is given the address of its slice, so the difference from the image start is
    // beep's offset in the index.
    EXPECT_EQ(static_cast<const uint8_t*>(voice.info.data) - static_cast<const uint8_t*>(voice.image), 2000);
    EXPECT_EQ(voice.info.length, 1000u);
    EXPECT_EQ(voice.info.rate, 11025u);
    EXPECT_EQ(voice.info.bits, 8);
    EXPECT_EQ(voice.info.channels, 1);
    EXPECT_EQ(voice.maximumDistance, 100.0f);
    // The minimum distance is a twentieth of the maximum, but not below 1: 100 gives 5, while 10
    // gives 1 rather than 0.5.
    EXPECT_EQ(voice.minimumDistance, 5.0f);
    EXPECT_EQ(voice.loopCount, 2);
    EXPECT_EQ(voice.volume, 0.5f);
    EXPECT_EQ(voice.occlusion, 0.0f);
    EXPECT_TRUE(audio->CurrentProvider()->Voice(0).looping);
    // The track's own rate is kept as the base for later playback rate factors.
    EXPECT_EQ(audio->CurrentProvider()->Voice(0).nativeRate, 11025);

    EXPECT_NE(audio->Play3D(N("boom"), 1, AudioVector{5, 0, 0}, 10.0f, 1.0f, 20), 0u);
    EXPECT_EQ(VoiceRecord(1).minimumDistance, 1.0f);
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{10.5f, 0, 0}, 10.0f, 1.0f, 20), 0u); // beyond range
    EXPECT_EQ(audio->Play3D(N("unknown"), 1, AudioVector{}, 10.0f, 1.0f, 20), 0u);
    // Voice 2 would have been next, and neither refused play touched it.
    EXPECT_EQ(VoiceRecord(2).starts, 0);
}

TEST_F(AudioTest, VoiceChoiceByPriorityAndAgeing)
{
    OpenProvider();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 16; ++i)
        ids.push_back(audio->Play3D(N("boom"), i == 3 ? 0 : 1, AudioVector{1, 0, 0}, 100.0f, 1.0f, 50));
    // All 16 voices are busy at priority 50, and an equal priority is not enough to take one.
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{1, 0, 0}, 100.0f, 1.0f, 50), 0u);

    const uint32_t taker = audio->Play3D(N("beep"), 1, AudioVector{1, 0, 0}, 100.0f, 1.0f, 51);
    ASSERT_NE(taker, 0u);
    Sample3d& provider = *audio->CurrentProvider();
    // Of the voices with the same lowest priority, the first one is taken.
    EXPECT_EQ(provider.Voice(0).playId, taker);
    EXPECT_TRUE(audio->Is3DFinished(ids[0])); // its voice plays another sound
    EXPECT_FALSE(audio->Is3DFinished(taker));
    library.ClearCalls();
    // The old id no longer matches the voice's play id, so the stop must do nothing; otherwise it
    // would cut off the sound that took the voice.
    audio->Stop3D(ids[0]);
    EXPECT_TRUE(library.Calls().empty());

    // Two ageing steps: non-looping voices fall by 20, the looping one keeps its priority.
    audio->Update(0.21f);
    audio->Update(0.21f);
    // Each update of 0.21 s brings one step of 10: 50 goes to 40, then 30, and the taker goes from
    // 51 to 31.
    EXPECT_EQ(provider.Voice(1).priority, 30);
    EXPECT_EQ(provider.Voice(3).priority, 50);
    EXPECT_EQ(provider.Voice(0).priority, 31);

    // A finished voice is taken first, whatever the priorities.
    library.Finish3D(provider.Voice(5).handle);
    EXPECT_TRUE(audio->Is3DFinished(ids[5]));
    // Priority 0 is below that of every playing voice, so this start succeeds only because voice 5
    // has finished.
    const uint32_t low = audio->Play3D(N("boom"), 1, AudioVector{1, 0, 0}, 100.0f, 1.0f, 0);
    EXPECT_EQ(provider.Voice(5).playId, low);

    // Ageing stops once a priority is not above 0: 5 goes to -5 and stays.
    provider.Voice(6).priority = 5;
    for (int i = 0; i < 3; ++i)
        audio->Update(0.3f);
    EXPECT_EQ(provider.Voice(6).priority, -5);
    EXPECT_TRUE(audio->Is3DFinished(0));
}

TEST_F(AudioTest, TheVoiceLimitAndFailedHandlesNarrowTheChoice)
{
    // Must be set before the provider opens, since voices are allocated then. Voices 0 to 2 get
    // handles and the rest do not.
    library.allocationsLeft = 3;
    OpenProvider();
    // The first number is only stored as the setting; the second becomes the voice limit. The
    // third play below fails on that limit, although voice 2 has a handle.
    audio->SetMax3DSamples(7, 2);
    EXPECT_EQ(audio->Max3DSamplesSetting(), 7);
    EXPECT_NE(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
    EXPECT_NE(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
    audio->SetMax3DSamples(7, 40);
    // The limit cannot exceed the 16 voices there are, so 40 becomes 16.
    EXPECT_EQ(audio->CurrentProvider()->voiceLimit, 16);
    EXPECT_NE(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
    // Voices 3 to 15 have no handle and are never chosen.
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 10), 0u);
}

TEST_F(AudioTest, OcclusionFollowsTheGroundRegionAndIsSetOnlyOnAChange)
{
    OpenProvider();
    // The range of 2000 keeps each position used here audible, so only the region changes.
    const uint32_t id = audio->Play3D(N("boom"), 1, AudioVector{900, 0, 0}, 2000.0f, 1.0f, 10);
    EXPECT_EQ(VoiceRecord(0).occlusion, 0.0f);
    library.ClearCalls();
    audio->Update3D(id, AudioVector{1100, 0, 0});
    audio->Update3D(id, AudioVector{1200, 0, 0});
    const std::string handle = std::to_string(audio->CurrentProvider()->Voice(0).handle);
    // Moving from 900 to 1100 crosses into region 7 and sets 0.5. The move to 1200 stays there and
    // must not repeat the call.
    EXPECT_EQ(library.CallsStartingWith("Set3DSampleOcclusion"),
              std::vector<std::string>{"Set3DSampleOcclusion(" + handle + ", 0.5)"});
    audio->Update3D(id, AudioVector{100, 0, 0});
    EXPECT_EQ(VoiceRecord(0).occlusion, 0.0f);

    // A voice taken over from a muffled sound starts clear.
    audio->Update3D(id, AudioVector{1100, 0, 0});
    library.Finish3D(audio->CurrentProvider()->Voice(0).handle);
    audio->Play3D(N("boom"), 1, AudioVector{0, 0, 0}, 2000.0f, 1.0f, 10);
    EXPECT_EQ(VoiceRecord(0).occlusion, 0.0f);

    // The listener's region decides: standing in region 7 muffles the sound at the origin.
    audio->SetListener(AudioVector{}, AudioAngles{}, 7);
    audio->Update3D(audio->CurrentProvider()->Voice(0).playId, AudioVector{0, 0, 0});
    EXPECT_EQ(VoiceRecord(0).occlusion, 0.5f);
}

TEST_F(AudioTest, PositionsAreInTheListenerFrameAndVelocitiesAreAppliedUnrotated)
{
    OpenProvider();
    audio->SetListener(AudioVector{10, 20, 0}, AudioAngles{0, 0, 4096}, 14); // facing +y
    const uint32_t id = audio->Play3DWithVelocity(N("boom"), 1, AudioVector{10, 25, 2},
                                                  AudioVector{3000, 0, -4000}, 100.0f, 1.0f, 5);
    auto& voice = VoiceRecord(0);
    // The offset from the listener is (0, 5, 2). Facing +y, its 5 lies ahead, nothing lies to the
    // side and the height stays 2.
    EXPECT_NEAR(voice.position[0], 5.0f, 1e-5f); // ahead
    EXPECT_NEAR(voice.position[1], 0.0f, 1e-5f);
    EXPECT_NEAR(voice.position[2], 2.0f, 1e-5f);
    // Velocities are divided by 1000 and keep the world axes: x stays first, where turning it into
    // the listener frame would have put -3 in the second place. The speed is the length of (3, 0,
    // -4), which is 5.
    EXPECT_FLOAT_EQ(voice.velocity[0], 3.0f);
    EXPECT_FLOAT_EQ(voice.velocity[2], -4.0f);
    EXPECT_FLOAT_EQ(voice.speed, 5.0f);
    EXPECT_TRUE(audio->CurrentProvider()->Voice(0).velocitySet);

    audio->Update3DPosition(id, AudioVector{0, 20, 0}, AudioVector{0, 1000, 0}); // on the listener's left
    EXPECT_NEAR(voice.position[0], 0.0f, 1e-5f);
    // The offset is (-10, 0, 0), and left is positive on the second axis, hence +10.
    EXPECT_NEAR(voice.position[1], 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(voice.velocity[1], 1.0f);

    audio->Set3DVelocity(id, AudioVector{0, 0, 0});
    EXPECT_EQ(voice.speed, 0.0f);
    EXPECT_NEAR(audio->ToListenerFrame(AudioVector{10, 20, 7}).z, 7.0f, 1e-5f);

    // A plain play starts without motion even on a voice that moved before.
    library.Finish3D(audio->CurrentProvider()->Voice(0).handle);
    audio->Play3D(N("boom"), 1, AudioVector{10, 21, 0}, 100.0f, 1.0f, 5);
    EXPECT_EQ(voice.speed, 0.0f);
}

TEST_F(AudioTest, VolumesAndPlaybackRate)
{
    OpenProvider();
    const uint32_t id = audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 0.8f, 5);
    audio->Set3DVolume(0.5f);
    // The applied volume is the sound's own times the overall one: 0.8 * 0.5 = 0.4. Below, 2 is
    // first cut to 1, which gives 0.5.
    EXPECT_FLOAT_EQ(VoiceRecord(0).volume, 0.4f);
    audio->Set3DSoundVolume(id, 2.0f);
    EXPECT_FLOAT_EQ(VoiceRecord(0).volume, 0.5f);
    library.ClearCalls();
    audio->Set3DVolume(0.5f); // unchanged: nothing applied
    EXPECT_TRUE(library.Calls().empty());

    // The factor applies to boom's 22050 and is held between 0.25 and 4: 8 gives 88200, 0.1 gives
    // 5512.5, rounded to 5513, and 1.5 is used as it is.
    const struct {
        float factor;
        int32_t rate;
    } rates[] = {{8.0f, 88200}, {0.1f, 5513}, {1.5f, 33075}};
    for (const auto& c : rates) {
        audio->Set3DSamplePlaybackRate(id, c.factor);
        EXPECT_EQ(VoiceRecord(0).rate, c.rate) << c.factor;
    }
}

TEST_F(AudioTest, SuspendingAndDisablingStop3DStarts)
{
    OpenProvider();
    // A loop count of 0 never ends by itself, so if the sound is finished below, the suspension
    // stopped it.
    const uint32_t id = audio->Play3D(N("boom"), 0, AudioVector{}, 100.0f, 1.0f, 5);
    audio->Suspend3D(true);
    EXPECT_TRUE(audio->Is3DFinished(id));
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 5), 0u);
    // Lifted before the next check, so that only the host's switch can refuse the play.
    audio->Suspend3D(false);
    host.disabled = true;
    EXPECT_EQ(audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 5), 0u);
    host.disabled = false;
    const uint32_t again = audio->Play3D(N("boom"), 1, AudioVector{}, 100.0f, 1.0f, 5);
    // Play ids keep rising and are not reused, so an id from before the suspension cannot match a
    // newer sound.
    EXPECT_GT(again, id);
    audio->StopAll();
    EXPECT_TRUE(audio->Is3DFinished(again));
}

} // namespace
