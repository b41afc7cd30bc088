// The map's ambient sounds against the sound service on the recording sound library: which objects get the
// six emitters, voices kept across reassignments, the refresh and indoor timing, and disabled sound.
#include "vlclient/game/MapSounds.h"
#include "testkit/vlclient/StillAudioHost.h"

#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/Sample3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The proximity query's answer, in list order, and how often it was asked.
class ListedObjects final : public AmbientSoundObjects {
public:
    std::vector<AmbientSoundObject> objects;
    int queries = 0;
    // Compares squared distances, with the edge included, and appends in list order without
    // sorting, so the tests decide in which order the objects compete for emitters.
    void CollectNear(const Vector3d& centre, float radius, std::vector<AmbientSoundObject>& out) override
    {
        // Counted even if nothing is near: the timing tests read a reassignment from this number.
        ++queries;
        for (const AmbientSoundObject& object : objects) {
            const float dx = object.position.x - centre.x;
            const float dy = object.position.y - centre.y;
            const float dz = object.position.z - centre.z;
            if (dx * dx + dy * dy + dz * dz <= radius * radius)
                out.push_back(object);
        }
    }
};

// Objects stand on the x axis and the listener at the origin, so x is the distance.
AmbientSoundObject Hum(uint16_t guid, float x, float maxRange = 100.0f)
{
    AmbientSoundObject object;
    object.guid = guid;
    object.position = Vector3d{x, 0.0f, 0.0f};
    object.soundName = "hum.wav";
    object.minRange = 5.0f;
    object.maxRange = maxRange;
    object.volume = 0.7f;
    return object;
}

class MapSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before the directory changes, because the sound bank "fx" is opened by a relative
        // name and TearDown has to find the way back.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        dir.Write("fx.wav", std::string(4000, '\x10'));
        // The index lists "hum.ogg" as well, so its silence in a test comes from its name and not
        // from a missing entry.
        dir.Write("fx.idx", "hum.wav 0 2000 22050 16\nHUM.WAV 2000 1000 22050 16\nhum.ogg 0 1000 22050 16\n");
        audio = std::make_unique<Audio>(library, host);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        sounds = std::make_unique<MapSounds>(*audio, objects);
    }
    void TearDown() override
    {
        // Users go before what they use: the map sounds refer to the audio service, so they are
        // destroyed first. The directory is left last, before the temporary one is destroyed with
        // the fixture.
        sounds.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }
    // The emitters' owners, 0 for a free one.
    std::set<uint16_t> Owners()
    {
        std::set<uint16_t> owners;
        // Only positional emitters are counted as taken, so a free one adds nothing to the set.
        for (int i = 0; i < MapSounds::kEmitterCount; ++i)
            if (sounds->Emitter(i).positional)
                owners.insert(sounds->Emitter(i).ownerGuid);
        return owners;
    }
    // Points into the live emitters, so what it shows may change with the next Update; null if the
    // guid owns none.
    const MapSoundEmitter* EmitterOf(uint16_t guid) const
    {
        for (int i = 0; i < MapSounds::kEmitterCount; ++i)
            if (sounds->Emitter(i).positional && sounds->Emitter(i).ownerGuid == guid)
                return &sounds->Emitter(i);
        return nullptr;
    }
    // Asks the library and not the emitters, so a voice left playing without an owner is still
    // counted.
    int PlayingVoices() const { return library.PlayingSampleCount(); }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost host;
    std::unique_ptr<Audio> audio;
    ListedObjects objects;
    std::unique_ptr<MapSounds> sounds;
    const Vector3d listener{0.0f, 0.0f, 0.0f};

private:
    std::string m_start;
};

// Guid n stands at 10 * n, so guid 7 at 70 is the one left over when six emitters serve seven
// objects.
TEST_F(MapSoundsTest, TheSixNearestOfSevenAreHeard)
{
    // Listed far to near so that every one displaces a farther emitter.
    for (uint16_t guid = 7; guid >= 1; --guid)
        objects.objects.push_back(Hum(guid, 10.0f * guid));
    sounds->Update(0.016f, listener, true, false); // going outdoors reassigns at once
    EXPECT_EQ((std::set<uint16_t>{1, 2, 3, 4, 5, 6}), Owners());
    EXPECT_EQ(6, PlayingVoices());
    const MapSoundEmitter& nearest = *EmitterOf(1);
    // The distance is stored squared: 10 * 10 = 100.
    EXPECT_FLOAT_EQ(100.0f, nearest.distanceSquared);
    EXPECT_NE(0u, nearest.voice);
    EXPECT_FALSE(audio->Is3DFinished(nearest.voice));
}

TEST_F(MapSoundsTest, TheRangeEdgeAndTheSoundNameDecideWhoGetsAnEmitter)
{
    // An emitter is given while the squared distance is below the squared range plus 25: 20 * 20 +
    // 25 = 425, or about 20.62. The voice itself reaches 20, so between the two an object holds an
    // emitter and stays silent.
    const float edge = std::sqrt(20.0f * 20.0f + 25.0f);
    struct Case {
        const char* what;
        float x;
        const char* sound;
        bool indoorTest;
        bool assigned;
        bool playing;
    } const cases[] = {
        {"at the squared range plus 25", edge, "hum.wav", false, false, false},
        {"slightly nearer", edge - 0.01f, "hum.wav", false, true, false}, // beyond the 20 m voice range
        {"well inside", 10.0f, "hum.wav", false, true, true},
        {"upper-case extension", 10.0f, "HUM.WAV", false, true, true},
        {"not a wave file", 10.0f, "hum.ogg", false, true, false},
        {"no sound", 10.0f, "", false, false, false},
        {"indoors with the indoor test", 10.0f, "hum.wav", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the emitters of the previous case, so that an owner found below was assigned in
        // this one.
        sounds->ResetEmitters(true);
        AmbientSoundObject object = Hum(9, c.x, 20.0f);
        object.soundName = c.sound;
        object.indoorTest = c.indoorTest;
        // Being inside counts against an object only together with its indoor test; the other
        // cases have the same value and are heard outdoors.
        object.outside = false;
        objects.objects = {object};
        // A change of the outdoor flag forces a reassignment. The previous case ended outdoors, so
        // the first call may change nothing; going in and out again makes sure of one, with the
        // listener outdoors at the end.
        sounds->Update(0.016f, listener, true, false);
        sounds->Update(0.016f, listener, false, false);
        sounds->Update(0.016f, listener, true, false);
        EXPECT_EQ(c.assigned, EmitterOf(9) != nullptr);
        EXPECT_EQ(c.playing, PlayingVoices() == 1);
    }
}

TEST_F(MapSoundsTest, AnOwnerKeepsItsVoiceWhenItsEmitterChanges)
{
    objects.objects = {Hum(1, 50.0f)};
    sounds->Update(0.016f, listener, true, false);
    ASSERT_NE(nullptr, EmitterOf(1));
    // Copied out, since the emitter it came from is about to serve another object.
    const uint32_t voice = EmitterOf(1)->voice;
    ASSERT_NE(0u, voice);
    const MapSoundEmitter* before = EmitterOf(1);

    // A nearer object listed first takes the same emitter; the first moves to another with its voice.
    objects.objects = {Hum(2, 10.0f), Hum(1, 50.0f)};
    // Calls made so far are dropped, so an End3DSample found later can come only from the
    // reassignment.
    library.ClearCalls();
    // The flag flips to indoors just to reassign at once; neither object has the indoor test, so
    // both stay audible.
    sounds->Update(0.016f, listener, false, false);
    EXPECT_NE(before, EmitterOf(1));
    EXPECT_EQ(voice, EmitterOf(1)->voice);
    EXPECT_FALSE(audio->Is3DFinished(voice));
    EXPECT_TRUE(library.CallsStartingWith("End3DSample").empty());
    EXPECT_EQ(2, PlayingVoices());

    // Gone from the query: its voice is stopped.
    objects.objects = {Hum(2, 10.0f)};
    sounds->Update(0.016f, listener, true, false);
    EXPECT_EQ(nullptr, EmitterOf(1));
    EXPECT_TRUE(audio->Is3DFinished(voice));
    EXPECT_EQ(1, PlayingVoices());
}

TEST_F(MapSoundsTest, AFinishedVoiceIsRestartedByThePositionPass)
{
    objects.objects = {Hum(1, 30.0f)};
    sounds->Update(0.016f, listener, true, false);
    const uint32_t voice = EmitterOf(1)->voice;
    // Ends the sample in the library, as if the sound had run out; the emitter still holds the old
    // voice number.
    for (platform::Sample3dHandle handle : library.Samples())
        if (library.Sample(handle)->playing)
            library.Finish3D(handle);
    // The position timer has reached 0.016 + 0.05 = 0.066 s at most, so the ended voice is not yet
    // noticed.
    sounds->Update(0.05f, listener, true, false);
    EXPECT_EQ(voice, EmitterOf(1)->voice); // no pass before 0.1 s
    // Even without the first step, 0.05 + 0.06 = 0.11 s is past the limit. The outdoor flag has
    // not changed and the refresh timer is far from 0.8 s, so the new voice comes from the
    // position pass and not from a reassignment.
    sounds->Update(0.06f, listener, true, false);
    EXPECT_NE(voice, EmitterOf(1)->voice);
    EXPECT_EQ(1, PlayingVoices());
}

TEST_F(MapSoundsTest, ReassignmentsRunOnTheFramesBetweenEightTenthsAndOneSecond)
{
    objects.objects = {Hum(1, 30.0f)};
    const float dt = 1.0f / 60.0f;
    std::vector<int> frames;
    // Two seconds of frames are enough for two runs. The flag stays at indoors, the starting
    // state, so no change of it adds a query of its own.
    for (int frame = 1; frame <= 120; ++frame) {
        const int before = objects.queries;
        sounds->Update(dt, listener, false, false);
        if (objects.queries != before)
            frames.push_back(frame);
    }
    // First run: every frame once past 0.8 s until the timer passes 1.0 and drops by a second; the timer
    // keeps the remainder, so the second run begins 0.8 s after that.
    ASSERT_GE(frames.size(), 20u);
    // 48 / 60 is exactly 0.8, and the rounding of the summed steps decides whether frame 48 or 49
    // is the first past it. The end at 60 or 61 has the same cause.
    EXPECT_TRUE(frames.front() == 48 || frames.front() == 49) << frames.front();
    size_t run = 1;
    // Finds the end of the first unbroken run of frames; frames[run] is then the first frame of
    // the second.
    while (run < frames.size() && frames[run] == frames[run - 1] + 1)
        ++run;
    EXPECT_TRUE(frames[run - 1] == 60 || frames[run - 1] == 61) << frames[run - 1];
    ASSERT_LT(run, frames.size());
    // With the first run ending at frame 60, the next begins near 60 + 48 = 108.
    EXPECT_NEAR(frames[run], frames[run - 1] + 48, 1);
}

TEST_F(MapSoundsTest, DisabledSoundChangesNothing)
{
    objects.objects = {Hum(1, 30.0f)};
    // Ten seconds in steps of 0.1 would carry both timers past their limits many times over, so
    // zero afterwards shows that a disabled update does not even count time.
    for (int frame = 0; frame < 100; ++frame)
        sounds->Update(0.1f, listener, true, true);
    EXPECT_EQ(0, objects.queries);
    EXPECT_EQ(0.0f, sounds->RefreshTimer());
    EXPECT_EQ(0.0f, sounds->PositionTimer());
    EXPECT_EQ(0, PlayingVoices());
    // Enabled again, the change of outdoor state is still pending and reassigns at once.
    sounds->Update(0.01f, listener, true, false);
    EXPECT_EQ(1, objects.queries);
    EXPECT_EQ(1, PlayingVoices());
}

TEST_F(MapSoundsTest, ResetNamesTheListAndTheDestructorStopsEveryVoice)
{
    // The list name is the map name with "_sounds" added.
    sounds->Reset("map04", nullptr);
    EXPECT_EQ("map04_sounds", sounds->ListName());
    objects.objects = {Hum(1, 10.0f), Hum(2, 20.0f)};
    sounds->Update(0.016f, listener, true, false);
    EXPECT_EQ(2, PlayingVoices());
    // The library and the audio service outlive the map sounds here, so the voices can still be
    // counted; TearDown then resets an empty pointer, which does nothing.
    sounds.reset();
    EXPECT_EQ(0, PlayingVoices());
}

} // namespace
