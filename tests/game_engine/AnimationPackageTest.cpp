// Tests of animation packages read from the compiled list "apackage" through the "ap_" keywords: flags, sound
// lists and play modes, the audio keywords and their reset by a later "ap_add", trigger lists, the sound cue
// through the audio services or a wave package; and reference poses from their ".ref" files.
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/RefPose.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "platform/sys/Rand.h"

#include "AnimationDataFiles.h"
#include "RecordingAudioServices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace animdata;
using Entry = AnimationPackageEntry;

// The tests share a data folder, a command parser and a package factory, all new for each test. A
// test writes its list as text, has it compiled into the folder and looks a package up. The checks
// then read the entries, or play their sounds into a recorder.
class AnimationPackageTest : public ::testing::Test {
protected:
    // Compiles the list and returns the package of that name as a lookup finds it.
    AnimationPackage* Package(const std::string& list, const char* name = "soldier")
    {
        // The list has to be compiled before the lookup, because nothing else here loads it:
        // GetPackage is what reads it. The false means that a missing package is not made, so a
        // list that did not load gives null and the caller's ASSERT_NE stops the test.
        EXPECT_TRUE(folder.Compile("apackage", "ap_begin", list));
        return packages.GetPackage(InternedName(name), false);
    }

    AnimationFolder folder;
    // No test names the parser. It stands before the factory so that it is built first and
    // destroyed last, and the "ap_" lines have something to run through for the factory's whole
    // life.
    EngineCommandParser parser;
    AnimationPackageFactory packages;
};

// Each line of the table goes into one package under its own key, k1 to k13, so the index in the
// table finds the entry again. The expected flags are written as numbers, which pins the bit
// values themselves and not just the constants' names.
TEST_F(AnimationPackageTest, AddLinesGiveFlagsSoundsAndModes)
{
    // Bit 0x8 stands for having sound. Names in the list set it, as in k2 (0xD against 0x5 for
    // k1), and so does a wave package alone, as in k8. "none" in any case gives no names. An empty
    // piece between commas is kept and one after the last comma is dropped: "a,,b" gives three
    // names, "a," one and "," a single empty one. An unknown mode such as "dance" adds no flag,
    // but the entry is still made.
    const struct {
        const char* line;
        uint32_t flags;
        std::vector<std::string> sounds;
    } cases[] = {
        {"ap_add walk k1 true none loop", 0x5, {}},
        {"ap_add walk k2 TRUE step1,step2 loop", 0xD, {"step1", "step2"}},
        {"ap_add walk k3 false a,,b play_once", 0xA, {"a", "", "b"}},
        {"ap_add walk k4 no a, Play_Once_Hold", 0x18, {"a"}},
        {"ap_add walk k5 false , play_once_blend", 0x48, {""}},
        {"ap_add walk k6 false none dance", 0x0, {}},
        {"ap_add walk k7 false NONE loop_audio_intermittent 0.25 none", 0x4020, {}},
        {"ap_add walk k8 false none freeze_frame_one 0 waves", 0x1088, {}},
        {"ap_add walk k9 false none freeze_frame_last 0 null", 0x100, {}},
        {"ap_add walk k10 false none refpose3", 0x200, {}},
        {"ap_add walk k11 false none refpose5", 0x400, {}},
        {"ap_add walk k12 false none refpose9", 0x800, {}},
        {"ap_add walk k13 false none blended_refpose", 0x8000, {}},
    };
    std::string list = "ap_begin soldier\n";
    for (const auto& c : cases)
        list += std::string(c.line) + "\n";
    // Two lines that must leave no trace: "short" lacks the play mode, and "outside" comes after
    // ap_end, when no package is open.
    list += "ap_add walk short true none\nap_end\nap_add walk outside true none loop\n";
    AnimationPackage* package = Package(list);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->entries.size(), std::size(cases))
        << "short lines and lines outside a package add none";

    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i + 1);
        const Entry* entry = package->FindEntry(InternedName(key.c_str()));
        ASSERT_NE(entry, nullptr) << cases[i].line;
        EXPECT_EQ(entry->flags, cases[i].flags) << cases[i].line;
        EXPECT_EQ(entry->soundNames, cases[i].sounds) << cases[i].line;
        EXPECT_EQ(entry->triggerKey, InternedName(key.c_str()));
        EXPECT_EQ(entry->animationName, InternedName("walk"));
        // No ap_audio line touches these entries, so range 8 and volume 16 are what ap_add itself
        // leaves behind.
        EXPECT_EQ(entry->range, 8.0f);
        EXPECT_EQ(entry->volume, 16);
        // The refpose modes only set flags; even for k10 to k13 no pose is attached.
        EXPECT_EQ(entry->referencePose, nullptr);
    }
    const Entry* notify = package->FindEntry(InternedName("k7"));
    // The number after the mode is the notify fraction and the word after that the wave package.
    // On k7 these are 0.25 and "none". k1 ends at its mode, so its wave package name stays empty.
    EXPECT_EQ(notify->notifyFraction, 0.25f);
    EXPECT_EQ(notify->GetWavePackageName(), InternedName("none")) << "kept, though it names no package";
    EXPECT_EQ(package->FindEntry(InternedName("k1"))->GetWavePackageName(), InternedName());
}

// Keywords that follow ap_add look entries up by animation name, not by trigger key. That matters
// when several entries share an animation, as b_key and a_key do with "run".
TEST_F(AnimationPackageTest, AudioKeywordsFillTheFirstEntryAndALaterAddResetsThem)
{
    // The order of the lines is the test. ap_audio_local marks the entries that exist when it is
    // read, so "late" has to come after it. In "other" all three audio keywords come between two
    // identical ap_add lines, so whatever survives the second one would show.
    AnimationPackage* package = Package("ap_begin soldier\n"
                                        "ap_add run b_key true none loop\n"
                                        "ap_add run a_key true none loop\n"
                                        "ap_add walk w_key true none loop\n"
                                        "ap_audio run 40 12.7\n"
                                        "ap_audio walk 30\n"
                                        "ap_audio_callback walk RUN\n"
                                        "ap_audio_callback run jog\n"
                                        "ap_audio_callback run walk extra\n"
                                        "ap_audio_callback missing land\n"
                                        "ap_audio_local\n"
                                        "ap_add walk late true none loop\n"
                                        "ap_end\n"
                                        "ap_begin other\n"
                                        "ap_add jump j true s loop\n"
                                        "ap_audio jump 99 50\n"
                                        "ap_audio_callback jump land\n"
                                        "ap_audio_local\n"
                                        "ap_add jump j true s loop\n");
    ASSERT_NE(package, nullptr);
    // Of the two entries of "run", the first in the table's order takes the sound parameters.
    const Entry* a = package->FindEntry(InternedName("a_key"));
    const Entry* b = package->FindEntry(InternedName("b_key"));
    // The table's order is not taken for granted: the test asks which of the two keys comes first
    // and expects the sound parameters there. Assuming a_key would tie the test to the container's
    // order.
    const Entry* first = package->entries.begin()->first == InternedName("a_key") ? a : b;
    const Entry* second = first == a ? b : a;
    EXPECT_EQ(first->volume, 40);
    EXPECT_EQ(first->range, 12.0f) << "the range is read as an integer";
    EXPECT_EQ(second->volume, 16);
    EXPECT_EQ(second->range, 8.0f);
    EXPECT_EQ(a->callbackType, 0) << "other words than walk, run and land, or more of them, are ignored";
    EXPECT_EQ(b->callbackType, 0);
    // ap_audio_local reaches both entries of "run", unlike ap_audio. kAudioCallback is absent
    // because neither callback line for "run" was accepted.
    for (const Entry* entry : {a, b})
        EXPECT_EQ(entry->flags, 0x5u | Entry::kLocalAudio);

    const Entry* walk = package->FindEntry(InternedName("w_key"));
    EXPECT_EQ(walk->volume, 16) << "ap_audio needs three arguments";
    // "RUN" in capitals is accepted and gives kind 2; the flag kAudioCallback is set along with
    // it.
    EXPECT_EQ(walk->callbackType, 2);
    EXPECT_EQ(walk->flags, 0x5u | Entry::kLocalAudio | Entry::kAudioCallback);
    EXPECT_EQ(package->FindEntry(InternedName("late"))->flags, 0x5u) << "added after ap_audio_local";

    // A second ap_add of a key refills its entry whole.
    const Entry* j = packages.GetPackage(InternedName("other"), false)->FindEntry(InternedName("j"));
    EXPECT_EQ(j->volume, 16);
    EXPECT_EQ(j->range, 8.0f);
    EXPECT_EQ(j->callbackType, 0);
    // 0xD is the plain result of "true s loop": 0x5 as in the other entries and 0x8 for the sound
    // name. The local and callback bits of the first round are gone.
    EXPECT_EQ(j->flags, 0xDu);
}

// A package keeps its address across lookups, so callers may hold the pointer. The trigger list is
// filled into an array of the caller's, with the array's capacity as the limit.
TEST_F(AnimationPackageTest, LookupsReplayTheListOnceAndTriggerListsStopAtTheMaximum)
{
    AnimationPackage* package = Package("ap_begin soldier\n"
                                        "ap_add a ka true none loop\nap_add b kb true none loop\n"
                                        "ap_add c kc true none loop\nap_add d kd true none loop\n"
                                        "ap_add e ke true none loop\nap_end\n"
                                        "ap_begin empty\nap_end\n");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(packages.GetPackage(InternedName("soldier"), false), package);
    // A package without entries still counts as found, which sets it apart from the null for a
    // name that the list does not have.
    EXPECT_NE(packages.GetPackage(InternedName("empty"), false), nullptr);
    EXPECT_EQ(packages.GetPackage(InternedName("tank"), false), nullptr);
    // With true a missing package is made empty and kept: the next lookup with false returns the
    // same object, although the list never mentions it.
    AnimationPackage* made = packages.GetPackage(InternedName("tank"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->entries.empty());
    EXPECT_EQ(packages.GetPackage(InternedName("tank"), false), made);

    const std::set<std::string> all = {"ka", "kb", "kc", "kd", "ke"};
    InternedName keys[8];
    // With room for 2 of the 5 keys, which two come out depends on the table's order. So only
    // their number, that they differ and that they belong to the package are checked.
    ASSERT_EQ(package->GetTriggerList(keys, 2), 2);
    EXPECT_FALSE(keys[0] == keys[1]);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(all.count(keys[i].Text())) << keys[i].Text();
    ASSERT_EQ(package->GetTriggerList(keys, 8), 5);
    // A set makes the comparison independent of order, and a key listed twice would leave it one
    // short of the five.
    std::set<std::string> listed;
    for (int i = 0; i < 5; ++i)
        listed.insert(keys[i].Text());
    EXPECT_EQ(listed, all);
    EXPECT_EQ(package->GetTriggerList(keys, 0), 0);
}

// The name is the animation's, then "_ref" and the index in two digits. Indices 0 and 8 are the
// ends of the nine poses of a grid.
TEST_F(AnimationPackageTest, ReferenceAnimationNamesFollowTheAnimation)
{
    Entry entry;
    entry.animationName = InternedName("crouch");
    EXPECT_EQ(entry.GetRefAnimationName(0), InternedName("crouch_ref00"));
    EXPECT_EQ(entry.GetRefAnimationName(8), InternedName("crouch_ref08"));
    entry.animationName = InternedName("prone");
    EXPECT_EQ(entry.GetRefAnimationName(3), InternedName("prone_ref03"));
}

// PlayAudio has four outcomes here: a positioned sound, a local sound without position, nothing,
// or a wave package. Each is told by the text that the recorder notes down.
TEST_F(AnimationPackageTest, TheSoundCuePicksBySeededRandomThroughTheServices)
{
    // Only "walk" gets an ap_audio line, so its cues carry volume 40 and range 12, while "run"
    // keeps 16 and 8. "steps" is defined further down and "gone" nowhere.
    AnimationPackage* package = Package("ap_begin soldier\n"
                                        "ap_add walk w true a,b,c loop\n"
                                        "ap_add wave v true hi play_once\n"
                                        "ap_add run r true none loop 0 steps\n"
                                        "ap_add hop h true none loop 0 gone\n"
                                        "ap_add idle i true none loop\n"
                                        "ap_audio walk 40 12\n"
                                        "ap_end\n"
                                        "ap_begin quiet\nap_add wave v true hi play_once\nap_audio_local\n");
    ASSERT_NE(package, nullptr);
    Entry* walk = package->FindEntry(InternedName("w"));
    const Vector3d here{5, 6, 7};
    const Vector3d still{0, 0, 0};

    // The sound is the random number's pick among the names.
    std::vector<std::string> expected;
    // The expected names come from the same seed as the real run. They match only if PlayAudio
    // draws exactly one number per call and takes it modulo the three names: a remainder of 1
    // gives "b".
    platform::SRand(1234);
    for (int i = 0; i < 6; ++i)
        expected.push_back("3d " + std::string(1, char('a' + platform::Rand() % 3)) + " 1 x5 r12 v40 p0");
    platform::SRand(1234);
    // The cues reach this recorder without a call of AudioServices::Set, so it has to be
    // constructed before the first PlayAudio.
    RecordingAudioServices audio;
    for (int i = 0; i < 6; ++i)
        walk->PlayAudio(here, still);
    EXPECT_EQ(audio.played, expected);

    audio.played.clear();
    packages.GetPackage(InternedName("quiet"), false)->FindEntry(InternedName("v"))->PlayAudio(here, still);
    package->FindEntry(InternedName("i"))->PlayAudio(here, still);
    EXPECT_EQ(audio.played, std::vector<std::string>{"2d hi 1"}) << "local: without position; no names: none";

    // Without audio services the number is drawn all the same.
    AudioServices::Set(nullptr);
    platform::SRand(99);
    // This draw stands for the one PlayAudio makes, and "next" is the number after it. If the cue
    // skipped its draw without services, the last Rand would return the first number instead, and
    // every later random choice would shift.
    platform::Rand();
    const int next = platform::Rand();
    platform::SRand(99);
    walk->PlayAudio(here, still);
    EXPECT_EQ(platform::Rand(), next);
    AudioServices::Set(&audio);

    // A wave package from the "waves" list plays instead of the names, through the effect sounds.
    ASSERT_TRUE(folder.Compile("waves", "wav_begin", "wav_begin steps\nwav_file thud\nwav_end\n"));
    // The factories are built long after the entries were parsed. An entry therefore holds only
    // the name of its wave package, and the name is resolved when the sound plays.
    WavePackageFactory waves;
    EffectFactory effects;
    audio.played.clear();
    Entry* run = package->FindEntry(InternedName("r"));
    run->PlayAudio(here, still);
    run->PlayAudio(here, still);
    package->FindEntry(InternedName("h"))->PlayAudio(here, still);
    // These sounds go through the effects, so the effects get an update before the recorder is
    // read.
    effects.UpdateAll(here, 0.0f);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"3d thud 1 x5 r8 v16 p0", "3d thud 1 x5 r8 v16 p0"}))
        << "a wave package that is not there plays nothing";
}

// Lookup takes two angles and replaces them with the values of one cell, from the first and the
// second table. The first angle picks the column and the second the row.
TEST(RefPoseTest, LookupPicksTheCellOfBothAnglesAndClamps)
{
    AnimationFolder folder;
    // Each cell holds its own index, row * 3 + column, and the second table the same plus 10. A
    // wrong cell or swapped tables therefore show in the value.
    WriteRefPose(folder.dir.File("aim.ref"), "aim", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8},
                 {10, 11, 12, 13, 14, 15, 16, 17, 18});
    RefPose pose;
    ASSERT_TRUE(pose.Load(InternedName("aim")));
    EXPECT_EQ(pose.GetSize(), 3);
    // The range -4096 to 4096 is split into three equal parts of about 2730.7. For -1366, (-1366 +
    // 4096) * 3 / 8192 is just under 1, so column 0; for -1365 it is just over, so column 1. 4096
    // itself would give 3 and is clamped to 2. The int32_t extremes must clamp as well, not wrap
    // round in the addition.
    const struct {
        int32_t a1, a2;
        int32_t column, row;
    } cases[] = {
        {-4096, -4096, 0, 0}, {4096, -4096, 2, 0}, {0, 0, 1, 1},          {-1366, 4095, 0, 2},
        {-1365, 1366, 1, 2},  {-9000, 9000, 0, 2}, {-16384, 16384, 0, 2}, {INT32_MAX, INT32_MIN, 2, 0},
    };
    for (const auto& c : cases) {
        // Lookup writes its results over its arguments, so it works on copies and the table row
        // stays readable for the messages.
        int32_t a1 = c.a1;
        int32_t a2 = c.a2;
        ASSERT_TRUE(pose.Lookup(a1, a2));
        EXPECT_EQ(a1, c.row * 3 + c.column) << c.a1 << "," << c.a2;
        EXPECT_EQ(a2, 10 + c.row * 3 + c.column) << c.a1 << "," << c.a2;
    }
}

// Every bad file must leave the pose without tables, and a lookup on such a pose must fail without
// touching the angles.
TEST(RefPoseTest, DamagedOrMissingFilesGiveNoPose)
{
    AnimationFolder folder;
    // Writes a body under the chunk name "refpose" unless told otherwise, so a case can be wrong
    // in the chunk name alone.
    const auto write = [&](const char* name, const Body& body, const char* chunk = "refpose") {
        WriteChunkFile(folder.dir.File(std::string(name) + ".ref"), chunk, 1, 0, body.bytes);
    };
    write("zero", Body().Name("zero").Int(0));
    write("negative", Body().Name("negative").Int(-2).Int(1).Int(1));
    // Size 2 needs two tables of four values, eight in all, and only seven follow.
    write("short", Body().Name("short").Int(2).Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7));
    // 0x40000000 squared is 2 to the power of 60, which is 0 in 32 bits. A count that wrapped
    // would seem to need no data at all and let the file pass.
    write("huge", Body().Name("huge").Int(0x40000000));
    // The body would be a valid pose of size 1; the chunk name alone is why it is refused.
    write("other", Body().Name("other").Int(1).Int(1).Int(1), "posture");
    Body unnamed;
    // Three letters with no size or table after them.
    unnamed.bytes = {'a', 'b', 'c'};
    write("unnamed", unnamed);
    for (const char* name : {"zero", "negative", "short", "huge", "other", "unnamed", "absent"}) {
        RefPose pose;
        EXPECT_FALSE(pose.Load(InternedName(name))) << name;
        EXPECT_FALSE(pose.HasTables()) << name;
        // Values other than 0, so that a lookup that fails but clears its arguments is noticed.
        int32_t a1 = 7;
        int32_t a2 = 8;
        EXPECT_FALSE(pose.Lookup(a1, a2)) << name;
        EXPECT_EQ(a1, 7);
        EXPECT_EQ(a2, 8);
    }
    RefPose pose;
    // The smallest valid pose, as a counterpart to the failures. With one cell both ends of the
    // range fall into it: -4096 gives index 0, and 4096 gives 1, clamped to 0.
    write("one", Body().Name("one").Int(1).Int(5).Int(6));
    ASSERT_TRUE(pose.Load(InternedName("one")));
    int32_t a1 = -4096;
    int32_t a2 = 4096;
    ASSERT_TRUE(pose.Lookup(a1, a2));
    EXPECT_EQ(a1, 5);
    EXPECT_EQ(a2, 6);
}

// Parsing ap_add is what reads a pose file here; the test never loads one itself.
TEST_F(AnimationPackageTest, SoldierPosesAreReadOnceAndNeverKept)
{
    WriteRefPose(folder.dir.File("ncmlite_rifle.ref"), "ncmlite_rifle", 1, {1}, {2});
    // The file for "dance" is valid, so its read count of 0 shows that it was never asked for, not
    // that it was missing.
    WriteRefPose(folder.dir.File("dance.ref"), "dance", 1, {1}, {2});
    // Two entries name the same animation in different case. They must share a single read of the
    // file.
    AnimationPackage* package = Package("ap_begin soldier\n"
                                        "ap_add NCMLITE_RIFLE aim true none loop\n"
                                        "ap_add ncmlite_rifle aim2 true none loop\n"
                                        "ap_add dance d true none loop\n");
    ASSERT_NE(package, nullptr);
    for (const char* key : {"aim", "aim2", "d"}) {
        const Entry* entry = package->FindEntry(InternedName(key));
        EXPECT_EQ(entry->referencePose, nullptr) << key;
        EXPECT_FALSE(entry->flags & Entry::kRefPose) << key;
    }
    // The counts of both spellings are added, since the test leaves open which of them is used for
    // the file name.
    EXPECT_EQ(folder.reads["ncmlite_rifle.ref"] + folder.reads["NCMLITE_RIFLE.ref"], 1);
    EXPECT_EQ(folder.reads["dance.ref"], 0) << "only the soldier animations have poses";
}

} // namespace
