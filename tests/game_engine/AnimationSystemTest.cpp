// Tests of the animation system on recording fakes of the sequence, the animations and the package entries:
// the trigger rate limit, one-shot queue, blends and masked one-shots, loops and their resumption, overlays,
// grid weights, poses, reserved indices, the game's callbacks and sounds, and reactions from inside them.
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/AnimationAudioCallback.h"
#include "game_engine/anim/AnimationListener.h"
#include "game_engine/anim/AnimationLoop.h"
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/Rand.h"

#include "AnimationFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace animfakes;
using Entry = AnimationPackageEntry;

// Stands in for a package entry and notes where a sound would play. Unlike the real PlayAudio it
// draws no random number, and the test of intermittent loops counts on that when it predicts the
// draws.
class RecordingEntry : public AnimationPackageEntry {
public:
    void PlayAudio(const Vector3d& position, const Vector3d& velocity) override
    {
        plays.push_back(position);
        (void)velocity;
    }
    std::vector<Vector3d> plays;
};

// Notes what the system reports for reserved indices. With onEnded set it also calls back into the
// system while the system is still handling the end.
class RecordingListener : public AnimationListener {
public:
    void AnimationEnded(int index) override
    {
        ended.push_back(index);
        // An empty std::function throws when called, and most tests leave it unset. The index is
        // noted first, so it is on record whatever the reaction does.
        if (onEnded)
            onEnded(index);
    }
    void AnimationTimeReached(int index, float time) override { reached.emplace_back(index, time); }

    std::vector<int> ended;
    std::vector<std::pair<int, float>> reached;
    std::function<void(int)> onEnded;
};

class RecordingAudio : public AnimationAudioCallback {
public:
    void PlayAnimationAudio(int32_t kind, int32_t volume, float range) override
    {
        calls.emplace_back(kind, volume, range);
    }
    std::vector<std::tuple<int32_t, int32_t, float>> calls;
};

// Real system, fake surroundings: each test triggers keys of one hand-made package and moves the
// clock and the mesh sequence by hand. Nothing advances by itself, so the frame in which something
// ends is known exactly.
class AnimationSystemTest : public ::testing::Test {
protected:
    // A power of two, so adding up frames is exact in binary and times can be compared with
    // EXPECT_EQ.
    static constexpr float kFrame = 1.0f / 16;

    AnimationSystemTest()
    {
        for (auto [name, seconds] : {std::pair{"walk", 1.0f},
                                     {"stroll", 4.0f},
                                     {"wave", 0.5f},
                                     {"salute", 0.5f},
                                     {"bow", 0.5f},
                                     {"nod", 1.0f},
                                     {"die", 1.0f},
                                     {"hum", 1.0f}})
            AddAnimation(name, seconds);
        // The grid modes play nine animations, the entry's animation name with _ref00 to _ref08.
        // There is no plain "aim" or "flinch" at all.
        for (int i = 0; i < 9; ++i) {
            AddAnimation(("aim_ref0" + std::to_string(i)).c_str(), 1.0f);
            AddAnimation(("flinch_ref0" + std::to_string(i)).c_str(), 0.5f);
        }
        package = packages.GetPackage(InternedName("soldier"), true);
        // The start sound and the callback are separate: kHasSound lets the entry play, and
        // callbackType is the kind handed to the registered callback.
        RecordingEntry& walkEntry = Add("walk", "walk", Entry::kLoop | Entry::kHasSound);
        walkEntry.callbackType = 1;
        Add("stroll", "stroll", Entry::kLoop);
        // Half of the wave's 0.5 s puts the notify time at 0.25 s.
        Add("wave", "wave", Entry::kPlayOnce).notifyFraction = 0.5f;
        Add("salute", "salute", Entry::kPlayOnce);
        Add("bow", "bow", Entry::kPlayOnce);
        Add("nod", "nod", Entry::kPlayOnceBlend);
        Add("die", "die", Entry::kPlayOnceHold);
        // "pose" and "lie" freeze the first and the last frame of the same animation that "wave"
        // plays.
        Add("pose", "wave", Entry::kFreezeFrameOne);
        Add("lie", "wave", Entry::kFreezeFrameLast);
        Add("aim", "aim", Entry::kLooping);
        Add("flinch", "flinch", Entry::kLooping | Entry::kBlendedRefPose);
        Add("hum", "hum", Entry::kLoopAudioIntermittent | Entry::kHasSound);
        // Both have an entry but no animation behind it, which is a different failure from a key
        // without entry.
        Add("ghost", "nothing", Entry::kPlayOnce);
        Add("ghostloop", "nothing", Entry::kLoop);
        // The system is made last, when the package of that name is already filled; otherwise it
        // would make an empty one.
        system = std::make_unique<AnimationSystem>(&sequence, InternedName("soldier"), &handle);
    }

    void AddAnimation(const char* name, float seconds)
    {
        // The factory is given a reference to the animation. The vector holds pointers, so the
        // animations stay where they are when it grows.
        animations.push_back(std::make_unique<FakeAnimation>(seconds, Names("bone", 3)));
        factory.Add(name, *animations.back());
    }
    RecordingEntry& Add(const char* key, const char* animation, uint32_t flags)
    {
        auto entry = std::make_unique<RecordingEntry>();
        entry->triggerKey = InternedName(key);
        entry->animationName = InternedName(animation);
        entry->flags = flags;
        // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
        // object in place, so callers can still adjust the entry afterwards.
        RecordingEntry& added = *entry;
        package->AddEntry(std::move(entry));
        return added;
    }
    RecordingEntry& EntryOf(const char* key)
    {
        // The cast holds because all entries of this package come from Add, which makes nothing
        // but RecordingEntry.
        return static_cast<RecordingEntry&>(*package->FindEntry(InternedName(key)));
    }
    FakeAnimation& AnimationOf(const char* name)
    {
        return static_cast<FakeAnimation&>(*factory.GetAnimation(InternedName(name)));
    }

    // A trigger a moment after the last, so the rate limit lets it through.
    bool Trigger(const char* key, BoneTemplate* boneTemplate = nullptr)
    {
        // This moves the clock but not the sequence, so several triggers in a row do not use up
        // any playing time of the animations.
        core.SetFrameTime(AnimationSystem::kTriggerWindow + 0.01f);
        return system->Trigger(InternedName(key), 1.0f, boneTemplate);
    }
    // Frames of kFrame seconds on the clock and the sequence, until the time has passed.
    void Run(float seconds)
    {
        // Adding 0.5 before the cast rounds to the nearest count: 0.5 s is 8 frames and 1 s is 16.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5f); frames > 0; --frames) {
            // The clock moves before the sequence, so whatever is triggered from inside
            // ProcessAnims sees the time of the new frame.
            core.SetFrameTime(kFrame);
            sequence.ProcessAnims(kFrame);
        }
    }
    std::string Current() const
    {
        const MeshControl* control = system->GetCurrentControl();
        return control ? control->GetAnimationName().Text() : "none";
    }
    const AnimationPackageEntry* LoopEntry() const
    {
        return system->GetLoop() ? system->GetLoop()->GetEntry() : nullptr;
    }

    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RenderCore core;
    FakeAnimationFactory factory;
    AnimationPackageFactory packages;
    std::vector<std::unique_ptr<FakeAnimation>> animations;
    FakeMeshSequence sequence{Names("bone", 3)};
    AnimationPackage* package = nullptr;
    EngineHandle handle{nullptr, 0};
    RecordingListener listener;
    RecordingAudio audio;
    // Declared last and so destroyed first, while the sequence, the packages and the handle it
    // uses still exist.
    std::unique_ptr<AnimationSystem> system;
};

// These triggers go to the system directly, because the fixture's Trigger would step over the
// window each time.
TEST_F(AnimationSystemTest, RateLimitRefusesTheFourthTriggerWithinTheWindow)
{
    // Right after start-up every record looks recent: four, not three, so all pass.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(system->Trigger(InternedName("wave"), 1.0f, nullptr)) << i;
        core.SetFrameTime(0.01f);
    }
    system->ReleaseAllInfluence(true);

    // Ten seconds age out all the records of the loop above, so the count starts afresh.
    core.SetFrameTime(10.0f);
    const InternedName wave("wave");
    EXPECT_TRUE(system->Trigger(wave, 1.0f, nullptr));
    core.SetFrameTime(0.1f);
    EXPECT_TRUE(system->Trigger(wave, 1.0f, nullptr));
    core.SetFrameTime(0.1f);
    EXPECT_TRUE(system->Trigger(wave, 1.0f, nullptr));
    // Counted from the first wave, the triggers come at 0, 0.1, 0.2 and now 0.25 s: three earlier
    // ones lie within the window. At 0.35 s the first has left it. The refused one must not be
    // recorded, or 0.1, 0.2 and 0.25 would again make three.
    core.SetFrameTime(0.05f);
    EXPECT_FALSE(system->Trigger(wave, 1.0f, nullptr)) << "fourth within 0.3 s";
    core.SetFrameTime(0.1f);
    EXPECT_TRUE(system->Trigger(wave, 1.0f, nullptr)) << "the oldest has aged out";

    // A key without entry counts as well.
    core.SetFrameTime(1.0f);
    const InternedName missing("missing");
    EXPECT_FALSE(system->Trigger(missing, 1.0f, nullptr));
    EXPECT_FALSE(system->Trigger(missing, 1.0f, nullptr));
    // All four calls happen at one moment. The wave is refused although its own key was not used,
    // so the limit belongs to the system and not to a key.
    EXPECT_FALSE(system->Trigger(missing, 1.0f, nullptr));
    EXPECT_FALSE(system->Trigger(wave, 1.0f, nullptr));
}

TEST_F(AnimationSystemTest, OneShotsQueueBehindTheRunningOneInOrder)
{
    EXPECT_TRUE(Trigger("wave"));
    EXPECT_TRUE(Trigger("salute"));
    EXPECT_TRUE(Trigger("bow"));
    // The running wave is not part of the queue; only salute and bow wait.
    EXPECT_EQ(system->GetQueueLength(), 2u);
    // TriggerWhenIdle does not queue: it refuses while something plays, and "nod" does not turn up
    // in the order below.
    EXPECT_FALSE(system->TriggerWhenIdle(InternedName("nod"), 1.0f, nullptr));
    std::vector<std::string> order;
    // The three one-shots need 1.5 s, or 24 frames; the limit of 40 only ends the loop if one of
    // them never finishes.
    for (int i = 0; i < 40 && order.size() < 4; ++i) {
        // Notes a name only when it changes, so each animation appears once however many frames it
        // lasts.
        if (order.empty() || order.back() != Current())
            order.push_back(Current());
        Run(kFrame);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"wave", "salute", "bow", "none"}));
}

TEST_F(AnimationSystemTest, BlendedAndMaskedOneShotsStartAtOnce)
{
    Trigger("walk");
    Trigger("wave");
    EXPECT_EQ(system->GetLoop(), nullptr) << "a one-shot ends the loop";
    MeshControl* wave = system->GetCurrentControl();
    // "nod" has the mode kPlayOnceBlend, so it becomes the current one-shot beside the wave
    // instead of waiting for it.
    EXPECT_TRUE(Trigger("nod"));
    EXPECT_EQ(Current(), "nod");
    EXPECT_EQ(system->GetQueueLength(), 0u);
    // The wave plays out beside it; its end resumes nothing.
    EXPECT_TRUE(wave->IsInUse());
    // The wave is over after 0.5 s and the nod, 1 s long, is half way. Only the end of the current
    // one-shot may bring the loop back.
    Run(0.5f);
    EXPECT_FALSE(wave->IsInUse());
    EXPECT_EQ(system->GetLoop(), nullptr);
    EXPECT_EQ(Current(), "nod");
    Run(0.5f);
    EXPECT_EQ(LoopEntry(), package->FindEntry(InternedName("walk"))) << "the nod's end resumes the loop";

    BoneTemplate arms(InternedName("arms"));
    // One bone of the three, which is why the bow's control has a single channel below.
    arms.SetWeight(InternedName("bone1"), 1.0f);
    Trigger("salute");
    // Without a template "bow" would queue behind the salute, as in the test before. With one it
    // starts at once.
    EXPECT_TRUE(Trigger("bow", &arms));
    EXPECT_EQ(Current(), "bow");
    EXPECT_EQ(system->GetCurrentControl()->GetChannels().size(), 1u);
}

// A repeated trigger answers true but keeps the loop object, its control and its phase, and does
// not play the start sound again.
TEST_F(AnimationSystemTest, TriggeringTheRunningLoopChangesNothing)
{
    Trigger("walk");
    AnimationLoop* loop = system->GetLoop();
    MeshControl* control = loop->GetSlot(0);
    EXPECT_TRUE(Trigger("walk"));
    EXPECT_EQ(system->GetLoop(), loop);
    EXPECT_EQ(loop->GetSlot(0), control);
    EXPECT_EQ(EntryOf("walk").plays.size(), 1u);
}

TEST_F(AnimationSystemTest, LoopResumesAfterPlayOnceButNotAfterHold)
{
    Trigger("stroll");
    Trigger("wave");
    Run(0.5f);
    ASSERT_EQ(LoopEntry(), package->FindEntry(InternedName("stroll")));
    EXPECT_EQ(system->GetLoop()->GetSlot(0)->GetSpeed(), 1.0f);

    // A held one-shot fades the loop over at most half its own duration, and the loop stays away after it.
    MeshControl* strolling = system->GetLoop()->GetSlot(0);
    // "die" lasts 1 s, so the fade takes 0.5 s although most of the 4 s stroll is still to come.
    Trigger("die");
    EXPECT_FLOAT_EQ(strolling->GetEndTime() - strolling->GetElapsedTime(), 0.5f);
    // The control plays on while it fades, but without an owner, so its end is no longer the
    // system's concern.
    EXPECT_EQ(strolling->GetOwner(), nullptr);
    // Longer than the 1 s of "die", so that a loop that did come back would be seen.
    Run(1.25f);
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(system->GetLoop(), nullptr);
    EXPECT_EQ(system->GetLoopEntry(), package->FindEntry(InternedName("stroll")))
        << "the loop entry survives";
}

TEST_F(AnimationSystemTest, ReleaseAllInfluenceActsOnlyOnWhatWasPlayedAndNeverOnTheOverlay)
{
    // kBlendedRefPose sends "flinch" to the overlay, which runs beside the loop and the one-shot
    // and has its own pointer.
    Trigger("flinch");
    AnimationLoop* overlay = system->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    Trigger("walk");
    Trigger("wave");
    system->ReleaseAllInfluence(false);
    EXPECT_EQ(Current(), "none");
    // With false the loop stops playing but its entry is remembered; only true forgets it.
    EXPECT_EQ(system->GetLoopEntry(), package->FindEntry(InternedName("walk")));
    EXPECT_EQ(system->GetOverlay(), overlay);

    // Nothing was triggered since: even the forget flag changes nothing.
    system->ReleaseAllInfluence(true);
    EXPECT_NE(system->GetLoopEntry(), nullptr);

    // A new trigger makes the release effective again, and this time the entry goes too.
    Trigger("walk");
    system->ReleaseAllInfluence(true);
    EXPECT_EQ(system->GetLoop(), nullptr);
    EXPECT_EQ(system->GetLoopEntry(), nullptr);
    EXPECT_EQ(system->GetOverlay(), overlay);
}

TEST_F(AnimationSystemTest, GridWeightsFollowTheBlendPosition)
{
    Trigger("aim");
    AnimationLoop* loop = system->GetLoop();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->IsGrid());
    EXPECT_EQ(loop->GetSlot(4)->GetWeight(), 1.0f) << "the initial position (-4096, 4096)";
    // Moves the controls away from time 0, so a slot that fell behind the others would fail the
    // comparison of elapsed times.
    Run(0.25f);

    struct Case {
        int32_t x, y, level;
        std::array<float, 9> weights;
    };
    // 2048 is half way to the edge on both axes, so each corner of that cell gets 0.5 * 0.5 =
    // 0.25: slots 1, 7 and 8. The fourth corner is the centre, slot 0, which holds weight 1
    // whatever the position. At level of detail 3 the side slots get nothing, even at the corner
    // that gave slot 4 full weight above.
    for (const Case& c : {Case{4096, 0, 0, {1, 0, 0, 0, 0, 0, 0, 1, 0}},
                          {2048, -2048, 0, {1, 0.25f, 0, 0, 0, 0, 0, 0.25f, 0.25f}},
                          {0, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
                          {-4096, 4096, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
        sequence.levelOfDetail = c.level;
        EXPECT_TRUE(system->ComputeRefPose(c.x, c.y));
        for (int slot = 0; slot < 9; ++slot) {
            const MeshControl* control = loop->GetSlot(slot);
            EXPECT_EQ(control->GetWeight(), c.weights[slot]) << c.x << "," << c.y << " slot " << slot;
            // Slots below a weight of 0.005 are taken off the active list, which spares the
            // sequence their blending.
            EXPECT_EQ(sequence.IsActive(control), c.weights[slot] >= 0.005f)
                << c.x << "," << c.y << " " << slot;
            // Inactive slots keep time with the centre, so that a slot gaining weight again joins
            // in phase.
            EXPECT_EQ(control->GetElapsedTime(), loop->GetSlot(0)->GetElapsedTime());
        }
    }
}

// An overlay whose side slot is shorter than its centre: the side control ends first and leaves its slot, so
// the overlay's end does not stop the animation that took the control from the pool meanwhile.
TEST_F(AnimationSystemTest, LoopSlotsForgetControlsThatEndOnTheirOwn)
{
    // Set before the trigger, so that the control of slot 3 starts out with the shorter duration.
    AnimationOf("flinch_ref03").duration = 0.25f;
    // Nothing plays yet; the position is kept for the next grid, which then starts with its full
    // side weight on slot 3.
    system->ComputeRefPose(-4096, 0);
    Trigger("flinch");
    AnimationLoop* overlay = system->GetOverlay();
    ASSERT_NE(overlay->GetSlot(3), nullptr);
    EXPECT_EQ(overlay->GetSlot(3)->GetWeight(), 1.0f);
    Run(0.25f);
    EXPECT_EQ(overlay->GetSlot(3), nullptr);
    Trigger("nod");
    MeshControl* nod = system->GetCurrentControl();
    // Together with the first quarter this makes 0.5 s, the length of the centre animation, so the
    // overlay ends now. Had slot 3 still pointed to its old control, the nod would be fading out.
    Run(0.25f);
    EXPECT_EQ(system->GetOverlay(), nullptr) << "the overlay ended with its centre";
    EXPECT_TRUE(nod->IsInUse());
    EXPECT_FALSE(nod->GetFlags() & MeshControl::kFadingOut);
    EXPECT_EQ(nod->GetOwner(), system.get());
}

TEST_F(AnimationSystemTest, TriggerListIsCappedAndSharedAndEmptyGivesNull)
{
    AnimationPackage* big = packages.GetPackage(InternedName("big"), true);
    for (int i = 0; i < 1100; ++i) {
        auto entry = std::make_unique<Entry>();
        // Each entry needs a key of its own, since the package finds entries by key.
        entry->triggerKey = InternedName(("key" + std::to_string(i)).c_str());
        big->AddEntry(std::move(entry));
    }
    // The system also takes a null handle; only a given one is filled in.
    AnimationSystem bigSystem(&sequence, InternedName("big"), nullptr);
    int32_t count = 0;
    const InternedName* keys = bigSystem.GetTriggerList(count);
    EXPECT_EQ(count, 1024);
    ASSERT_NE(keys, nullptr);
    // The capped list follows the table's order from its beginning, so what is cut off is the
    // tail.
    EXPECT_EQ(keys[0], big->entries.begin()->first);

    AnimationSystem fresh(&sequence, InternedName("fresh"), nullptr);
    ASSERT_NE(fresh.GetPackage(), nullptr) << "made when missing";
    EXPECT_EQ(fresh.GetPackageName(), InternedName("fresh"));
    EXPECT_EQ(fresh.GetTriggerList(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(AnimationSystemTest, ReservedIndicesReportEndsAndMarkedTimes)
{
    EXPECT_FALSE(system->AnimId(0, InternedName("wave"))) << "no table yet";
    // Reserves indices 0 to 2 and names the listener that hears about them.
    EXPECT_TRUE(system->ReserveAnimIndex(3, &listener));
    EXPECT_TRUE(system->AnimId(0, InternedName("wave")));
    // The answer is false, but the name is stored all the same, as the key read back below shows.
    // An index that was never assigned reads "null", and one outside the table gives a null
    // pointer.
    EXPECT_FALSE(system->AnimId(1, InternedName("missing")));
    EXPECT_FALSE(system->AnimId(3, InternedName("wave")));
    EXPECT_STREQ(system->GetAnimationKey(1), "missing");
    EXPECT_STREQ(system->GetAnimationKey(2), "null");
    EXPECT_EQ(system->GetAnimationKey(3), nullptr);
    EXPECT_EQ(system->GetAnimationDurationAt(0), 0.5f);
    // "ghost" has an entry but no animation, so the duration is 0.
    EXPECT_EQ(system->GetAnimationDuration(InternedName("ghost")), 0.0f);

    // The three triggers below share one moment. At most two come before the last, so the rate
    // limit does not interfere.
    core.SetFrameTime(1.0f);
    EXPECT_FALSE(system->TriggerIndex(1, 1.0f, nullptr));
    EXPECT_FALSE(system->TriggerIndex(7, 1.0f, nullptr));
    // Index 1 cannot play and is reported as ended at once, so a game waiting for its end is not
    // left waiting. Index 7 lies outside the table and reports nothing.
    EXPECT_EQ(listener.ended, std::vector<int>{1});
    EXPECT_TRUE(system->TriggerIndex(0, 1.0f, nullptr));
    // Frame four reaches 0.25 s exactly, which does not count as past the mark; frame five, at 5 *
    // 0.0625 = 0.3125 s, does.
    Run(0.5f);
    EXPECT_EQ(listener.ended, (std::vector<int>{1, 0}));
    // Notify at half the duration: the first frame past 0.25 s.
    EXPECT_EQ(listener.reached, (std::vector<std::pair<int, float>>{{0, 0.3125f}}));
}

TEST_F(AnimationSystemTest, ListenerMayStartOrStopAnimationsWhenOneEnds)
{
    system->ReserveAnimIndex(1, &listener);
    system->AnimId(0, InternedName("wave"));
    // Runs while the wave is still being ended. The new trigger goes into the queue, and the queue
    // is served before the loop would resume.
    listener.onEnded = [&](int) { system->Trigger(InternedName("salute"), 1.0f, nullptr); };
    Trigger("walk");
    Trigger("wave");
    Run(0.5f);
    EXPECT_EQ(Current(), "salute") << "queued behind the ending one-shot, started once it was gone";

    // Stopping everything from inside the end: the release under way is not entered again, nothing resumes.
    listener.onEnded = [&](int) { system->ReleaseAllInfluence(true); };
    system->ReleaseAllInfluence(false);
    Trigger("walk");
    Trigger("wave");
    Run(0.5f);
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(system->GetLoop(), nullptr);
    EXPECT_EQ(system->GetLoopEntry(), nullptr);
    // Gives the faded controls time to run out. Afterwards none may be left in use or active, or
    // the pool would slowly drain.
    Run(0.25f);
    EXPECT_EQ(sequence.inUse, 0);
    EXPECT_EQ(sequence.activeCount, 0);
}

TEST_F(AnimationSystemTest, FreezeAndPoseStopEverythingAndPoseOnce)
{
    struct Case {
        std::function<bool()> pose;
        float time;
    };
    // Each way of posing with the time it must show. The last frame is taken 0.001 s before the
    // end, 0.5 - 0.001 = 0.499, and the first at 0.001 instead of 0.
    for (const Case& c : {Case{[&] { return Trigger("pose"); }, 0.001f},
                          {[&] { return Trigger("lie"); }, 0.499f},
                          {[&] { return system->SetAnimationTime(InternedName("wave"), 0.25f); }, 0.25f},
                          {[&] { return system->SetAnimationEnd(InternedName("wave")); }, 0.499f}}) {
        Trigger("walk");
        EXPECT_TRUE(c.pose());
        EXPECT_EQ(system->GetLoop(), nullptr);
        // Cleared after the pose is set, so only what the next frame blends is counted. Three
        // blends are one for each bone, hence the walk was cut off and not faded.
        sequence.blends.clear();
        Run(kFrame);
        ASSERT_EQ(sequence.blends.size(), 3u) << c.time;
        // The fake animation puts the sampled time into the x of the key's position, which makes
        // the time readable here.
        EXPECT_FLOAT_EQ(sequence.blends[0].key.position.x, c.time);
        EXPECT_EQ(sequence.blends[0].weight, 1.0f);
        Run(kFrame);
        EXPECT_EQ(sequence.inUse, 0) << "posed once, nothing resumed";
    }
    EXPECT_FALSE(system->SetAnimationTime(InternedName("missing"), 0.1f));
}

TEST_F(AnimationSystemTest, StartSoundsAndAudioCallbacksAtStartAndCyclePoints)
{
    system->RegisterAudioCallback(&audio);
    // The start sound is placed at the first bone, so the z of 3 shows up in the recorded
    // position.
    sequence.firstBone = {1, 2, 3};
    Trigger("walk");
    RecordingEntry& walk = EntryOf("walk");
    ASSERT_EQ(walk.plays.size(), 1u);
    EXPECT_EQ(walk.plays[0].z, 3.0f);
    EXPECT_EQ(audio.calls, (std::vector<std::tuple<int32_t, int32_t, float>>{{1, 16, 8.0f}}));
    // One full cycle of the walk, with cycle points at 0.5 s and 1 s: two sounds on top of the one
    // at the start.
    Run(1.0f);
    EXPECT_EQ(walk.plays.size(), 3u) << "at the half and at the wrap";
    EXPECT_EQ(audio.calls.size(), 3u);

    // An intermittent loop is silent at its start and sounds at a cycle point one draw in ten.
    platform::SRand(77);
    int expected = 0;
    // 20 s of a 1 s loop have two cycle points a second, so 40 draws. The same draws are made here
    // first to count the hits.
    for (int i = 0; i < 40; ++i)
        expected += platform::Rand() % 10 == 0;
    // Starts the same sequence of numbers again. The trigger itself must not draw, or every later
    // draw would shift by one.
    platform::SRand(77);
    Trigger("hum");
    RecordingEntry& hum = EntryOf("hum");
    EXPECT_TRUE(hum.plays.empty());
    Run(20.0f);
    EXPECT_EQ(static_cast<int>(hum.plays.size()), expected);
}

TEST_F(AnimationSystemTest, RestartStopsTheOneShotAndStartsAtTheTime)
{
    Trigger("wave");
    Run(0.25f);
    MeshControl* first = system->GetCurrentControl();
    core.SetFrameTime(1.0f);
    // Unlike Trigger, Restart does not queue behind the running one-shot but takes its place.
    EXPECT_TRUE(system->Restart(InternedName("wave"), 1.0f, nullptr, 0.125f));
    MeshControl* second = system->GetCurrentControl();
    ASSERT_NE(second, first);
    // The old control fades out on its own while the new one plays, so for a moment two controls
    // show the same animation.
    EXPECT_EQ(first->GetOwner(), nullptr);
    EXPECT_TRUE(first->GetFlags() & MeshControl::kFadingOut);
    // Elapsed time and cycle time both begin at the given start, not at 0.
    EXPECT_EQ(second->GetElapsedTime(), 0.125f);
    EXPECT_EQ(second->GetCycleTime(), 0.125f);

    core.SetFrameTime(1.0f);
    // The key has no entry, yet the answer is true and the running one-shot is stopped; nothing
    // takes its place.
    EXPECT_TRUE(system->Restart(InternedName("missing"), 1.0f, nullptr, 0.0f));
    EXPECT_EQ(system->GetCurrentControl(), nullptr);
}

TEST_F(AnimationSystemTest, MissingAnimationsPlayNothing)
{
    EXPECT_TRUE(Trigger("ghost")) << "a one-shot that cannot bind plays nothing";
    EXPECT_EQ(Current(), "none");
    Trigger("walk");
    // A loop that cannot bind answers false, unlike the one-shot above. The walk has already been
    // ended by then and its entry forgotten, so nothing comes back later.
    EXPECT_FALSE(Trigger("ghostloop"));
    EXPECT_EQ(system->GetLoop(), nullptr);
    EXPECT_EQ(system->GetLoopEntry(), nullptr);
}

TEST_F(AnimationSystemTest, HandleCountAndDestruction)
{
    EXPECT_EQ(handle.object, system.get());
    EXPECT_EQ(handle.type, EHT_ANIMATION_SYSTEM);
    EXPECT_TRUE(system->HasTrigger(InternedName("wave")));
    EXPECT_FALSE(system->HasTrigger(InternedName("missing")));
    // The count covers all systems alive, so the test compares it with its value here and not with
    // a fixed number.
    const int32_t live = AnimationSystem::GetLiveCount();
    Trigger("walk");
    // The control belongs to the sequence, so the pointer stays usable after the system is gone.
    MeshControl* walking = system->GetLoop()->GetSlot(0);
    system.reset();
    EXPECT_EQ(AnimationSystem::GetLiveCount(), live - 1);
    EXPECT_EQ(handle.object, nullptr);
    // The system lets go of the control before it dies; the end of the fade would otherwise be
    // reported to a destroyed owner.
    EXPECT_EQ(walking->GetOwner(), nullptr);
    EXPECT_TRUE(walking->GetFlags() & MeshControl::kFadingOut);
    // Long enough for the fade to finish, after which the control is back in the pool.
    Run(0.5f);
    EXPECT_EQ(sequence.inUse, 0);
}

} // namespace
