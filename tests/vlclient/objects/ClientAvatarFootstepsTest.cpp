// The soldier's own noises as the sound service plays them: the step and landing names, steps by surface,
// water and armour, the amplified step, the voices by distance, the step intervals of an avatar without
// animations, the implant and panting loops, and silence while sound is off.
#include "game_engine/core/EngineSinTable.h"
#include "game_objects/model/Avatar.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "utils/DatabaseManager.h"
#include "vlclient/game/WaterHeightManager.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/shell/Audio.h"

#include "../vehicles/support/VehicleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Material surface types the feet may report.
constexpr uint32_t kMetal = 3;
// A heavy soldier's step on this surface is expected to make no sound, whereas kMetal sounds for
// the lighter armours.
constexpr uint32_t kRamp = 9;

// One start of a 3D voice as the sound library saw it.
struct Played {
    // Found from the sample length in the log, so it is empty when the length matches no entry of
    // the bank.
    std::string name;
    // The first of the two distances the library was given for the voice.
    float range = 0.0f;
    float volume = 0.0f;
    // Filled in after the start, since the rate is read from a call that follows it; stays 0 when
    // none does.
    int rate = 0;
};

// Runs real avatars against an Audio whose sound library only logs its calls as text. SetUp writes
// a sample bank in which each length belongs to one name, the avatar's methods start voices from
// it, and Starts turns the log back into names, ranges, volumes and rates. Tests call Starts once
// to discard what creating the soldier logged, then act, then call it again.
class ClientAvatarFootstepsTest : public testing::Test, public testkit::VehicleFixture {
protected:
    void SetUp() override
    {
        EngineSinTable::Build();
        // The bank is opened below by the bare name "fx", so the test works from inside the
        // temporary directory and TearDown goes back to this one.
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
        // The soldier's own definition, followed by one for each armour the tests put on it. The
        // "trmsth" stealth armour is defined only in the jump test that needs it.
        definitions.Define("trmdef").Set("type", "avatar");
        definitions.Define("trmlite").Set("armortype", "lite_armor");
        definitions.Define("trmmed").Set("armortype", "med_armor");
        definitions.Define("trhev_antipersonnel").Set("armortype", "heavy");
        definitions.Define("darklight_vision")
            .Set("activate_sound", "dl_on.wav 0.6 20")
            .Set("deactivate_sound", "dl_off.wav 0.6 20")
            .Set("looping_active_sound", "dl_loop.wav 0.5 30");
        // Every sample the avatar may play, each of its own length so that a start names its sample.
        std::vector<std::string> names;
        // Takes the names from the avatar's own tables, so the bank holds whatever steps the
        // avatar can ask for.
        for (int32_t i = 0; i < ClientAvatar::kFootstepSoundCount; ++i)
            names.push_back(ClientAvatar::FootstepSound(i).Text());
        for (int32_t i = 0; i < ClientAvatar::kLandingSoundCount; ++i)
            names.push_back(ClientAvatar::LandingSound(i).Text());
        for (const char* kind : {"death", "pain", "jump"})
            for (int v = 1; v <= 5; ++v)
                names.push_back("male_03_" + std::string(kind) + "_0" + std::to_string(v) + ".wav");
        for (const char* n : {"panting_1_male_03.wav", "panting_2_male_03.wav", "dl_on.wav", "dl_off.wav",
                              "dl_loop.wav"})
            names.push_back(n);
        std::string index;
        size_t offset = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            // Steps by two so that lengths stay unique and hold whole 16-bit samples. The first
            // name gets offset 0 and length 100, the second offset 100 and length 102, the third
            // offset 202 and length 104.
            const size_t length = 100 + 2 * i;
            index += names[i] + " " + std::to_string(offset) + " " + std::to_string(length) + " 22050 16\n";
            m_byLength[static_cast<unsigned>(length)] = names[i];
            offset += length;
        }
        // After the loop the offset equals the sum of all lengths, so the data covers the last
        // indexed sample exactly.
        dir.Write("fx.wav", std::string(offset, '\x10'));
        dir.Write("fx.idx", index);
        audio = std::make_unique<Audio>(library, audioHost);
        ASSERT_TRUE(audio->Open3DProvider(InternedName("Fake 3D"), "fx"));
        // The host gets a plain pointer while the fixture keeps ownership, so the audio has to
        // outlive the objects that reach it through the host.
        host.audio = audio.get();
        Start();
        // A first row of four cells of 64 units wet at 10; the two on the right are lava.
        uint8_t wet[16] = {1, 1, 1, 1};
        float heights[16] = {10.0f, 10.0f, 10.0f, 10.0f};
        uint8_t secondWet[16] = {0, 0, 1, 1};
        float secondHeights[16] = {-1.0f, -1.0f, 10.0f, 10.0f};
        // 256 units in cells of 64 make a 4 x 4 grid, hence arrays of 16. Only the first row is
        // wet, so a soldier must keep y below 64 to meet water, and x from 128 up to meet lava.
        WaterHeightManager::Instance().BuildFromCells(256, 64, 2, wet, heights, 2, secondWet, secondHeights);
    }
    void TearDown() override
    {
        WaterHeightManager::Instance().Clear();
        // The game objects go before the audio, which the host still points at while they are
        // destroyed.
        manager.reset();
        audio.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // A TR male soldier of voice 3 in the armour, at the point, the listener on it; its feet on the material.
    ClientAvatar& Soldier(int32_t armour, const Vector3d& at, uint32_t material = kMetal)
    {
        // Each call creates another soldier and leaves the earlier ones in place, so tests that
        // loop over cases gather several at the same spot.
        GameObject* generic = Create("trmdef");
        auto* avatar = dynamic_cast<ClientAvatar*>(generic->mClientObject);
        Avatar& soldier = *avatar->GetAvatar();
        soldier.SetEmpire(GameObject::kEmpireTR);
        soldier.SetSex(Avatar::kSexMale);
        soldier.SetVoice(3);
        // The heavy armour needs the subtype to match "trhev_antipersonnel", the only heavy armour
        // SetUp defines.
        soldier.SetArmorType(armour, armour == Avatar::kArmorHeavy ? Avatar::kArmorSubtypeAntiPersonnel
                                                                   : Avatar::kArmorSubtypeNone);
        MoveTo(*avatar, at);
        const char* feet = "feet";
        // Reports a contact of the feet so that the next step has a surface to sound on; with
        // material 0 the step on land stays silent.
        avatar->OnContact(feet, {}, {}, {1, 1, 1}, at, material);
        return *avatar;
    }
    void MoveTo(ClientAvatar& avatar, const Vector3d& at)
    {
        avatar.GetGameObject()->SetPosition(at);
        avatar.SyncPosition();
        // The listener follows to distance zero, so range silences nothing unless a test calls
        // ListenAt afterwards.
        ListenAt(at);
    }
    void ListenAt(const Vector3d& at) { audio->SetListener({at.x, at.y, at.z}, {}, 14); }

    // The voices started since the last call, in order.
    std::vector<Played> Starts()
    {
        // Gathers the settings of each handle until it starts. A handle is reused by later voices,
        // so this is its current state and not a list of starts.
        std::map<unsigned, Played> voices;
        std::vector<Played> started;
        // Where each handle's latest start sits in the result, because the playback rate is logged
        // after the start and must be added to the copy already made.
        std::map<unsigned, size_t> lastStart;
        for (size_t i = m_seen; i < library.Calls().size(); ++i) {
            const std::string& call = library.Calls()[i];
            unsigned handle = 0, length = 0;
            float a = 0.0f, b = 0.0f;
            int rate = 0;
            // The second argument is matched but not stored, so a full match returns 2. Assigning
            // a fresh record drops the range and volume left by the handle's previous voice.
            if (std::sscanf(call.c_str(), "Set3DSampleInfo(%u, +%*d, %u", &handle, &length) == 2)
                voices[handle] = Played{m_byLength[length]};
            else if (std::sscanf(call.c_str(), "Set3DSampleDistances(%u, %g, %g)", &handle, &a, &b) == 3)
                voices[handle].range = a;
            else if (std::sscanf(call.c_str(), "Set3DSampleVolume(%u, %g)", &handle, &a) == 2)
                voices[handle].volume = a;
            else if (std::sscanf(call.c_str(), "Start3DSample(%u)", &handle) == 1) {
                lastStart[handle] = started.size();
                // Copies the voice as it stands now, so later changes to the handle's range or
                // volume don't alter this start.
                started.push_back(voices[handle]);
            } else if (std::sscanf(call.c_str(), "Set3DSamplePlaybackRate(%u, %d)", &handle, &rate) == 2 &&
                       lastStart.count(handle) != 0)
                started[lastStart[handle]].rate = rate;
        }
        // Moves past everything read, so each call of the log is reported once. Calling Starts and
        // ignoring the result therefore discards what came before.
        m_seen = library.Calls().size();
        return started;
    }
    // Every sample reaches its end, freeing the voices.
    void FinishAll()
    {
        // Nothing ends by itself in the recording library, so long loops call this to keep old
        // voices from using up the available ones.
        for (platform::Sample3dHandle handle : library.Samples())
            library.Finish3D(handle);
    }
    int Splashes() const
    {
        // Counts over the whole journal, so a test clears it before the step it wants to measure.
        return static_cast<int>(std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
            return line.find("CreateEffect foot_splash") != std::string::npos;
        }));
    }

    testkit::TempDir dir;
    platform::RecordingSoundLibrary library;
    testkit::StillAudioHost audioHost;
    std::unique_ptr<Audio> audio;

private:
    std::string m_start;
    // Sample length in bytes to file name, the reverse of the index written by SetUp.
    std::map<unsigned, std::string> m_byLength;
    size_t m_seen = 0;
};

TEST_F(ClientAvatarFootstepsTest, TheTablesHold144StepsAnd24LandingsByWeightGaitSurfaceAndVariant)
{
    std::set<std::string> names;
    for (int32_t i = 0; i < ClientAvatar::kFootstepSoundCount; ++i)
        names.insert(ClientAvatar::FootstepSound(i).Text());
    for (int32_t i = 0; i < ClientAvatar::kLandingSoundCount; ++i)
        names.insert(ClientAvatar::LandingSound(i).Text());
    // 144 steps and 24 landings. The set merges duplicates, so a name used twice lowers the count.
    EXPECT_EQ(names.size(), 168u);
    EXPECT_STREQ(ClientAvatar::FootstepSound(0).Text(), "light_walk_dirt_01.wav");
    EXPECT_STREQ(ClientAvatar::FootstepSound(1).Text(), "light_walk_dirt_02.wav");
    // Each weight takes 48 entries, each gait 24 and each surface 3 variants. Here 48 + 24 + 21 +
    // 2 = 95 is medium, run, the eighth surface and the third variant.
    EXPECT_STREQ(ClientAvatar::FootstepSound(48 + 24 + 3 * 7 + 2).Text(), "medium_run_water_03.wav");
    EXPECT_STREQ(ClientAvatar::FootstepSound(96 + 3 * 3).Text(), "heavy_walk_metal_01.wav");
    EXPECT_STREQ(ClientAvatar::FootstepSound(143).Text(), "heavy_run_water_03.wav");
    EXPECT_STREQ(ClientAvatar::LandingSound(7).Text(), "light_land_water.wav");
    // Landings have neither gait nor variant, so a weight takes 8 entries: 8 + 4 = 12 is medium on
    // the fifth surface.
    EXPECT_STREQ(ClientAvatar::LandingSound(8 + 4).Text(), "medium_land_concrete.wav");
    EXPECT_STREQ(ClientAvatar::LandingSound(23).Text(), "heavy_land_water.wav");
    // An index one past the end or below zero gives an empty name instead of reading outside the
    // table.
    EXPECT_STREQ(ClientAvatar::FootstepSound(144).Text(), "");
    EXPECT_STREQ(ClientAvatar::LandingSound(-1).Text(), "");
}

TEST_F(ClientAvatarFootstepsTest, AStepSoundsBySurfaceWaterAndArmour)
{
    struct Case {
        const char* what;
        int32_t armour;
        Vector3d at;
        uint32_t material;
        bool silentRun;
        const char* sample; // nullptr: silent
        int splashes;
    };
    // Dry above the water at z 15; the water is 10 high, a depth is (10 - z) x 0.625; lava from x 128.
    const Case cases[] = {
        {"metal", Avatar::kArmorLite, {5, 10, 15}, kMetal, false, "light_run_metal_0", 0},
        {"a MAX on a ramp of type 9", Avatar::kArmorHeavy, {5, 10, 15}, kRamp, false, nullptr, 0},
        {"no ground reported", Avatar::kArmorLite, {5, 10, 15}, 0, false, nullptr, 0},
        {"silent run on land", Avatar::kArmorLite, {5, 10, 15}, kMetal, true, nullptr, 0},
        {"silent run in water", Avatar::kArmorLite, {5, 10, 9.52f}, kMetal, true, "light_run_water_0", 1},
        {"0.3 deep", Avatar::kArmorMedium, {5, 10, 9.52f}, kMetal, false, "medium_run_water_0", 1},
        {"0.5 deep", Avatar::kArmorMedium, {5, 10, 9.2f}, kMetal, false, "medium_run_water_0", 0},
        {"lava", Avatar::kArmorHeavy, {200, 10, 9.52f}, kMetal, false, "heavy_run_lava_0", 0},
    };
    // The two medium cases stand on either side of the splash limit: z 9.52 gives 0.48 x 0.625 =
    // 0.3 and splashes, z 9.2 gives 0.8 x 0.625 = 0.5 and doesn't. Silent running mutes the step
    // on land but not in water.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientAvatar& avatar = Soldier(c.armour, c.at, c.material);
        avatar.SetEffectFlag(AvatarFlags::kEffectSilentRun, c.silentRun);
        Starts();
        journal.clear();
        // The first argument asks for an amplified step; the second picks the gait, 0 for running
        // and 1 for walking.
        avatar.OnFootstep(0, 0);
        const std::vector<Played> played = Starts();
        EXPECT_EQ(Splashes(), c.splashes);
        if (c.sample == nullptr) {
            EXPECT_TRUE(played.empty());
            continue;
        }
        ASSERT_EQ(played.size(), 1u);
        // Compares only the start of the name, because the variant number that follows differs
        // from step to step.
        EXPECT_EQ(played[0].name.rfind(c.sample, 0), 0u) << played[0].name;
    }
}

TEST_F(ClientAvatarFootstepsTest, ThreeStepsNeverRepeatAVariantAndTheRateAndVolumeVary)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    Starts();
    std::string previous;
    std::set<std::string> variants;
    std::set<int> rates;
    for (int step = 0; step < 60; ++step) {
        avatar.OnFootstep(0, 1);
        const std::vector<Played> played = Starts();
        FinishAll();
        ASSERT_EQ(played.size(), 1u);
        // Only the step just before is excluded; a variant may come back after another one.
        EXPECT_NE(played[0].name, previous) << "step " << step;
        previous = played[0].name;
        variants.insert(played[0].name);
        // Walking: the walk range 25 and a volume of 0.2 - 0.05 + 0.001 x (0..99).
        EXPECT_FLOAT_EQ(played[0].range, 25.0f);
        EXPECT_GE(played[0].volume, 0.15f - 1e-6f);
        EXPECT_LE(played[0].volume, 0.249f + 1e-6f);
        // 0.95 + 0.002 x (0..49) of the sample's 22050.
        EXPECT_GE(played[0].rate, 20947);
        EXPECT_LE(played[0].rate, 23108);
        rates.insert(played[0].rate);
    }
    EXPECT_EQ(variants.size(), 3u);
    EXPECT_GT(rates.size(), 5u);
}

TEST_F(ClientAvatarFootstepsTest, AnAmplifiedStepIsHeardTwiceAsFarAtFullVolumeAndTakesAVoice)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    Starts();
    avatar.OnFootstep(1, 1);
    avatar.OnFootstep(1, 0);
    const std::vector<Played> played = Starts();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_FLOAT_EQ(played[0].range, 50.0f);
    EXPECT_FLOAT_EQ(played[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(played[1].range, 60.0f);
    EXPECT_FLOAT_EQ(played[1].volume, 1.0f);
    EXPECT_TRUE(avatar.IsHeard());
    EXPECT_FLOAT_EQ(avatar.GetHeardTimer(), 1.0f);
    // Two updates of 0.6 bracket the one second mark: 0.4 is left after the first and nothing
    // after the second.
    avatar.Update(0.6f);
    EXPECT_TRUE(avatar.IsHeard());
    avatar.Update(0.6f);
    EXPECT_FALSE(avatar.IsHeard()) << "the heard mark lasts a second";

    // With one voice, a voice of priority 2000 keeps it from an ordinary step but not from an amplified one.
    FinishAll();
    // Leaves a single voice, which the death voice then holds, so each following step must either
    // take it over or stay silent.
    audio->SetMax3DSamples(1, 1);
    avatar.PlayDeathVoice();
    ASSERT_EQ(Starts().size(), 1u);
    avatar.OnFootstep(0, 0);
    EXPECT_TRUE(Starts().empty());
    avatar.OnFootstep(1, 0);
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(ClientAvatarFootstepsTest, At25AwayAPainVoiceIsNotPlayedADeathVoiceIs)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    ListenAt({30, 10, 15});
    Starts();
    avatar.PlayPainVoice();
    EXPECT_TRUE(Starts().empty());
    avatar.PlayDeathVoice();
    const std::vector<Played> played = Starts();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name.rfind("male_03_death_0", 0), 0u) << played[0].name;
    EXPECT_FLOAT_EQ(played[0].range, 40.0f);
    // With the listener back on the soldier the same pain voice plays, which shows that distance
    // alone silenced it before.
    ListenAt({5, 10, 15});
    avatar.PlayPainVoice();
    ASSERT_EQ(Starts().size(), 1u);
}

TEST_F(ClientAvatarFootstepsTest, AnAvatarWithoutAnimationsStepsAtItsGaitsInterval)
{
    // Reads the speeds from a soldier in the same armour, so the cases scale with them: 0.5 of a
    // run speed is a walk, 1.1 is a run.
    Avatar* probe = Soldier(Avatar::kArmorLite, {5, 10, 15}).GetAvatar();
    const float run = probe->GetRunSpeed();
    const float back = probe->GetRunBackwardSpeed();
    const float strafe = probe->GetStrafeRunSpeed();
    ASSERT_GT(run, 0.0f);
    struct Case {
        const char* what;
        Vector3d velocity; // facing +x; -y is its right
        bool crouched;
        float interval;
    };
    const Case cases[] = {
        {"walking forward", {run * 0.5f, 0, 0}, false, 0.4f},
        {"running forward", {run * 1.1f, 0, 0}, false, 0.3f},
        {"running backward", {-back * 1.1f, 0, 0}, false, 0.4f},
        {"walking sideways", {0, -strafe * 0.5f, 0}, false, 0.3f},
        {"running sideways", {0, -strafe * 1.1f, 0}, false, 0.2f},
        {"crouched", {run * 1.1f, 0, 0}, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
        if (c.crouched)
            avatar.GetAvatar()->mAvatarFlags |= Avatar::kAvatarCrouching;
        // The timer steps only for an avatar with move keys, and these are worked out from the
        // velocity and the facing.
        avatar.InferMoveKeys(c.velocity);
        Starts();
        size_t steps = 0;
        for (int frame = 0; frame < 300; ++frame) {
            avatar.UpdateFootstepTimer(0.01f);
            steps += Starts().size();
            FinishAll();
        }
        // 300 frames of 0.01 are 3 seconds, so 10 steps are due at an interval of 0.3 and 15 at
        // 0.2. The margin allows for when the first step falls and for rounding in the summed
        // time.
        EXPECT_NEAR(static_cast<float>(steps), 3.0f / c.interval, 1.6f);
    }
    ClientAvatar& still = Soldier(Avatar::kArmorLite, {5, 10, 15});
    Starts();
    // One second is twice the longest interval, so a step would have shown.
    for (int frame = 0; frame < 100; ++frame)
        still.UpdateFootstepTimer(0.01f);
    EXPECT_TRUE(Starts().empty()) << "no keys, no steps";
}

TEST_F(ClientAvatarFootstepsTest, AnImplantLoopStartsOnceAndStopsOnceAndABadTypeKeepsNothing)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    Starts();
    avatar.PlayImplantSounds(3, true);
    std::vector<Played> played = Starts();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].name, "dl_on.wav");
    EXPECT_EQ(played[1].name, "dl_loop.wav");
    // The range is the last number of the looping_active_sound entry in SetUp.
    EXPECT_FLOAT_EQ(played[1].range, 30.0f);
    avatar.PlayImplantSounds(3, true);
    played = Starts();
    ASSERT_EQ(played.size(), 1u) << "the loop is not started twice";
    EXPECT_EQ(played[0].name, "dl_on.wav");
    // The log is never cleared, so ends are compared with a count taken just before the call.
    size_t ends = library.CallsStartingWith("End3DSample").size();
    avatar.PlayImplantSounds(3, false);
    EXPECT_EQ(Starts().at(0).name, "dl_off.wav");
    EXPECT_EQ(library.CallsStartingWith("End3DSample").size(), ends + 1) << "the loop stops";
    ends = library.CallsStartingWith("End3DSample").size();
    avatar.PlayImplantSounds(3, false);
    EXPECT_EQ(library.CallsStartingWith("End3DSample").size(), ends) << "stopped once";
    Starts();
    avatar.PlayImplantSounds(12, true);
    avatar.PlayImplantSounds(-1, true);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(ClientAvatarFootstepsTest, PantingPlaysWithinFiveAndStopsBeyond)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    avatar.GetAvatar()->mAvatarFlags |= Avatar::kAvatarFatigued;
    // 1.2 above the soldier's position, well within five.
    ListenAt({5, 10, 16.2f});
    Starts();
    avatar.UpdateLoopingSounds();
    const std::vector<Played> played = Starts();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name.rfind("panting_", 0), 0u);
    EXPECT_NE(played[0].name.find("_male_03.wav"), std::string::npos);
    avatar.UpdateLoopingSounds();
    EXPECT_TRUE(Starts().empty()) << "followed, not started again";
    // 5.5 along x is past five whatever the height adds.
    ListenAt({10.5f, 10, 16.2f});
    avatar.UpdateLoopingSounds();
    EXPECT_EQ(library.PlayingSampleCount(), 0);
}

TEST_F(ClientAvatarFootstepsTest, SoundOffIsSilence)
{
    ClientAvatar& avatar = Soldier(Avatar::kArmorLite, {5, 10, 15});
    avatar.GetAvatar()->mAvatarFlags |= Avatar::kAvatarFatigued;
    // Set only after the soldier exists. It stands at the listener and is fatigued, so neither
    // distance nor a missing condition explains the silence.
    host.soundDisabled = true;
    Starts();
    avatar.OnFootstep(1, 1);
    avatar.PlayAnimationAudio(3, 0, 0.0f);
    avatar.PlayDeathVoice();
    avatar.PlayImplantSounds(3, true);
    avatar.UpdateLoopingSounds();
    EXPECT_TRUE(Starts().empty());
}

TEST_F(ClientAvatarFootstepsTest, AJumpIsVoicedUnlessJumpJetsLiftIt)
{
    ClientAvatar& jumper = Soldier(Avatar::kArmorLite, {5, 10, 15});
    Starts();
    // Anchor is the call that sets off the jump voice here.
    jumper.GetAvatar()->Anchor();
    std::vector<Played> played = Starts();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name.rfind("male_03_jump_0", 0), 0u) << played[0].name;
    EXPECT_FLOAT_EQ(played[0].range, 20.0f);

    // Must be defined before the soldier puts the armour on; the lift value is what this armour
    // has beyond the others, and the assertion below confirms that it gives jump jets.
    definitions.Define("trmsth").Set("armortype", "stealth_armor").Set("capacitor_jump_lift", "8");
    ClientAvatar& flyer = Soldier(Avatar::kArmorStealth, {5, 10, 15});
    ASSERT_TRUE(flyer.GetAvatar()->HasJumpJets());
    Starts();
    flyer.GetAvatar()->Anchor();
    played = Starts();
    // Looks only for the jump voice, so other sounds started by the jets don't fail the test.
    EXPECT_TRUE(std::none_of(played.begin(), played.end(),
                             [](const Played& p) { return p.name.find("_jump_") != std::string::npos; }));
}

} // namespace
