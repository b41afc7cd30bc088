// Tests of the uber animation file: what the writer adds to its streams, animations written from ".anm" files
// and read back (whole or mapped, aligned or not) evaluating as their sources, damaged files stopping at the
// damaged animation, the spline pool running out, and the lives of writers and readers.
#include "game_engine/anim/UberAnim.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/MyMemPools.h"
#include "utils/LittleEndian.h"

#include "AnimationDataFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace animdata;

// Takes animations through the whole life of an uber file: tracks are saved as ".anm" files,
// gathered by a writer into one ".ubr" file, and loaded back by a reader that registers them in a
// factory's table. The writer needs its calls in the order begin, add, save. The fixture's factory
// serves as writer and as the source of the ".anm" originals, while tests that compare the two
// mostly load into a second factory, since a loaded animation takes over its name. Other tests
// patch the file's bytes, shrink the spline pool or count live blocks to pin down failure and
// ownership.
class UberAnimTest : public ::testing::Test {
protected:
    // The last of the nine pool counts is the number of uber splines; a derived fixture passes a
    // small one to make that pool run out.
    explicit UberAnimTest(int32_t splines = 256) : memory(1 << 22, {0, 0, 0, 0, 0, 0, 0, 0, splines}) {}

    // Builds and saves "<name>.anm" with the tracks; the built animation is released again.
    void SaveAnm(const char* name, float duration, std::vector<std::unique_ptr<AnimTrack>> tracks)
    {
        Animation* animation = factory.CreateAnimation(InternedName(name));
        animation->SetTiming(duration, 0.05f);
        for (auto& track : tracks)
            animation->AddTrack(std::move(track));
        // A failed ASSERT returns from this helper only, so the calling test runs on, and the
        // animation is then not released.
        ASSERT_TRUE(animation->Save());
        factory.ReleaseAnimation(animation);
    }
    // Three animations whose tracks cover every curve shape the writer meets.
    void SaveVariedAnimations()
    {
        // Between them the tracks have splines, constants and missing curves. Walk needs four
        // splines in the uber file: position and rotation of hip, rotation of toe and position of
        // heel. Scale curves are in the sources but are not carried over.
        std::vector<std::unique_ptr<AnimTrack>> walk;
        const Keys p = SmoothKeys(7, 0.25f, 3, 0.0f);
        const Keys q = SmoothKeys(5, 0.375f, 4, 0.5f);
        const Keys s = SmoothKeys(3, 0.75f, 9, 1.0f);
        walk.push_back(Track("hip", Curve(kCurvePosition, {1, 2, 3}, p.knots, p.points),
                             Curve(kCurveRotation, {0, 0, 0, 1}, q.knots, q.points),
                             Curve(kCurveScale, {1, 0, 0, 0, 1, 0, 0, 0, 1}, s.knots, s.points)));
        walk.push_back(
            Track("knee", Curve(kCurvePosition, {0, 0, 4}), Curve(kCurveRotation, {0, 0.6f, 0, 0.8f})));
        walk.push_back(Track("toe", nullptr, Curve(kCurveRotation, {}, q.knots, q.points)));
        walk.push_back(Track("heel", Curve(kCurvePosition, {}, p.knots, p.points), nullptr,
                             Curve(kCurveScale, {2, 0, 0, 0, 2, 0, 0, 0, 2})));
        SaveAnm("walk", 1.5f, std::move(walk));
        std::vector<std::unique_ptr<AnimTrack>> wave;
        const Keys r = SmoothKeys(12, 0.125f, 4, 2.0f);
        wave.push_back(
            Track("arm", Curve(kCurvePosition, {0, 1, 0}), Curve(kCurveRotation, {}, r.knots, r.points)));
        SaveAnm("wave", 1.375f, std::move(wave));
        // An animation without tracks must still be written and registered.
        SaveAnm("idle", 2.0f, {});
    }
    // The named animations must have been saved before. The assertion on adding does not catch a
    // misspelt name, because adding a missing animation also returns true and shows up only in
    // folder.errors.
    void BuildUberFile(const char* name, const std::vector<const char*>& animations)
    {
        ASSERT_TRUE(factory.BeginUberAnimations(InternedName(name)));
        for (const char* animation : animations)
            ASSERT_TRUE(factory.AddUberAnimation(InternedName(animation)));
        ASSERT_TRUE(factory.SaveUberAnimations());
    }
    // Gives null both for an unknown name and for a name whose table entry is null.
    Animation* Registered(const char* name) const
    {
        const auto found = factory.GetAnimations().find(InternedName(name));
        return found != factory.GetAnimations().end() ? found->second : nullptr;
    }
    // Entries with a null animation are left out, so only names that can really be played count.
    std::set<std::string> RegisteredNames() const
    {
        std::set<std::string> names;
        for (const auto& [name, animation] : factory.GetAnimations())
            if (animation)
                names.insert(name.Text());
        return names;
    }

    // The order of these members matters: the factory is declared last and so destroyed first,
    // while the memory, log and folder still exist.
    AnimationFolder folder;
    testkit::CapturingLogSink log;
    MyMem memory;
    AnimationFactory factory;
};

TEST_F(UberAnimTest, FileWithoutAnimationsRegistersNothing)
{
    BuildUberFile("anims", {});
    // The fixed header alone: the tag "ANIM", version, header length, data length and animation
    // count, four bytes each.
    EXPECT_EQ(folder.Read("anims.ubr").size(), 20u);
    factory.LoadUberAnimations(InternedName("anims"), false);
    ASSERT_NE(factory.GetUberAnim(), nullptr);
    EXPECT_TRUE(factory.GetUberAnim()->IsOpen());
    EXPECT_TRUE(factory.GetAnimations().empty());
}

TEST_F(UberAnimTest, TrackWithAPositionSplineAndAConstantRotationFillsBothStreams)
{
    constexpr int32_t kKeys = 4;
    const Keys p = SmoothKeys(kKeys, 0.5f, 3, 0.0f);
    std::vector<std::unique_ptr<AnimTrack>> tracks;
    tracks.push_back(Track("hip", Curve(kCurvePosition, {1, 2, 3}, p.knots, p.points),
                           Curve(kCurveRotation, {0, 0, 0, 1})));
    SaveAnm("step", 2.0f, std::move(tracks));

    factory.BeginUberAnimations(InternedName("anims"));
    const UberAnim* writer = factory.GetUberAnim();
    factory.AddUberAnimation(InternedName("step"));
    // With its closing zero "step" takes 5 bytes, so this is 5 + 12 = 17.
    const size_t animationHeader = sizeof("step") + 3 * 4; // name, duration, dt, track count
    // The track adds its name, two flags words and the key count of its one spline: 17 + 4 + 8 + 4
    // = 33. The constant rotation has no count.
    EXPECT_EQ(writer->GetHeaderSize(), animationHeader + sizeof("hip") + 2 * 4 + 4);
    // A constant position, four knots, four points and a constant rotation: 12 + 16 + 48 + 16 = 92
    // bytes.
    EXPECT_EQ(writer->GetDataSize(), size_t(12 + 4 * kKeys + 12 * kKeys + 16));
    EXPECT_EQ(writer->GetAnimationCount(), 1);
    EXPECT_TRUE(factory.GetAnimations().empty()) << "animations added to the writer stay out of the table";
    EXPECT_EQ(memory.GetKindStats(MyMemKind::Animation).liveBlocks, 0) << "and are released";

    // Both sizes are copied before saving, because saving releases the writer and leaves the
    // pointer dangling.
    const size_t header = writer->GetHeaderSize();
    const size_t data = writer->GetDataSize();
    factory.SaveUberAnimations();
    const Bytes file = folder.Read("anims.ubr");
    ASSERT_GE(file.size(), 20u);
    EXPECT_EQ(std::memcmp(file.data(), "ANIM", 4), 0);
    EXPECT_EQ(GetU32LE(&file[4]), 1u);
    const uint32_t headerLength = GetU32LE(&file[8]);
    EXPECT_EQ(headerLength % 4, 0u) << "padded so that the floats lie aligned";
    // The two limits allow at most three bytes of padding; here 33 becomes 36, and the whole file
    // is 20 + 36 + 92 = 148 bytes.
    EXPECT_GE(headerLength, header);
    EXPECT_LT(headerLength, header + 4);
    EXPECT_EQ(GetU32LE(&file[12]), data);
    EXPECT_EQ(GetU32LE(&file[16]), 1u);
    EXPECT_EQ(file.size(), 20 + headerLength + data);
}

TEST_F(UberAnimTest, AnimationsReadBackEvaluateAsTheirSources)
{
    SaveVariedAnimations();
    BuildUberFile("anims", {"walk", "wave", "idle"});

    for (const bool mapped : {false, true}) {
        // A table of its own for each pass keeps the names apart: the fixture's factory goes on
        // returning the ".anm" animations under the same names.
        AnimationFactory uberFactory;
        uberFactory.LoadUberAnimations(InternedName("anims"), mapped);
        ASSERT_EQ(uberFactory.GetAnimations().size(), 3u);
        for (const char* name : {"walk", "wave", "idle"}) {
            Animation* uber = uberFactory.GetAnimations().at(InternedName(name));
            Animation* source = factory.GetAnimation(InternedName(name));
            ASSERT_NE(uber, nullptr);
            ASSERT_NE(source, nullptr);
            source->EnsureLoaded();
            EXPECT_TRUE(uber->IsLoaded());
            EXPECT_EQ(uber->GetName(), InternedName(name));
            EXPECT_EQ(uber->GetDuration(), source->GetDuration());
            EXPECT_EQ(uber->GetEndTime(), source->GetEndTime());
            EXPECT_EQ(uber->GetDt(), source->GetDt());
            // An arbitrary start value, which shows that the call leaves the count untouched when
            // it returns null.
            int32_t lines = 9;
            EXPECT_EQ(uber->GetTrackInfo(InternedName("hip"), &lines), nullptr)
                << "uber animations have no array";
            EXPECT_EQ(lines, 9);
            ASSERT_EQ(uber->GetTrackCount(), source->GetTrackCount());
            for (int32_t track = 0; track < source->GetTrackCount(); ++track) {
                EXPECT_EQ(uber->GetTrackName(track), source->GetTrackName(track));
                // Rising times, one past the end (looping only: a spline that does not loop has no value
                // there), then back to the start.
                for (const bool loop : {false, true})
                    for (const float t : {0.001f, 0.2f, 0.45f, 0.9f, 1.2f, 1.499f, 1.6f, 0.1f}) {
                        // The limit is each animation's own end: for wave, which is shorter than
                        // walk, 1.499 is already skipped when not looping.
                        if (!loop && t > source->GetEndTime())
                            continue;
                        BoneKey expected;
                        BoneKey actual;
                        source->SampleTrack(track, t, loop, expected);
                        uber->SampleTrack(track, t, loop, actual);
                        const std::string where = std::string(name) + " track " + std::to_string(track) +
                                                  " t " + std::to_string(t) + (loop ? " loop" : "") +
                                                  (mapped ? " mapped" : "");
                        // Compared exactly, with no tolerance: the file must hold the same floats,
                        // and both paths must evaluate them alike.
                        EXPECT_EQ(actual.position.x, expected.position.x) << where;
                        EXPECT_EQ(actual.position.y, expected.position.y) << where;
                        EXPECT_EQ(actual.position.z, expected.position.z) << where;
                        // All four rotation floats are compared bit for bit, which even tells 0
                        // from -0. Scale is not compared, since the file has none.
                        EXPECT_EQ(std::memcmp(&actual.rotation, &expected.rotation, 16), 0) << where;
                    }
            }
        }
    }
    EXPECT_TRUE(folder.errors.empty());
}

TEST_F(UberAnimTest, MissingCurvesAreWrittenNeutral)
{
    std::vector<std::unique_ptr<AnimTrack>> tracks;
    tracks.push_back(Track("hip", nullptr, nullptr, Curve(kCurveScale, {3, 0, 0, 0, 3, 0, 0, 0, 3})));
    SaveAnm("still", 1.0f, std::move(tracks));
    BuildUberFile("anims", {"still"});
    factory.LoadUberAnimations(InternedName("anims"), false);
    Animation* uber = Registered("still");
    ASSERT_NE(uber, nullptr);
    BoneKey key;
    // The key starts with values that are not neutral, so the checks below fail if sampling merely
    // leaves position and rotation as they were.
    key.position = {5, 5, 5};
    key.rotation = {1, 0, 0, 0};
    uber->SampleTrack(0, 0.5f, false, key);
    EXPECT_EQ(key.position.x, 0.0f);
    EXPECT_EQ(key.rotation.x, 0.0f);
    EXPECT_EQ(key.rotation.w, 1.0f);
    EXPECT_EQ(key.stretch.m[0], 1.0f) << "the file has no scale";
}

TEST_F(UberAnimTest, DataStreamOffFloatBoundaryIsStillRead)
{
    SaveVariedAnimations();
    BuildUberFile("anims", {"wave"});
    Bytes file = folder.Read("anims.ubr");
    // "wave", its three numbers, "arm", two flags words and the rotation's count make 33 header bytes: three
    // bytes of padding to take out.
    const uint32_t padded = GetU32LE(&file[8]);
    ASSERT_EQ(padded, 36u);
    // The padding and the stored header length must change together, as the data stream is found
    // from that length. It now starts at 20 + 33 = 53, which is not a multiple of four.
    file.erase(file.begin() + 20 + 33, file.begin() + 20 + 36);
    PutU32LE(&file[8], 33);
    folder.Write("odd.ubr", file);

    for (const bool mapped : {false, true}) {
        AnimationFactory uberFactory;
        uberFactory.LoadUberAnimations(InternedName("odd"), mapped);
        Animation* uber = uberFactory.GetAnimations().at(InternedName("wave"));
        Animation* source = factory.GetAnimation(InternedName("wave"));
        source->EnsureLoaded();
        // All three times lie before wave's end at 1.375, so sampling without looping has a value
        // at each.
        for (const float t : {0.1f, 0.7f, 1.3f}) {
            BoneKey expected;
            BoneKey actual;
            source->SampleTrack(0, t, false, expected);
            uber->SampleTrack(0, t, false, actual);
            EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(actual)), 0) << t;
        }
    }
}

TEST_F(UberAnimTest, DamagedFileStopsAtTheDamagedAnimation)
{
    for (const char* name : {"a", "b", "c"}) {
        std::vector<std::unique_ptr<AnimTrack>> tracks;
        tracks.push_back(Track("t", Curve(kCurvePosition, {1, 1, 1}), Curve(kCurveRotation, {0, 0, 0, 1})));
        SaveAnm(name, 1.0f, std::move(tracks));
    }
    BuildUberFile("anims", {"a", "b", "c"});
    const Bytes good = folder.Read("anims.ubr");
    // Each animation: "x\0", three numbers, "t\0", two flags words: 24 header bytes; 28 data bytes.
    constexpr size_t kSecond = 20 + 24;
    // Each case patches a copy of the good file at a byte offset. The second animation's track
    // count, for example, lies past its name, duration and dt: 20 + 24 + 2 + 8 = 54.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        // The exact set of names expected after the load. Animations follow one another with no
        // stored lengths, so the start of the next is known only once the one before has been
        // read; damage in "b" therefore costs "c" as well.
        std::set<std::string> registered;
        // Text the log must contain, or null when the load must log nothing at all.
        const char* logged;
    } cases[] = {
        {"foreign", [](Bytes& f) { f[0] = 'M'; }, {}, nullptr},
        {"version", [](Bytes& f) { PutU32LE(&f[4], 2); }, {}, nullptr},
        {"data past the end", [](Bytes& f) { PutU32LE(&f[12], GetU32LE(&f[12]) + 1); }, {}, "do not fit"},
        {"cut short", [](Bytes& f) { f.resize(f.size() - 10); }, {}, "do not fit"},
        {"negative length", [](Bytes& f) { PutU32LE(&f[8], 0xFFFFFFF0u); }, {}, "do not fit"},
        {"track count",
         [](Bytes& f) { PutU32LE(&f[kSecond + 2 + 8], 0x7FFFFFFF); },
         {"a"},
         "at animation 2 of 3"},
        {"negative track count",
         [](Bytes& f) { PutU32LE(&f[kSecond + 2 + 8], 0xFFFFFFFFu); },
         {"a"},
         "at animation 2 of 3"},
        // The rotation flags (8) become a spline count whose keys the data stream does not hold.
        {"spline flag", [](Bytes& f) { f[kSecond + 2 + 12 + 2] |= 16; }, {"a"}, "at animation 2 of 3"},
        {"name without end",
         [](Bytes& f) { PutU32LE(&f[8], GetU32LE(&f[8]) - 4); },
         {"a", "b"},
         "at animation 3 of 3"},
        {"one more", [](Bytes& f) { PutU32LE(&f[16], 4); }, {"a", "b", "c"}, "at animation 4 of 4"},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        c.damage(file);
        folder.Write("damaged.ubr", file);
        // Without this, a message from an earlier case could satisfy this one, or break a case
        // that expects silence.
        log.Clear();
        AnimationFactory uberFactory;
        uberFactory.LoadUberAnimations(InternedName("damaged"), false);
        std::set<std::string> names;
        for (const auto& [name, animation] : uberFactory.GetAnimations())
            names.insert(name.Text());
        EXPECT_EQ(names, c.registered) << c.what;
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.what << ": nothing is said of a file that is not ours";
    }
    // Damaged files are only logged; unlike an exhausted spline pool, they never take the fatal
    // path.
    EXPECT_TRUE(folder.errors.empty());
}

class UberAnimPoolTest : public UberAnimTest {
protected:
    // Three splines are enough for wave, which needs one, but not for wave and walk together,
    // which need five.
    UberAnimPoolTest() : UberAnimTest(3) {}
};

TEST_F(UberAnimPoolTest, SplinePoolRunningOutIsFatalAndStopsTheLoad)
{
    SaveVariedAnimations();
    // The order matters: wave loads whole and takes one spline, then walk gets the remaining two
    // and fails on its third.
    BuildUberFile("anims", {"wave", "walk"}); // one spline, then four
    factory.LoadUberAnimations(InternedName("anims"), false);
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_NE(folder.errors[0].find("Engine3d used up memory pool (UberAnimSpline)"), std::string::npos);
    EXPECT_EQ(RegisteredNames(), std::set<std::string>{"wave"});
    // Walk's two splines are back in the pool, and the one still in use belongs to wave, which
    // stays registered.
    EXPECT_EQ(memory.GetPools().Get<UberAnimSpline>().GetInUse(), 1)
        << "the damaged animation's splines went back";
}

TEST_F(UberAnimTest, WritersAreReleasedAndReadersLiveOn)
{
    SaveVariedAnimations();
    // Counts writers and readers alike, as both are blocks of the same kind.
    const auto live = [this] { return memory.GetKindStats(MyMemKind::UberAnim).liveBlocks; };
    EXPECT_FALSE(factory.AddUberAnimation(InternedName("walk"))) << "no writer";
    EXPECT_FALSE(factory.SaveUberAnimations());

    factory.BeginUberAnimations(InternedName("anims"));
    factory.AddUberAnimation(InternedName("walk"));
    factory.BeginUberAnimations(InternedName("anims")); // the first writer goes, unsaved
    EXPECT_EQ(live(), 1);
    factory.AddUberAnimation(InternedName("wave"));
    factory.SaveUberAnimations();
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(factory.GetUberAnim(), nullptr);

    // Fetched before the load, while the name still leads to the ".anm" animation. The pointer is
    // used again below, so the test also relies on the replaced animation staying alive.
    Animation* fromAnm = factory.GetAnimation(InternedName("wave"));
    factory.LoadUberAnimations(InternedName("anims"), true);
    Animation* first = Registered("wave");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, fromAnm) << "the file's animation takes the name";
    EXPECT_FALSE(first->HasTrackArray());
    // The factory now holds a reader, and adding or saving fails just as it does with no uber
    // animation at all.
    EXPECT_FALSE(factory.AddUberAnimation(InternedName("walk"))) << "a reader is not written to";
    EXPECT_FALSE(factory.SaveUberAnimations());

    factory.LoadUberAnimations(InternedName("anims"), false);
    EXPECT_EQ(live(), 2) << "the earlier reader stays: its animations point into it";
    EXPECT_NE(Registered("wave"), first);
    BoneKey key;
    // Sampled after the second load has replaced it in the table: it still reads from the first,
    // mapped reader, which would fail if that reader had been released.
    first->SampleTrack(0, 0.5f, false, key);
    fromAnm->EnsureLoaded();
    BoneKey expected;
    fromAnm->SampleTrack(0, 0.5f, false, expected);
    EXPECT_EQ(std::memcmp(&key.rotation, &expected.rotation, 16), 0);

    factory.BeginUberAnimations(InternedName("more"));
    // Two readers and the new writer. Beginning again releases an unsaved writer, as above, but
    // not a reader.
    EXPECT_EQ(live(), 3);
    EXPECT_EQ(folder.existsAsked.count("wave.anm"), 1u) << "file animations are found without asking";
}

TEST_F(UberAnimTest, AddingAMissingAnimationTakesTheFatalPathAndAddsNothing)
{
    factory.BeginUberAnimations(InternedName("anims"));
    // True means only that there was a writer to add to; the failure itself is seen in
    // folder.errors.
    EXPECT_TRUE(factory.AddUberAnimation(InternedName("nothing")));
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_NE(folder.errors[0].find("Bad Animation File: nothing.anm missing chunk data"), std::string::npos);
    EXPECT_EQ(factory.GetUberAnim()->GetAnimationCount(), 0);
    // No part of the missing animation, not even its name, may stay in the header stream, or the
    // next one added would follow a broken entry.
    EXPECT_EQ(factory.GetUberAnim()->GetHeaderSize(), 0u);
}

} // namespace
