// Tests of animations and their ".anm" files: the factory's name table and its questions to the host, tracks
// built and saved then read back, the snapping of constants, duplicate tracks, the track report, sampling,
// and damaged files on the fatal path without over-reading.
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/MyMem.h"

#include "AnimationDataFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace animdata;

// Members are destroyed in reverse order, so the factory goes first, while the memory, the log and
// the folder still exist.
class AnimationFileTest : public ::testing::Test {
protected:
    // A file "<name>.anm" with one chunk "animation" around the body.
    void WriteAnm(const char* name, const Bytes& body, const char* chunk = "animation", uint8_t major = 1,
                  uint8_t minor = 0)
    {
        // The extension is added here because the factory, asked for "ghost", looks for
        // "ghost.anm" in the folder.
        WriteChunkFile(folder.dir.File(std::string(name) + ".anm"), chunk, major, minor, body);
    }
    // GetAnimation alone does not read the file; EnsureLoaded does. A name the factory has no
    // animation for comes back as nullptr, so tests can check for it.
    Animation* Loaded(const char* name)
    {
        Animation* animation = factory.GetAnimation(InternedName(name));
        if (animation)
            animation->EnsureLoaded();
        return animation;
    }

    AnimationFolder folder;
    testkit::CapturingLogSink log;
    MyMem memory{1 << 22, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    AnimationFactory factory;
};

// The size is in bytes, so 12 gives three floats and 16 gives four. A missing curve and a curve
// without a constant both give an empty vector, which fails a comparison with expected values
// instead of crashing.
std::vector<float> ConstantOf(const AnimCurve* curve)
{
    if (!curve || !curve->hasConstant)
        return {};
    return std::vector<float>(curve->constant, curve->constant + curve->valueSize / 4);
}

// Everything a curve holds that a file keeps.
std::string Describe(const AnimCurve* curve)
{
    if (!curve)
        return "none";
    // std::to_string prints six decimals, so two curves with equal text may still differ by less
    // than about a millionth.
    std::string text = "type " + std::to_string(curve->type) + " constant";
    for (const float v : ConstantOf(curve))
        text += " " + std::to_string(v);
    if (const BSpline* spline = curve->spline.get()) {
        text += " spline " + std::to_string(spline->count) + ":";
        for (const float v : spline->knots)
            text += " " + std::to_string(v);
        text += " /";
        for (const float v : spline->points)
            text += " " + std::to_string(v);
    }
    return text;
}

// The index is left out, which lets tracks be compared even when they were stored in another
// order.
std::string Describe(const AnimTrack& track)
{
    return std::string(track.name.Text()) + " [" + Describe(track.position.get()) + "] [" +
           Describe(track.rotation.get()) + "] [" + Describe(track.scale.get()) + "]";
}

// Takes tracks through the whole cycle: add, describe, save, release, look up, load and describe
// again. The three accepted tracks cover a full set of curves with constants and splines,
// constants alone, and a rotation spline with neither constant nor position.
TEST_F(AnimationFileTest, TracksAddedAndSavedReadBackEqual)
{
    Animation* built = factory.CreateAnimation(InternedName("walk"));
    ASSERT_NE(built, nullptr);
    built->SetTiming(2.0f, 0.1f);
    const Keys position = SmoothKeys(5, 0.5f, 3, 0.0f);
    const Keys rotation = SmoothKeys(4, 0.6f, 4, 1.0f);
    const Keys stretch = SmoothKeys(3, 1.0f, 9, 2.0f);
    EXPECT_TRUE(built->AddTrack(
        Track("hip", Curve(kCurvePosition, {1, 2, 3}, position.knots, position.points),
              Curve(kCurveRotation, {0, 0, 0, 1}, rotation.knots, rotation.points),
              Curve(kCurveScale, {1, 0, 0, 0, 1, 0, 0, 0, 1}, stretch.knots, stretch.points))));
    EXPECT_TRUE(built->AddTrack(
        Track("knee", Curve(kCurvePosition, {0, 0, 4}), Curve(kCurveRotation, {0, 1, 0, 0}))));
    EXPECT_TRUE(
        built->AddTrack(Track("toe", nullptr, Curve(kCurveRotation, {}, rotation.knots, rotation.points))));
    // The name is already taken, so the call is refused and the earlier position (0, 0, 4)
    // remains.
    EXPECT_FALSE(built->AddTrack(Track("knee", Curve(kCurvePosition, {9, 9, 9}), nullptr)))
        << "the first stays";
    EXPECT_EQ(built->GetTrackCount(), 0) << "adding leaves the track array alone";
    // The tracks are described from the name table, as the track array is still empty. This has to
    // happen before the release below, after which built is no longer used.
    std::set<std::string> saved;
    for (const auto& [name, track] : built->GetTrackTable())
        saved.insert(Describe(*track));
    ASSERT_TRUE(built->Save());
    // Drops the animation from the factory's table, so that the next lookup must go to the saved
    // file and cannot return the object built in memory.
    factory.ReleaseAnimation(built);

    Animation* read = factory.GetAnimation(InternedName("walk"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsLoaded());
    read->EnsureLoaded();
    EXPECT_FLOAT_EQ(read->GetDuration(), 2.0f);
    // The expected end time lies 0.001 below the duration.
    EXPECT_FLOAT_EQ(read->GetEndTime(), 1.999f);
    EXPECT_FLOAT_EQ(read->GetDt(), 0.1f);
    // Hip, knee and toe; the refused second knee must not have reached the file.
    ASSERT_EQ(read->GetTrackCount(), 3);
    // Sets compare the content regardless of order, since the name table need not iterate in the
    // order of the loaded array. The loop checks separately that each index matches its place.
    std::set<std::string> loaded;
    for (int32_t i = 0; i < read->GetTrackCount(); ++i) {
        loaded.insert(Describe(*read->GetTrack(i)));
        EXPECT_EQ(read->GetTrack(i)->index, i);
        EXPECT_EQ(read->GetTrackName(i), read->GetTrack(i)->name);
    }
    EXPECT_EQ(loaded, saved);
    EXPECT_TRUE(folder.errors.empty());
}

TEST_F(AnimationFileTest, NameWithoutFileIsAskedOnceAndRemembered)
{
    EXPECT_EQ(factory.GetAnimation(InternedName("ghost")), nullptr);
    EXPECT_EQ(factory.GetAnimation(InternedName("ghost")), nullptr);
    // Two lookups but one question to the folder: the failed search is kept as an entry under the
    // name, which the next line checks. The price is that a file written later under this name
    // would not be noticed through that entry.
    EXPECT_EQ(folder.existsAsked["ghost.anm"], 1);
    EXPECT_TRUE(factory.GetAnimations().count(InternedName("ghost")));
}

TEST_F(AnimationFileTest, ReleasedAnimationIsNeverHandedOutAgain)
{
    // A complete file with no tracks: name, duration, time step and a track count of 0.
    WriteAnm("wave", Body().Name("wave").Float(1.0f).Float(0.1f).Int(0).bytes);
    Animation* first = Loaded("wave");
    ASSERT_NE(first, nullptr);
    EngineHandle* handle = first->GetHandle();
    EXPECT_EQ(handle->object, first);
    EXPECT_EQ(handle->type, EHT_ANIMATION);
    factory.ReleaseAnimation(first);
    // A released name leaves no entry at all, unlike a name without a file, so the next lookup
    // asks the folder again.
    EXPECT_FALSE(factory.GetAnimations().count(InternedName("wave")));
    Animation* second = factory.GetAnimation(InternedName("wave"));
    ASSERT_NE(second, nullptr);
    // The load state tells the two animations apart. Comparing pointers would not be reliable,
    // because a new object may be placed at the address of the released one.
    EXPECT_FALSE(second->IsLoaded()) << "a new animation, read again on use";
    EXPECT_EQ(folder.existsAsked["wave.anm"], 2);
}

TEST_F(AnimationFileTest, ConstantsSnapToZeroAndRotationsToUnitLength)
{
    // The rows bracket the snapping: 5e-8 becomes 0 while 1e-7 is kept, for either sign. An
    // all-zero rotation stays zero, as it has no length to divide by. In the last row (3, 0, 0, 4)
    // has length 5 and becomes (0.6, 0, 0, 0.8).
    const struct {
        std::vector<float> position, rotation, positionRead, rotationRead;
    } cases[] = {
        {{5e-8f, -5e-8f, 2}, {0, 0, 0, 0}, {0, 0, 2}, {0, 0, 0, 0}},
        {{1e-7f, -1e-7f, 0}, {5e-8f, 0, 0, 1}, {1e-7f, -1e-7f, 0}, {0, 0, 0, 1}},
        // 1.5e-7 survives the first snap and halves to 7.5e-8 by the scaling: the second snap takes it.
        {{0, 0, 0}, {1.5e-7f, 0, 0, 2}, {0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0}, {3, 0, 0, 4}, {0, 0, 0}, {0.6f, 0, 0, 0.8f}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "snap" + std::to_string(n++);
        // The track header's 3 announces a position (1) and a rotation (2). Each curve then gives
        // its type, a flag word in which 8 means that a constant follows, and the floats of that
        // constant: three for a position, four for a rotation.
        WriteAnm(name.c_str(), Body()
                                   .Name(name.c_str())
                                   .Float(1)
                                   .Float(0.1f)
                                   .Int(1)
                                   .Name("hip")
                                   .Int(3)
                                   .Int(kCurvePosition)
                                   .Int(8)
                                   .Floats(c.position)
                                   .Int(kCurveRotation)
                                   .Int(8)
                                   .Floats(c.rotation)
                                   .bytes);
        const Animation* animation = Loaded(name.c_str());
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->GetTrackCount(), 1);
        const AnimTrack* track = animation->GetTrack(0);
        EXPECT_EQ(ConstantOf(track->position.get()), c.positionRead) << name;
        const std::vector<float> rotation = ConstantOf(track->rotation.get());
        // Stops the test before the loops below index four components.
        ASSERT_EQ(rotation.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rotation[size_t(i)], c.rotationRead[size_t(i)], 1e-6f) << name << " component " << i;
        // The tolerance of 1e-6 above would also accept an unsnapped 7.5e-8, so components
        // expected to be zero are compared exactly.
        for (int i = 0; i < 4; ++i) {
            if (c.rotationRead[size_t(i)] == 0.0f) {
                EXPECT_EQ(rotation[size_t(i)], 0.0f) << name << " component " << i;
            }
        }
    }
}

// Loading differs from AddTrack here: AddTrack refuses a repeated name and keeps the first track,
// while a file's later track takes over the table entry and the array holds both.
TEST_F(AnimationFileTest, RepeatedTrackNameKeepsBothInTheArrayAndTheSecondInTheTable)
{
    Body body;
    body.Name("limp").Float(1).Float(0.1f).Int(3);
    // The first element is spelled out as a pair because it fixes the element type of the list;
    // the other braces convert to it. The x values 1, 2 and 3 tell the tracks apart.
    for (const auto& [name, x] : {std::pair{"hip", 1.0f}, {"knee", 2.0f}, {"hip", 3.0f}})
        body.Name(name).Int(1).Int(kCurvePosition).Int(8).Floats({x, 0, 0});
    WriteAnm("limp", body.bytes);
    const Animation* animation = Loaded("limp");
    ASSERT_EQ(animation->GetTrackCount(), 3);
    EXPECT_EQ(animation->GetTrackName(0), InternedName("hip"));
    EXPECT_EQ(animation->GetTrackName(2), InternedName("hip"));
    // Three tracks but two distinct names, with hip pointing at the last one read.
    EXPECT_EQ(animation->GetTrackTable().size(), 2u);
    EXPECT_EQ(animation->GetTrackTable().at(InternedName("hip")), animation->GetTrack(2));
}

TEST_F(AnimationFileTest, TrackInfoNeedsALoadedTrackArray)
{
    // Hip has a position with constant (8) and spline (16) and a rotation with a constant alone.
    // The spline block repeats the type, flags its knots (32) and points (64), and gives the key
    // count, then 3 knots and 3 points of 3 floats. Toe has no curves.
    WriteAnm("info", Body()
                         .Name("info")
                         .Float(2)
                         .Float(0.1f)
                         .Int(2)
                         .Name("hip")
                         .Int(3)
                         .Int(kCurvePosition)
                         .Int(8 | 16)
                         .Floats({1, 2, 3})
                         .Int(kCurvePosition)
                         .Int(32 | 64)
                         .Int(3)
                         .Floats({0, 1, 2})
                         .Floats({0, 0, 0, 1, 1, 1, 2, 2, 2})
                         .Int(kCurveRotation)
                         .Int(8)
                         .Floats({0, 0, 0, 1})
                         .Name("toe")
                         .Int(0)
                         .bytes);
    Animation* animation = factory.GetAnimation(InternedName("info"));
    // An arbitrary start value that no report here produces, so an untouched count can be told
    // from one set to 0.
    int32_t count = 77;
    EXPECT_EQ(animation->GetTrackInfo(InternedName("hip"), &count), nullptr);
    EXPECT_EQ(count, 77) << "nothing loaded, nothing counted";

    animation->EnsureLoaded();
    const InternedName* lines = animation->GetTrackInfo(InternedName("hip"), &count);
    ASSERT_NE(lines, nullptr);
    // One line for the duration and two for each curve present, its constant and its spline: 1 + 2
    // + 2 = 5.
    ASSERT_EQ(count, 5);
    const char* expected[] = {"Duration: 2.00 Dt: 0.1000", "Position: (1.0000,2.0000,3.0000)",
                              "BSPLINE: Knots: 3 Dimension: 3 Degree: 2 Len: 12",
                              "Rotation: (0.0000,0.0000,0.0000,1.0000)", "NO SPLINE DATA"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(lines[i].Text(), expected[i]);

    lines = animation->GetTrackInfo(InternedName("toe"), &count);
    // A missing curve takes a single line, so a track with neither gives 1 + 1 + 1 = 3.
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(lines[1].Text(), "No Position Data");
    EXPECT_STREQ(lines[2].Text(), "No Rotation Data");

    // An unknown track returns nullptr although the count is changed, so the pointer is what tells
    // whether a report exists.
    EXPECT_EQ(animation->GetTrackInfo(InternedName("elbow"), &count), nullptr);
    EXPECT_EQ(count, 1) << "the duration line is still written";
}

TEST_F(AnimationFileTest, SampledTracksGiveTheirCurvesAndLeaveWhatTheyLack)
{
    Animation* built = factory.CreateAnimation(InternedName("sway"));
    built->SetTiming(1.0f, 0.1f);
    built->AddTrack(Track("hip", Curve(kCurvePosition, {}, {0, 0.5f, 1}, {0, 0, 0, 2, 4, 6, 4, 8, 12}),
                          Curve(kCurveRotation, {0, 0, 1, 0})));
    built->Save();
    factory.ReleaseAnimation(built);
    // Saving and reading back is needed before sampling, because AddTrack does not fill the track
    // array.
    Animation* animation = Loaded("sway");
    ASSERT_EQ(animation->GetTrackCount(), 1);

    BoneKey key;
    // The tag and the stretch get recognisable values, so the checks below can show that sampling
    // left them alone.
    key.tag = 5;
    key.stretch = {{2, 0, 0, 0, 2, 0, 0, 0, 2}};
    animation->SampleTrack(0, 0.25f, false, key);
    // Degree 2 with the first key repeated before the start: weights 1/4, 5/8 (both the first key) and 1/8.
    EXPECT_NEAR(key.position.x, 0.25f, 1e-6f);
    // The first key is zero, so only the second, (2, 4, 6), contributes with its weight of 1/8: x
    // is 2/8 = 0.25 and z is 6/8 = 0.75.
    EXPECT_NEAR(key.position.z, 0.75f, 1e-6f);
    EXPECT_EQ(key.rotation.z, 1.0f);
    EXPECT_EQ(key.tag, 5);
    EXPECT_EQ(key.stretch.m[0], 2.0f) << "no scale curve: the stretch stays";

    const BoneKey before = key;
    // The animation has one track, so 1 is just past the end and -1 just before the start. Neither
    // call may write to the key, which the byte comparison checks against the copy.
    animation->SampleTrack(1, 0.25f, false, key);
    animation->SampleTrack(-1, 0.25f, false, key);
    EXPECT_EQ(std::memcmp(&before, &key, sizeof(key)), 0);
}

TEST_F(AnimationFileTest, ChunkEndingEarlyKeepsInitialValues)
{
    // The data stops after the duration, so the time step and the track count are missing.
    WriteAnm("short", Body().Name("short").Float(3.0f).bytes);
    const Animation* animation = Loaded("short");
    EXPECT_FLOAT_EQ(animation->GetDuration(), 3.0f);
    EXPECT_EQ(animation->GetTrackCount(), 0) << "no count read: no tracks";
    // The array counts as present even with no tracks, which distinguishes a loaded animation
    // without tracks from one not yet loaded.
    EXPECT_TRUE(animation->HasTrackArray());

    // The last track's rotation constant is cut after two floats: they are read, the rest stays 0.
    Bytes cut = Body()
                    .Name("cut")
                    .Float(1)
                    .Float(0.1f)
                    .Int(1)
                    .Name("hip")
                    .Int(2)
                    .Int(kCurveRotation)
                    .Int(8)
                    .Floats({1, 1})
                    .bytes;
    WriteAnm("cut", cut);
    const Animation* shortened = Loaded("cut");
    ASSERT_EQ(shortened->GetTrackCount(), 1);
    EXPECT_EQ(ConstantOf(shortened->GetTrack(0)->rotation.get()), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(folder.errors.empty());
}

TEST_F(AnimationFileTest, SplineWithoutKnotsOrPointsIsLeftOutForTheConstant)
{
    // Covers neither knots nor points, knots alone (32) and points alone (64). The key count of 2
    // is written in each case, followed by 2 knots or by 2 points of 3 floats where the flags
    // announce them.
    for (const int32_t splineFlags : {0, 32, 64}) {
        const std::string name = "partial" + std::to_string(splineFlags);
        Body body;
        body.Name(name.c_str()).Float(1).Float(0.1f).Int(1).Name("hip").Int(1);
        body.Int(kCurvePosition).Int(8 | 16).Floats({1, 2, 3});
        body.Int(kCurvePosition).Int(splineFlags).Int(2);
        if (splineFlags & 32)
            body.Floats({0, 1});
        if (splineFlags & 64)
            body.Floats({5, 5, 5, 6, 6, 6});
        WriteAnm(name.c_str(), body.bytes);
        // Cleared each round, so the message found below must come from the current file.
        log.Clear();
        Animation* animation = Loaded(name.c_str());
        ASSERT_EQ(animation->GetTrackCount(), 1) << name;
        EXPECT_EQ(animation->GetTrack(0)->position->spline, nullptr) << name;
        EXPECT_TRUE(log.Contains("without its knots or points")) << name;
        BoneKey key;
        animation->SampleTrack(0, 0.5f, false, key);
        // The constant (1, 2, 3) takes the place of the dropped spline. The points that were
        // present hold 5 and 6, so a value from them would show.
        EXPECT_EQ(key.position.x, 1.0f) << name;
        EXPECT_EQ(key.position.z, 3.0f) << name;
    }
    // An incomplete spline is only logged and does not take the fatal path.
    EXPECT_TRUE(folder.errors.empty());
}

TEST_F(AnimationFileTest, DamagedFilesTakeTheFatalPathOnce)
{
    // Ends before the track count, which the cases add themselves. The first two need none,
    // because the chunk name or the version is rejected beforehand.
    const Body header = Body().Name("bad").Float(1).Float(0.1f);
    // Copies the header each time, so no case adds to the bytes of another, and returns the
    // extended body by value.
    const auto track = [&](int32_t count) { return Body(header).Int(count).Name("hip"); };
    // The error is matched as a substring, so a case may give the full text or just its core. The
    // counts are wrong in both directions: -1 tracks or -4 keys, and 1000 tracks or 100 keys
    // announced with far fewer bytes behind them. The two type cases put a curve type where a
    // position is due.
    const struct {
        const char* name;
        Bytes body;
        const char* chunk;
        uint8_t minor;
        std::string error;
    } cases[] = {
        {"nochunk", header.bytes, "animatio", 0,
         "Bad Animation File: nochunk.anm missing chunk data\n"
         "@Lib/game_engine/animation:104"},
        {"version", header.bytes, "animation", 1,
         "Bad Animation File: version.anm bad version number\n"
         "@Lib/game_engine/animation:111"},
        {"negative", Body(header).Int(-1).bytes, "animation", 0, "bad track count"},
        {"toomany", Body(header).Int(1000).Name("hip").Int(0).bytes, "animation", 0, "bad track count"},
        {"curvetype", track(1).Int(1).Int(kCurveRotation).Int(8).Floats({0, 0, 0, 1}).bytes, "animation", 0,
         "bad curve type"},
        {"splinetype", track(1).Int(1).Int(kCurvePosition).Int(16).Int(kCurveScale).Int(96).Int(1).bytes,
         "animation", 0, "bad spline type"},
        {"keysmissing",
         track(1)
             .Int(1)
             .Int(kCurvePosition)
             .Int(16)
             .Int(kCurvePosition)
             .Int(96)
             .Int(100)
             .Floats({0, 1})
             .bytes,
         "animation", 0, "bad spline key count"},
        {"keysnegative",
         track(1).Int(1).Int(kCurvePosition).Int(16).Int(kCurvePosition).Int(32).Int(-4).bytes, "animation",
         0, "bad spline key count"},
    };
    for (const auto& c : cases) {
        // The folder collects the errors and the test carries on, so the list is emptied for each
        // case to make the count of one meaningful.
        folder.errors.clear();
        WriteAnm(c.name, c.body, c.chunk, 1, c.minor);
        Animation* animation = Loaded(c.name);
        ASSERT_NE(animation, nullptr) << c.name;
        ASSERT_EQ(folder.errors.size(), 1u) << c.name;
        EXPECT_NE(folder.errors[0].find(c.error), std::string::npos) << c.name << ": " << folder.errors[0];
        // A failed read still marks the animation as loaded, with no tracks. That is why the
        // second EnsureLoaded below does not read the file again or report the error twice.
        EXPECT_TRUE(animation->IsLoaded());
        EXPECT_EQ(animation->GetTrackCount(), 0) << c.name;
        animation->EnsureLoaded();
        EXPECT_EQ(folder.errors.size(), 1u) << "read once: " << c.name;
    }
}

} // namespace
