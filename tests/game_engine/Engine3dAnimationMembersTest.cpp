// Tests of the engine's animation members on a whole engine: tracks built from keys, saved and found again,
// and a sequence posed by an animation system playing them.
#include "game_engine/anim/AnimTrack.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/VertexFormat.h"

#include "MeshTestKit.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keys of one curve, kept alive with the record that points at them.
struct Keys {
    std::vector<float> times;
    std::vector<float> values;
    // The view holds raw pointers into the two vectors, so it is good only while this object lives
    // and its vectors do not grow. The key count comes from the times, so the values must hold a
    // full set of floats for each time. An object with no keys gives a count of 0, which is how
    // the tests leave a curve out.
    AnimationCurveKeys View() const { return {int32_t(times.size()), times.data(), values.data()}; }
};

// Three floats per key, with only x changing, and keys half a second apart. {0, 1, 2} gives times
// 0, 0.5 and 1.0, which just fills the one-second duration set in Record.
Keys PositionKeys(std::vector<float> xs)
{
    Keys keys;
    for (size_t i = 0; i < xs.size(); ++i) {
        keys.times.push_back(float(i) * 0.5f);
        keys.values.insert(keys.values.end(), {xs[i], 0.0f, 0.0f});
    }
    return keys;
}

// Four floats per key, ordered x, y, z, w, for a turn about z. w is worked out so that the
// quaternion has unit length: z = 0.6 gives w = 0.8. An input beyond -1 to 1 would make the square
// root NaN.
Keys RotationKeys(std::vector<float> zs)
{
    Keys keys;
    for (size_t i = 0; i < zs.size(); ++i) {
        keys.times.push_back(float(i) * 0.5f);
        keys.values.insert(keys.values.end(), {0.0f, 0.0f, zs[i], std::sqrt(1.0f - zs[i] * zs[i])});
    }
    return keys;
}

// Nine floats per key, and each key is the same identity matrix. Nothing in the curve changes, so
// a test that varies the count sees the effect of the number of keys alone.
Keys ScaleKeys(size_t count)
{
    Keys keys;
    for (size_t i = 0; i < count; ++i) {
        keys.times.push_back(float(i) * 0.5f);
        keys.values.insert(keys.values.end(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
    return keys;
}

class Engine3dAnimationMembersTest : public ::testing::Test {
protected:
    Engine3dAnimationMembersTest() : engine(std::make_unique<testkit::TestEngine>(nullptr, &kPools))
    {
        (*engine)->InitResources();
    }

    // The first dereference opens the unique_ptr, the second asks the test engine for the Engine3d
    // inside it.
    Engine3d& e() { return **engine; }

    // The record gets views of the caller's keys, not copies, so the three Keys must outlive its
    // use. Temporaries such as RotationKeys(...) written inside the AddAnimationTrack call are
    // fine, since they last until the whole expression ends.
    AnimationTrackRecord Record(EngineHandle* animation, const char* name, const Keys& position,
                                const Keys& rotation, const Keys& scale, bool skipStatic, float step = 0.1f)
    {
        AnimationTrackRecord record;
        record.animation = animation;
        record.trackName = name;
        record.duration = 1.0f;
        record.step = step;
        record.position = position.View();
        record.rotation = rotation.View();
        record.scale = scale.View();
        record.skipStatic = skipStatic;
        return record;
    }

    // Looks in the animation's own table, because AddAnimationTrack also returns true for a track
    // it leaves out. Null means that no track of that name was kept. The cast is unchecked, so the
    // handle must really hold an Animation.
    static AnimTrack* Track(EngineHandle* animation, const char* name)
    {
        const auto& table = static_cast<Animation*>(animation->object)->GetTrackTable();
        const auto found = table.find(InternedName(name));
        return found == table.end() ? nullptr : found->second;
    }

    // Static, because the constructor hands its address to the test engine while the fixture is
    // still being built.
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(Engine3dAnimationMembersTest, TracksKeepOnlyTheCurvesThatMove)
{
    EngineHandle* animation = e().CreateAnimation(InternedName("idle"));
    ASSERT_NE(animation, nullptr);
    // The keys stay at x = 2, not at zero: a constant offset counts as still, since only change
    // between keys makes a curve worth keeping.
    const Keys still = PositionKeys({2, 2, 2});
    const Keys nearlyStill = RotationKeys({0.0f, 0.000001f, 0.0f});
    const Keys none;

    // Rotation keys 0.000001 apart do not move: with the flag the track goes, with a line on stdout.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e().AddAnimationTrack(Record(animation, "static_bone", still, nearlyStill, none, true)));
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find(
            "AnimTrack: static_bone has no motion or rotation applied to it, beyond the initial base value, "
            "excluding it from the export.\n"),
        std::string::npos);
    // The call above returned true, so only this lookup shows that the track was left out.
    EXPECT_EQ(Track(animation, "static_bone"), nullptr);

    // Without the flag the track stays, without the curves that do not move.
    EXPECT_TRUE(e().AddAnimationTrack(
        Record(animation, "kept_bone", still, RotationKeys({0, 0.5f, 0}), none, false)));
    AnimTrack* kept = Track(animation, "kept_bone");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->position, nullptr);
    EXPECT_NE(kept->rotation, nullptr);

    // A scale curve of exactly two keys is dropped; of three it stays.
    const Keys moving = PositionKeys({0, 1, 2});
    // The position curve moves, so the track itself survives the skip flag in both rounds and the
    // scale curve can be judged on its own.
    for (size_t count : {size_t(2), size_t(3)}) {
        const std::string name = "scaled" + std::to_string(count);
        EXPECT_TRUE(
            e().AddAnimationTrack(Record(animation, name.c_str(), moving, none, ScaleKeys(count), true)));
        AnimTrack* track = Track(animation, name.c_str());
        ASSERT_NE(track, nullptr);
        EXPECT_NE(track->position, nullptr);
        EXPECT_EQ(track->scale != nullptr, count == 3) << count;
    }

    // A step that is not positive samples time 0 only, so the call ends; nothing moves then.
    for (float step : {0.0f, -1.0f, std::nanf("")}) {
        // The step goes into the name, so each round adds and finds its own track. The skip flag
        // is off, because a track with nothing moving would otherwise be left out and there would
        // be no position to look at.
        const std::string name = "stepped" + std::to_string(step);
        EXPECT_TRUE(e().AddAnimationTrack(Record(animation, name.c_str(), moving, none, none, false, step)));
        ASSERT_NE(Track(animation, name.c_str()), nullptr);
        EXPECT_EQ(Track(animation, name.c_str())->position, nullptr);
    }

    // The object is a real animation and only the type is wrong, so a refusal has to come from the
    // type check.
    EngineHandle wrong{animation->object, EHT_MESH};
    EXPECT_FALSE(e().AddAnimationTrack(Record(&wrong, "x", moving, none, none, false)));
    EXPECT_FALSE(e().AddAnimationTrack(Record(nullptr, "x", moving, none, none, false)));
    EXPECT_TRUE(e().ReleaseAnimation(animation));
}

// The animation goes through a file before it is played: built, saved, released, then located by
// name. The model takes the same route, a script ties the animation to a key, and the pose read
// from the bones is compared with samples taken straight from the tracks.
TEST_F(Engine3dAnimationMembersTest, ASavedAnimationPosesASequenceThroughItsAnimationSystem)
{
    EngineHandle* built = e().CreateAnimation(InternedName("stride"));
    ASSERT_NE(built, nullptr);
    const Keys none;
    ASSERT_TRUE(
        e().AddAnimationTrack(Record(built, "spine", none, RotationKeys({0, 0.3f, 0.6f}), none, true)));
    ASSERT_TRUE(e().AddAnimationTrack(Record(built, "bip01", PositionKeys({0, 1, 2}), none, none, true)));
    ASSERT_TRUE(e().SaveAnimation(built));
    ASSERT_TRUE(e().ReleaseAnimation(built));
    // Saving writes to the working directory, while the test host serves files from its own table,
    // so the saved bytes are copied there before the animation is located by name.
    engine->host.files["stride.anm"] = testkit::ReadWholeFile("stride.anm");

    EngineHandle* stride = e().LocateAnimation(InternedName("stride"));
    ASSERT_NE(stride, nullptr);
    int32_t count = -1;
    const char* const* tracks = e().GetTracks(stride, count);
    ASSERT_EQ(count, 2);
    // Sorted before comparing, so the test does not depend on the order in which the tracks are
    // listed.
    std::vector<std::string> names(tracks, tracks + count);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bip01", "spine"}));
    // The list ends with a null entry after the counted ones, so it can also be walked without the
    // count.
    EXPECT_EQ(tracks[count], nullptr);

    // A two-bone model for the animation, and a package that plays it under the key "walk".
    EngineHandle* system = e().CreateMeshSystem(InternedName("walker"), false);
    const UnlitVertex a = meshtest::Unlit(0, 0, 0), b = meshtest::Unlit(1, 0, 0),
                      c = meshtest::Unlit(0, 1, 0);
    ASSERT_TRUE(e().AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
    std::vector<EngineBoneRecord> bones(2);
    // The order here fixes the bone indices used below: 0 is the root "bip01" and 1 is "spine".
    // The names match the track names, which ties each track to its bone.
    bones[0].name = "bip01";
    bones[1] = {"spine", 0, 0, {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ASSERT_TRUE(e().AddSkeleton(system, "bip01", 2, bones.data(), 0, nullptr));
    ASSERT_TRUE(e().SaveMeshSystem(system, false, 0));
    ASSERT_TRUE(e().ReleaseMeshSystem(system));
    engine->host.files["walker.msh"] = testkit::ReadWholeFile("walker.msh");
    ASSERT_TRUE(e().ExecuteScript("ap_begin steps\nap_add stride walk false none play_once\nap_end\n"));

    EngineHandle* walker = e().CreateMeshSequence(InternedName("walker"));
    ASSERT_NE(walker, nullptr);
    EngineHandle* player = e().CreateAnimationSystem(walker, InternedName("steps"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->type, EHT_ANIMATION_SYSTEM);
    EXPECT_TRUE(e().HasTrigger(player, InternedName("walk")));
    EXPECT_GT(e().GetPackageAnimationDuration(InternedName("steps"), InternedName("walk")), 0.0f);
    // An unknown key gives a duration of 0, not an error.
    EXPECT_EQ(e().GetPackageAnimationDuration(InternedName("steps"), InternedName("run")), 0.0f);

    // Between the keys at 0 and 0.5, so the pose has to be interpolated. In a straight line, 0.8
    // of the way gives a spine z of about 0.24 and a root x of about 0.8, both well clear of the
    // 0.05 limits below.
    const float time = 0.4f;
    ASSERT_TRUE(e().SetAnimationTime(player, InternedName("walk"), time));
    e().ProcessAnims(walker, 0.0f);

    // The pose is the animation's keys at that time: the spine turned on the moved root.
    BoneKey spine, root;
    auto* animation = static_cast<Animation*>(stride->object);
    // Track order is not assumed: the track named "spine" fills one key and the other track fills
    // root. This relies on the count of two asserted above.
    for (int32_t i = 0; i < animation->GetTrackCount(); ++i)
        animation->SampleTrack(i, time, false,
                               animation->GetTrackName(i) == InternedName("spine") ? spine : root);
    Quaternion turn;
    ASSERT_TRUE(e().GetBoneQuat(walker, 1, turn));
    // For unit quaternions the dot product is 1 or -1 when they describe the same rotation, as q
    // and -q are the same turn. Hence the absolute value in the check.
    const float dot = turn.x * spine.rotation.x + turn.y * spine.rotation.y + turn.z * spine.rotation.z +
                      turn.w * spine.rotation.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    EXPECT_GT(std::fabs(spine.rotation.z), 0.05f) << "the pose is not the rest pose";
    Vector3d position;
    ASSERT_TRUE(e().GetBonePos(walker, 0, position));
    EXPECT_NEAR(position.x, root.position.x, 1e-4f);
    EXPECT_GT(position.x, 0.05f);

    // A bad bone template is dropped: the animation starts without one.
    EXPECT_TRUE(e().TriggerAnimation(player, InternedName("walk"), 1.0f, walker));
    AnimationSystem& playing = *static_cast<AnimationSystem*>(player->object);
    // Kept only to compare its address after the restart; it is not dereferenced.
    MeshControl* first = playing.GetCurrentControl();
    EXPECT_NE(first, nullptr);

    // The restart form stops the running one-shot and starts the key again; the when-idle form, with no
    // one-shot waiting, plays as by key. An unknown key starts nothing.
    playing.ResetTriggerHistory();
    EXPECT_TRUE(
        e().TriggerAnimation(player, Engine3d::TriggerRestartRecord{InternedName("walk")}, 1.0f, nullptr));
    EXPECT_NE(playing.GetCurrentControl(), nullptr);
    EXPECT_NE(playing.GetCurrentControl(), first) << "a new control from the start";
    playing.ResetTriggerHistory();
    // An empty queue is the precondition for the next call: with nothing waiting, the when-idle
    // form starts the key at once.
    EXPECT_EQ(playing.GetQueueLength(), 0u);
    EXPECT_TRUE(
        e().TriggerAnimation(player, Engine3d::TriggerWhenIdleRecord{InternedName("walk")}, 1.0f, nullptr));
    playing.ResetTriggerHistory();
    EXPECT_FALSE(
        e().TriggerAnimation(player, Engine3d::TriggerWhenIdleRecord{InternedName("run")}, 1.0f, nullptr));

    EXPECT_TRUE(e().ReleaseAnimationSystem(player));
}

} // namespace
