// The zone music against a recording sound service: track choice, cross-fade timings, stingers waiting and
// dropped, disabled tracks, the volume, and what the situation setters ignore.
#include "vlclient/shell/MusicManager.h"

#include "testkit/CapturingLogSink.h"
#include "vlclient/game/ZoneTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The music's 2D calls, by track name without ".mp3", each with the music time it was made at. Like the
// sound service, a name keeps one handle until it is swept, and replaying a name restarts that handle.
class RecordingMusicAudio final : public MusicAudio {
public:
    struct Call {
        float time;
        std::string text;
    };
    struct Sample {
        platform::QuickHandle handle = 0;
        bool playing = false;
        int32_t loops = 0;
        float volume = 1.0f;
    };

    float now = 0.0f;
    int32_t lengthMs = 3000;
    std::vector<Call> calls;
    std::map<std::string, Sample> samples;

    // The track reaching its end by itself.
    void Finish(const std::string& track) { samples.at(track).playing = false; }

    // The texts of the calls made from the given time on.
    std::vector<std::string> CallsSince(float from) const
    {
        std::vector<std::string> texts;
        for (const Call& call : calls)
            if (call.time >= from)
                texts.push_back(call.text);
        return texts;
    }
    // The time of the first call with the text, or -1.
    float TimeOf(const std::string& text) const
    {
        for (const Call& call : calls)
            if (call.text == text)
                return call.time;
        return -1.0f;
    }
    // The (time, volume) of every volume change of the track's playing handle.
    std::vector<std::pair<float, float>> Fade(const std::string& track) const
    {
        std::vector<std::pair<float, float>> fade;
        const std::string prefix = "Volume(" + track + ", ";
        for (const Call& call : calls)
            if (call.text.rfind(prefix, 0) == 0)
                fade.emplace_back(call.time, std::stof(call.text.substr(prefix.size())));
        return fade;
    }

    platform::QuickHandle Play2D(InternedName name, int32_t loopCount) override
    {
        Record("Play2D(" + Track(name) + ", " + std::to_string(loopCount) + ")");
        Sample& sample = SampleOf(name);
        sample.playing = true;
        sample.loops = loopCount;
        return sample.handle;
    }
    void Stop2D(platform::QuickHandle handle) override
    {
        if (Sample* sample = Find(handle))
            sample->playing = false;
        Record("Stop2D(" + NameOf(handle) + ")");
    }
    bool IsPlaying2D(platform::QuickHandle handle) override
    {
        const Sample* sample = Find(handle);
        return sample != nullptr && sample->playing;
    }
    void SetVolume2D(InternedName name, float volume, float pan) override
    {
        SampleOf(name).volume = volume;
        Record("SetVolume2D(" + Track(name) + ", " + Number(volume) + ")", pan);
    }
    void SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan) override
    {
        if (Sample* sample = Find(handle))
            sample->volume = volume;
        Record("Volume(" + NameOf(handle) + ", " + Number(volume) + ")", pan);
    }
    int32_t GetLengthMs(InternedName) override { return lengthMs; }

private:
    static std::string Track(InternedName name)
    {
        std::string text = name.Text();
        return text.substr(0, text.rfind(".mp3"));
    }
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    void Record(const std::string& text, float pan = 0.5f)
    {
        EXPECT_EQ(pan, 0.5f) << text;
        calls.push_back({now, text});
    }
    Sample& SampleOf(InternedName name)
    {
        Sample& sample = samples[Track(name)];
        if (sample.handle == 0)
            sample.handle = m_nextHandle++;
        return sample;
    }
    Sample* Find(platform::QuickHandle handle)
    {
        for (auto& [name, sample] : samples)
            if (sample.handle == handle)
                return &sample;
        return nullptr;
    }
    std::string NameOf(platform::QuickHandle handle)
    {
        for (const auto& [name, sample] : samples)
            if (sample.handle == handle)
                return name;
        return "?" + std::to_string(handle);
    }

    platform::QuickHandle m_nextHandle = 1;
};

// Continents 1 to 4 of the environments 0 to 3 and continent 5 of an unknown one; sanctuaries 11 (NC),
// 12 (TR) and 13 (VS).
class FakeZoneTable final : public ZoneTable {
public:
    int32_t GetOwnerEmpireById(int32_t zoneId) override
    {
        const std::map<int32_t, int32_t> owners = {{11, 1}, {12, 0}, {13, 2}};
        return owners.count(zoneId) != 0 ? owners.at(zoneId) : -1;
    }
    int32_t GetEnvironmentById(int32_t zoneId) override
    {
        const std::map<int32_t, int32_t> environments = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 7}};
        return environments.count(zoneId) != 0 ? environments.at(zoneId) : 2;
    }
};

constexpr int32_t kDesert = 1;
constexpr float kStep = 0.25f; // exact in binary, so fade times come out exact

class MusicManagerTest : public ::testing::Test {
protected:
    // One frame.
    void Step(float elapsed = kStep)
    {
        audio.now += elapsed;
        music.Update(elapsed);
    }
    // Frames until the music settles on a track (or at most a minute of them).
    void Settle()
    {
        Step();
        for (int i = 0; i < 240 && music.GetState() != MusicManager::kPlaying; ++i)
            Step();
        ASSERT_EQ(music.GetState(), MusicManager::kPlaying);
    }
    // The title loop playing at full volume after the intro.
    void StartAtTitleLoop()
    {
        music.StartTitle();
        for (int i = 0; i < 40 && audio.TimeOf("Play2D(Main_Title_Loop, 3)") < 0; ++i)
            Step();
        Settle();
        ASSERT_EQ(music.CurrentTrack(), 1);
    }
    // The desert travel track playing at full volume.
    void StartInDesert()
    {
        StartAtTitleLoop();
        music.EnterZone(kDesert);
        Settle();
        ASSERT_EQ(music.CurrentTrack(), 9);
    }

    RecordingMusicAudio audio;
    FakeZoneTable zones;
    MusicManager music{audio, zones};
    testkit::CapturingLogSink log;
};

TEST_F(MusicManagerTest, AfterTheTitleIntroTheLoopFadesInFromSilenceOverTwoSeconds)
{
    EXPECT_EQ(MusicTrackTable()[0], InternedName("Main_Title_Intro.mp3"));
    EXPECT_EQ(MusicTrackTable()[33], InternedName("VS_Promotion.mp3"));

    music.Update(1.0f); // not started: nothing
    EXPECT_TRUE(audio.calls.empty());
    music.StartTitle();
    // The intro plays once at the music volume, without the stingers' lift.
    EXPECT_EQ(audio.CallsSince(0), (std::vector<std::string>{"SetVolume2D(Main_Title_Intro, 0.5)",
                                                             "Play2D(Main_Title_Intro, 1)"}));
    EXPECT_EQ(music.GetState(), MusicManager::kStinger);

    // Its 3 seconds pass; the next step chooses the title loop.
    for (int i = 0; i < 40 && music.GetState() == MusicManager::kStinger; ++i)
        Step();
    const float end = audio.now;
    EXPECT_NEAR(end, 3.0f, kStep);
    Step();
    const float start = audio.now;
    EXPECT_EQ(audio.CallsSince(end),
              (std::vector<std::string>{"SetVolume2D(Main_Title_Loop, 0)", "Play2D(Main_Title_Loop, 3)"}));
    Settle();
    const auto fade = audio.Fade("Main_Title_Loop");
    ASSERT_EQ(fade.size(), 8u);
    EXPECT_EQ(fade.front(), std::make_pair(start + 0.25f, 0.0625f));
    EXPECT_EQ(fade[3], std::make_pair(start + 1.0f, 0.25f));
    EXPECT_EQ(fade.back(), std::make_pair(start + 2.0f, 0.5f));
    EXPECT_EQ(audio.now, start + 2.0f);
    EXPECT_EQ(audio.TimeOf("Stop2D(Main_Title_Intro)"), -1.0f); // it played out by itself
}

TEST_F(MusicManagerTest, EnteringADesertCrossFadesCalmlyFromTheTitleLoop)
{
    StartAtTitleLoop();
    music.EnterZone(kDesert);
    Step();
    const float start = audio.now;
    EXPECT_EQ(audio.CallsSince(start),
              (std::vector<std::string>{"SetVolume2D(Travel_Desert, 0)", "Play2D(Travel_Desert, 3)"}));
    Settle();

    // The loop fades out over 5 s and is halted; the desert waits 2 s, then fades in over 5 s.
    const auto out = audio.Fade("Main_Title_Loop");
    EXPECT_EQ(out[8], std::make_pair(start + 0.25f, 0.475f));
    EXPECT_EQ(out.back(), std::make_pair(start + 4.75f, 0.025f));
    EXPECT_EQ(audio.TimeOf("Stop2D(Main_Title_Loop)"), start + 5.0f);
    const auto in = audio.Fade("Travel_Desert");
    EXPECT_EQ(in.front(), std::make_pair(start + 2.25f, 0.025f));
    EXPECT_EQ(in.back(), std::make_pair(start + 7.0f, 0.5f));
    EXPECT_EQ(audio.now, start + 7.0f);
    EXPECT_EQ(audio.samples.at("Travel_Desert").loops, 3);
}

TEST_F(MusicManagerTest, CombatInTheSecondEmpiresSphereSwitchesUrgentlyAndLoopsWithoutEnd)
{
    StartInDesert();
    music.SetSoi(1, false);
    Settle();
    ASSERT_EQ(music.CurrentTrack(), 16); // NC_SOI_Standard

    music.StartCombat();
    Step();
    const float start = audio.now;
    EXPECT_EQ(audio.CallsSince(start),
              (std::vector<std::string>{"SetVolume2D(NC_SOI_Combat, 0)", "Play2D(NC_SOI_Combat, 0)"}));
    Settle();
    EXPECT_EQ(audio.TimeOf("Stop2D(NC_SOI_Standard)"), start + 1.0f);
    const auto in = audio.Fade("NC_SOI_Combat");
    EXPECT_EQ(in, (std::vector<std::pair<float, float>>{{start + 0.75f, 0.25f}, {start + 1.0f, 0.5f}}));
    EXPECT_EQ(audio.now, start + 1.0f);

    // Leaving combat is a calm change back.
    music.EndCombat();
    Step();
    EXPECT_EQ(audio.CallsSince(audio.now).back(), "Play2D(NC_SOI_Standard, 3)");
}

TEST_F(MusicManagerTest, OneStingerWaitsForThePlayingOneAndTheRestAreDropped)
{
    music.SetOwnEmpire(1);
    music.StartTitle();
    music.PlayStinger(MusicManager::kVictory); // waits
    music.PlayStinger(MusicManager::kVictory); // dropped: one is waiting
    music.PlayStinger(MusicManager::kLoss);    // dropped: one is waiting
    for (int i = 0; i < 40 && audio.TimeOf("Play2D(NC_Victory, 1)") < 0; ++i)
        Step();
    const float victory = audio.now;
    EXPECT_EQ(audio.CallsSince(victory),
              (std::vector<std::string>{"SetVolume2D(NC_Victory, 0.6)", "Play2D(NC_Victory, 1)"}));

    // The volume reaches a stinger 0.1 higher.
    music.SetVolume(0.8f);
    EXPECT_EQ(audio.calls.back().text, "Volume(NC_Victory, 0.9)");
    music.PlayStinger(MusicManager::kVictory); // dropped: the same kind plays

    // When it ends, the title loop comes from silence, at the new volume.
    for (int i = 0; i < 40 && audio.TimeOf("Play2D(Main_Title_Loop, 3)") < 0; ++i)
        Step();
    Settle();
    std::vector<std::string> plays;
    for (const auto& call : audio.calls)
        if (call.text.rfind("Play2D", 0) == 0)
            plays.push_back(call.text);
    EXPECT_EQ(plays, (std::vector<std::string>{"Play2D(Main_Title_Intro, 1)", "Play2D(NC_Victory, 1)",
                                               "Play2D(Main_Title_Loop, 3)"}));
    EXPECT_EQ(audio.Fade("Main_Title_Loop").back().second, 0.8f);
}

TEST_F(MusicManagerTest, AStingerHaltsTheTrackAndTakesItsTrackByOwnEmpire)
{
    struct Case {
        int32_t empire;
        int32_t kind;
        const char* track; // null: nothing plays
    };
    const Case cases[] = {
        {0, MusicManager::kVictory, "TR_Victory"},
        {1, MusicManager::kVictory, "NC_Victory"},
        {2, MusicManager::kVictory, "VS_Victory"},
        {0, MusicManager::kLoss, "TR_Loss"},
        {1, MusicManager::kLoss, "NC_Loss"},
        {2, MusicManager::kLoss, "VS_Loss"},
        {0, MusicManager::kPromotion, "TR_Promotion"},
        {1, MusicManager::kPromotion, "NC_Promotion"},
        {2, MusicManager::kPromotion, "VS_Promotion"},
        {-1, MusicManager::kVictory, nullptr},
        {3, MusicManager::kLoss, nullptr},
        {1, 5, nullptr},
        {1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "empire " << c.empire << ", kind " << c.kind);
        RecordingMusicAudio fresh;
        MusicManager manager(fresh, zones);
        manager.SetOwnEmpire(c.empire);
        manager.SetVolume(0.7f); // kept before anything plays
        manager.SetTrackEnabled(0, false);
        manager.StartTitle(); // with the intro disabled: started, silent
        manager.Update(0.0f);
        manager.Update(2.0f);
        ASSERT_EQ(fresh.calls.size(), 3u);
        fresh.calls.clear();

        manager.PlayStinger(c.kind);
        if (c.track == nullptr) {
            EXPECT_TRUE(fresh.calls.empty());
            continue;
        }
        const std::string track = c.track;
        EXPECT_EQ(fresh.CallsSince(0),
                  (std::vector<std::string>{"SetVolume2D(" + track + ", 0.8)", "Play2D(" + track + ", 1)",
                                            "Stop2D(Main_Title_Loop)"}));
        EXPECT_EQ(manager.GetState(), MusicManager::kStinger);
    }
}

TEST_F(MusicManagerTest, StartingTheTitleAgainRestartsTheIntroWithoutHaltingIt)
{
    music.StartTitle();
    Step();
    music.StartTitle(); // the intro's handle is the current one and restarts
    EXPECT_EQ(audio.calls.back().text, "Play2D(Main_Title_Intro, 1)");
    EXPECT_TRUE(audio.samples.at("Main_Title_Intro").playing);
    EXPECT_EQ(music.GetState(), MusicManager::kStinger);
}

TEST_F(MusicManagerTest, ZoneChangesEndAStingersTimingAtOnce)
{
    music.StartTitle();
    music.EnterZone(kDesert); // the first zone: the intro's timing ends
    EXPECT_EQ(music.GetState(), MusicManager::kPlaying);
    Step(0.0f); // a requested re-evaluation does not wait for the step time
    const float start = audio.now;
    Settle();
    EXPECT_EQ(audio.TimeOf("Stop2D(Main_Title_Intro)"), start + 5.0f); // faded out like a track
    ASSERT_EQ(music.CurrentTrack(), 9);

    music.SetOwnEmpire(0);
    music.PlayStinger(MusicManager::kPromotion);
    music.EnterZone(3); // not the first zone: the stinger plays on
    EXPECT_EQ(music.GetState(), MusicManager::kStinger);
    music.LeaveZone();
    EXPECT_EQ(music.GetState(), MusicManager::kPlaying);
    Step();
    EXPECT_EQ(audio.calls.back().text, "Play2D(Main_Title_Loop, 3)");
    Settle();
    EXPECT_NE(audio.TimeOf("Stop2D(TR_Promotion)"), -1.0f);
}

TEST_F(MusicManagerTest, DisablingTheCurrentTrackSilencesItAndEnablingItFadesItInOverTwoSeconds)
{
    StartInDesert();
    music.SetTrackEnabled(9, false);
    music.Refresh();
    Step();
    EXPECT_EQ(audio.calls.back().text, "Stop2D(Travel_Desert)");
    EXPECT_EQ(music.CurrentTrack(), MusicManager::kNoTrack);
    Step(); // the halted track is let go

    music.SetTrackEnabled(9, true);
    Step();
    const float start = audio.now;
    EXPECT_EQ(audio.CallsSince(start),
              (std::vector<std::string>{"SetVolume2D(Travel_Desert, 0)", "Play2D(Travel_Desert, 3)"}));
    Settle();
    EXPECT_EQ(audio.Fade("Travel_Desert").back(), std::make_pair(start + 2.0f, 0.5f));
    EXPECT_EQ(audio.now, start + 2.0f);
}

TEST_F(MusicManagerTest, ATravelTrackStaysSilentAfterItsThreePlaysUntilTheSituationChanges)
{
    StartInDesert();
    audio.Finish("Travel_Desert");
    const size_t before = audio.calls.size();
    for (int i = 0; i < 8; ++i)
        Step();
    music.Refresh();
    Step();
    EXPECT_EQ(audio.calls.size(), before); // the same track: nothing, though it has stopped
    EXPECT_EQ(music.CurrentTrack(), 9);

    music.StartCombat();
    Step();
    // The stopped track was let go, so combat comes in from silence.
    EXPECT_EQ(audio.CallsSince(audio.now),
              (std::vector<std::string>{"SetVolume2D(Combat_Desert, 0)", "Play2D(Combat_Desert, 0)"}));
    Settle();
    EXPECT_EQ(audio.Fade("Combat_Desert").size(), 8u);
}

TEST_F(MusicManagerTest, SettersOutsideTheirSituationChangeNothing)
{
    struct Case {
        const char* name;
        int32_t zone; // 0: none entered
        bool started;
        void (*act)(MusicManager&);
    };
    const Case cases[] = {
        {"combat at home", 12, true, [](MusicManager& m) { m.StartCombat(); }},
        {"warning without a sphere", kDesert, true, [](MusicManager& m) { m.SetSoiWarning(); }},
        {"combat before the start", kDesert, false, [](MusicManager& m) { m.StartCombat(); }},
        {"end of combat outside combat", kDesert, true, [](MusicManager& m) { m.EndCombat(); }},
        {"warning cleared when clear", kDesert, true, [](MusicManager& m) { m.ClearSoiWarning(); }},
        {"platform away from home", kDesert, true, [](MusicManager& m) { m.SetOrbitalPlatform(true); }},
        {"platform unchanged at home", 11, true, [](MusicManager& m) { m.SetOrbitalPlatform(false); }},
        {"sphere at home", 13, true, [](MusicManager& m) { m.SetSoi(0, true); }},
        {"sphere unchanged", kDesert, true, [](MusicManager& m) { m.SetSoi(-1, false); }},
        {"resume while enabled", kDesert, true, [](MusicManager& m) { m.Resume(); }},
        {"stinger before the start", 0, false,
         [](MusicManager& m) { m.PlayStinger(MusicManager::kTitleIntro); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMusicAudio fresh;
        MusicManager manager(fresh, zones);
        manager.SetOwnEmpire(1);
        manager.SetTrackEnabled(0, false);
        if (c.started)
            manager.StartTitle();
        if (c.zone != 0)
            manager.EnterZone(c.zone);
        manager.Update(0.0f);
        const uint32_t flags = manager.GetFlags();
        const size_t calls = fresh.calls.size();
        c.act(manager);
        EXPECT_EQ(manager.GetFlags(), flags);
        manager.Update(0.0f);
        EXPECT_EQ(fresh.calls.size(), calls);
    }
}

TEST_F(MusicManagerTest, TrackChoiceBySituation)
{
    struct Case {
        int32_t zone; // 0: none entered
        bool platform;
        int32_t soi; // -1: none
        bool contested;
        bool warning;
        bool combat;
        int32_t track;
        bool urgent;
    };
    const Case cases[] = {
        {0, false, -1, false, false, false, 1, false},  // the title loop outside the world
        {12, false, -1, false, false, false, 3, false}, // sanctuaries by owner
        {11, false, -1, false, false, false, 2, false},
        {13, false, -1, false, false, false, 4, false},
        {12, true, -1, false, false, false, 6, false}, // on the orbital platform
        {11, true, -1, false, false, false, 5, false},
        {13, true, -1, false, false, false, 7, false},
        {1, false, -1, false, false, false, 9, false}, // travel by environment
        {2, false, -1, false, false, false, 11, false},
        {3, false, -1, false, false, false, 10, false},
        {4, false, -1, false, false, false, 8, false},
        {5, false, -1, false, false, false, 34, false},
        {1, false, -1, false, false, true, 13, true}, // combat by environment
        {2, false, -1, false, false, true, 15, true},
        {3, false, -1, false, false, true, 14, true},
        {4, false, -1, false, false, true, 12, true},
        {5, false, -1, false, false, true, 34, true},
        {1, false, 0, false, false, false, 17, false}, // spheres by empire
        {1, false, 1, false, false, false, 16, false},
        {1, false, 2, false, false, false, 18, false},
        {1, false, 0, false, true, false, 20, true}, // warning
        {1, false, 1, false, true, false, 19, true},
        {1, false, 2, false, true, false, 21, true},
        {1, false, 0, true, false, false, 20, true}, // contested
        {1, false, 1, true, false, false, 19, true},
        {1, false, 2, true, false, false, 21, true},
        {1, false, 0, false, false, true, 23, true}, // combat in a sphere
        {1, false, 1, true, true, true, 22, true},
        {1, false, 2, false, false, true, 24, true},
        {1, false, 4, false, false, false, 34, false}, // no such empire
        {1, false, 4, false, false, true, 34, true},
        {12, true, -1, false, false, true, 6, false}, // combat never reaches home
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", platform " << c.platform << ", sphere "
                                        << c.soi << ", contested " << c.contested << ", warning " << c.warning
                                        << ", combat " << c.combat);
        MusicManager manager(audio, zones);
        manager.StartTitle();
        if (c.zone != 0)
            manager.EnterZone(c.zone);
        manager.SetOrbitalPlatform(c.platform);
        manager.SetSoi(c.soi, c.contested);
        if (c.warning)
            manager.SetSoiWarning();
        if (c.combat)
            manager.StartCombat();
        bool urgent = false;
        EXPECT_EQ(manager.SelectTrack(urgent), c.track);
        EXPECT_EQ(urgent, c.urgent);
        if (c.track == MusicManager::kNoTrack)
            continue;
        manager.SetTrackEnabled(c.track, false);
        EXPECT_EQ(manager.SelectTrack(urgent), MusicManager::kNoTrack);
    }
}

TEST_F(MusicManagerTest, DisableHaltsAndResumeComesBackCalmly)
{
    StartInDesert();
    music.Disable();
    EXPECT_EQ(audio.calls.back().text, "Stop2D(Travel_Desert)");
    music.Disable();
    music.PlayStinger(MusicManager::kTitleIntro);
    music.SetVolume(0.25f); // kept for later
    const size_t calls = audio.calls.size();
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(audio.calls.size(), calls);

    // The track comes back on its own handle: it waits 2 s, fades in over 5 s and keeps playing.
    music.Resume();
    Step();
    const float start = audio.now;
    EXPECT_EQ(audio.CallsSince(start),
              (std::vector<std::string>{"SetVolume2D(Travel_Desert, 0)", "Play2D(Travel_Desert, 3)"}));
    Settle();
    EXPECT_EQ(audio.Fade("Travel_Desert").back(), std::make_pair(start + 7.0f, 0.25f));
    for (const std::string& call : audio.CallsSince(start))
        EXPECT_NE(call, "Stop2D(Travel_Desert)");
    EXPECT_TRUE(audio.samples.at("Travel_Desert").playing);
}

TEST_F(MusicManagerTest, TrackSwitchesOutsideTheTableAreLoggedAndIgnored)
{
    StartAtTitleLoop();
    const uint32_t flags = music.GetFlags();
    for (int32_t track : {-1, 34, 1000}) {
        log.Clear();
        music.SetTrackEnabled(track, false);
        EXPECT_TRUE(log.Contains("music track " + std::to_string(track) + " is outside the table of 34"));
        EXPECT_EQ(music.GetFlags(), flags);
    }
    music.SetTrackEnabled(33, false); // the last one is in it
    EXPECT_NE(music.GetFlags() & MusicManager::kReevaluate, 0u);
}

} // namespace
