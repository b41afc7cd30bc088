// Tests of mesh controls on a recording sequence: fades and timing, cycle and notify callbacks, weights that
// leave and rejoin the influences, blend order, frozen and held poses, binding, and releases from inside the
// owner's callbacks.
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/BoneTemplateFactory.h"
#include "game_engine/render/RenderCore.h"

#include "AnimationFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace animfakes;

// An owner that records the control's callbacks instead of playing anything.
class RecordingOwner : public AnimationSystem {
public:
    // The base is a real AnimationSystem on the same sequence, so controls can be owned by it as
    // usual; the overrides below replace its reactions and do not call it.
    explicit RecordingOwner(MeshSequence* sequence)
        : AnimationSystem(sequence, InternedName("owner"), nullptr)
    {
    }

    void OnControlReleased(MeshControl* control) override
    {
        // Recorded before the hook runs, so a second release from inside the hook would show up as
        // a second entry.
        released.push_back(control);
        if (onRelease)
            onRelease(control);
    }
    void OnCycle(MeshControl* control, bool wrapped) override
    {
        cycles.emplace_back(control->GetCycleTime(), wrapped);
    }
    void OnTimeReached(MeshControl* control, float time) override
    {
        times.push_back(time);
        if (onTime)
            onTime(control);
    }

    std::vector<MeshControl*> released;
    std::vector<std::pair<float, bool>> cycles;
    std::vector<float> times;
    // Both hooks are optional. Calling an empty std::function throws, hence the checks before the
    // calls.
    std::function<void(MeshControl*)> onRelease;
    std::function<void(MeshControl*)> onTime;
};

// Plays fake clips on a sequence with the bones bone0 to bone3. A test allocates a control,
// activates it and steps time with ProcessAnims; what was sampled is then read from the clip, what
// was blended from the sequence, and the callbacks from the owner. The clips last 1 s, so
// animation time and fraction of the clip are the same number.
class MeshControlTest : public ::testing::Test {
protected:
    MeshControlTest()
    {
        factory.Add("walk", walk);
        factory.Add("empty", empty);
        factory.Add("tail", tail);
    }

    // A control of the animation owned by the recorder, activated.
    MeshControl* Start(const char* name = "walk", float repeat = MeshControl::kEndless)
    {
        // Null when the clip can't be bound; it is then returned without being activated.
        MeshControl* control = sequence.AllocControl(InternedName(name), &owner, nullptr);
        if (control) {
            control->SetRepeat(repeat);
            EXPECT_TRUE(control->Activate());
        }
        return control;
    }

    FakeAnimationFactory factory;
    FakeAnimation walk{1.0f, Names("bone", 3)};
    FakeAnimation empty{1.0f, {}};
    // Its one track is for a bone that the sequence does not have.
    FakeAnimation tail{1.0f, {InternedName("tail")}};
    FakeMeshSequence sequence{Names("bone", 4)};
    // Declared after the sequence whose address it takes, so it is also destroyed before it.
    RecordingOwner owner{&sequence};
};

// Default fades: full weight 0.1 s into the animation, fading out from 0.8 x duration one layer up, released
// at the end. Twice the speed at half the step behaves step for step the same.
TEST_F(MeshControlTest, OneShotFadesInAndOutAndEndsOnAnimationTime)
{
    // Both runs move the clip by 1/32 s a step. The step sizes are powers of two, so the sums are
    // exact and the end falls on step 32.
    for (auto [speed, dt] : {std::pair{1.0f, 1.0f / 32}, {2.0f, 1.0f / 64}}) {
        MeshControl* control = sequence.AllocControl(InternedName("walk"), &owner, nullptr);
        control->SetRepeat(1.0f);
        control->SetSpeed(speed);
        ASSERT_TRUE(control->Activate());
        EXPECT_FLOAT_EQ(control->GetFadeOutTime(), 0.2f);
        for (int step = 1; step <= 32; ++step) {
            sequence.ProcessAnims(dt);
            if (step < 32) {
                // Step 25 is at 0.78125 s, before the fade-out at 0.8 s; step 26, at 0.8125 s, is
                // the first one past it.
                EXPECT_EQ(control->GetLayer(), step < 26 ? 1.0f : 2.0f)
                    << "speed " << speed << " step " << step;
                // Fading in over 0.1 s gives 0.3125, 0.625, 0.9375 and then 1 from step 4. The
                // fade-out counts from the step that notices it, not from 0.8 s: step 26 still has
                // weight 1, and each later step loses 5/32, down to 0.21875 at step 31.
                const float fadeIn = step * 10.0f / 32;
                if (step < 26)
                    EXPECT_FLOAT_EQ(control->GetWeight(), fadeIn < 1.0f ? fadeIn : 1.0f) << step;
                else
                    EXPECT_FLOAT_EQ(control->GetWeight(), 1.0f - (step - 26) * 5.0f / 32) << step;
            }
        }
        // The sequence keeps the control's storage, so the pointer can still be asked after the
        // release.
        EXPECT_FALSE(control->IsInUse()) << "released at the end, speed " << speed;
        EXPECT_EQ(sequence.inUse, 0);
        EXPECT_EQ(sequence.activeCount, 0);
        ASSERT_FALSE(owner.released.empty());
        EXPECT_EQ(owner.released.back(), control);
    }
}

TEST_F(MeshControlTest, LoopSignalsHalvesAndWrapsOncePerLongStep)
{
    MeshControl* control = Start();
    for (int i = 0; i < 8; ++i)
        sequence.ProcessAnims(0.25f);
    using Cycle = std::pair<float, bool>;
    EXPECT_EQ(owner.cycles, (std::vector<Cycle>{{0.5f, false}, {0.0f, true}, {0.5f, false}, {0.0f, true}}));

    owner.cycles.clear();
    // From 2 s to 4.625 s. The step passes several wraps and halves but gives one callback, with
    // the wrap taking precedence. The half of the new cycle is still owed, and is signalled by the
    // next step at 0.75.
    sequence.ProcessAnims(2.625f);
    sequence.ProcessAnims(0.125f);
    ASSERT_EQ(owner.cycles.size(), 2u);
    EXPECT_EQ(owner.cycles[0], (Cycle{0.625f, true})) << "one wrap for a step of more than two cycles";
    EXPECT_EQ(owner.cycles[1], (Cycle{0.75f, false}));
    // A loop samples at its cycle time and lets the track wrap.
    EXPECT_EQ(walk.samples.back().time, 0.75f);
    EXPECT_TRUE(walk.samples.back().loop);
    EXPECT_TRUE(control->IsInUse());
}

TEST_F(MeshControlTest, NotifyFiresOnceAfterTheTimeIsPassed)
{
    MeshControl* control = Start();
    control->SetNotifyFraction(0.5f);
    for (int i = 0; i < 6; ++i)
        sequence.ProcessAnims(0.25f);
    // The notify time is 0.5 s. The step that lands exactly on it does not fire; the next one
    // does, and reports the time reached, 0.75, rather than the time asked for.
    EXPECT_EQ(owner.times, std::vector<float>{0.75f});
}

TEST_F(MeshControlTest, LowWeightsLeaveTheInfluencesWithoutRelease)
{
    MeshControl* control = Start();
    // The second argument sets the elapsed time: 2.5 s in a 1 s loop is cycle time 0.5. A weight
    // of 0.004 is too small to stay among the influences, but the control remains allocated and
    // its owner can bring it back.
    EXPECT_TRUE(control->SetWeight(0.004f, 2.5f));
    EXPECT_FALSE(sequence.IsActive(control));
    EXPECT_TRUE(control->IsInUse());
    EXPECT_EQ(control->GetElapsedTime(), 2.5f);
    EXPECT_EQ(control->GetCycleTime(), 0.5f);
    walk.samples.clear();
    sequence.ProcessAnims(0.1f);
    EXPECT_TRUE(walk.samples.empty());

    // 0.005 is already enough to rejoin. Larger weights are limited to 2.
    control->SetWeight(0.005f, 0.0f);
    EXPECT_TRUE(sequence.IsActive(control));
    control->SetWeight(3.0f, 0.0f);
    EXPECT_EQ(control->GetWeight(), 2.0f);
    EXPECT_EQ(sequence.inUse, 1);
}

TEST_F(MeshControlTest, ZeroWeightSamplesNothing)
{
    MeshControl* silent = sequence.AllocControl(InternedName("walk"), &owner, nullptr);
    // Unlike a control given a tiny weight by SetWeight, this one stays among the influences and
    // is merely skipped when sampling.
    silent->SetTargetWeight(0.0f);
    ASSERT_TRUE(silent->Activate());
    sequence.ProcessAnims(0.1f);
    EXPECT_TRUE(walk.samples.empty());
    EXPECT_TRUE(sequence.blends.empty());
    EXPECT_TRUE(sequence.IsActive(silent));
}

TEST_F(MeshControlTest, InfluencesBlendInLayerOrderTheLaterOfALayerLast)
{
    // Distinguished by their weights, all at once without fade-in.
    auto start = [&](float weight, float layer) {
        MeshControl* control = sequence.AllocControl(InternedName("walk"), &owner, nullptr);
        // Without a fade-in the target weight applies from the first frame, which lets the weights
        // identify the controls.
        control->SetFadeInTime(0.0f);
        control->SetTargetWeight(weight);
        control->SetLayer(layer);
        EXPECT_TRUE(control->Activate());
    };
    start(1.0f, 1.0f);
    start(0.5f, 1.0f);
    start(0.25f, 0.5f);
    sequence.ProcessAnims(0.1f);
    std::vector<float> weights;
    for (const BlendCall& call : sequence.LastPass())
        weights.push_back(call.weight);
    // The clip has three tracks, so each control blends three times. The one on layer 0.5 comes
    // first although it was started last; the two on layer 1 keep their starting order.
    EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.25f, 0.25f, 1, 1, 1, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(sequence.pass, 1) << "one blend opened per frame";
}

TEST_F(MeshControlTest, ActiveBoneMaskLimitsSampling)
{
    Start();
    // Bone 1 is masked out. Bone 3 is allowed but has no track in the clip, which leaves 0 and 2.
    sequence.boneMask = {1, 0, 1, 1};
    sequence.ProcessAnims(0.1f);
    std::vector<int32_t> bones;
    for (const BlendCall& call : sequence.blends)
        bones.push_back(call.bone);
    EXPECT_EQ(bones, (std::vector<int32_t>{0, 2}));
}

// An ownerless frozen control poses once at full channel weight, bone mask or not, and is gone after the
// frame; one frozen at the end samples the last moment.
TEST_F(MeshControlTest, FrozenControlPosesOnceAtChannelWeight)
{
    BoneTemplate upper(InternedName("upper"));
    // bone2 gets no weight here and therefore no channel, so two blends are expected from a clip
    // with three tracks.
    upper.SetWeight(InternedName("bone0"), 1.0f);
    upper.SetWeight(InternedName("bone1"), 0.5f);
    sequence.boneMask = {0, 0, 0, 0};
    for (uint32_t frozen : {MeshControl::kFrozenAtTime, MeshControl::kFrozenAtEnd}) {
        sequence.blends.clear();
        MeshControl* control = sequence.AllocControl(InternedName("walk"), nullptr, &upper);
        ASSERT_NE(control, nullptr);
        control->SetRepeat(1.0f);
        control->AddFlags(frozen);
        ASSERT_TRUE(control->Activate());
        control->SetWeight(1.0f, 0.3f);
        control->SetWeight(0.2f, 0.3f); // the control's own weight does not count
        sequence.ProcessAnims(0.016f);
        ASSERT_EQ(sequence.blends.size(), 2u);
        // The fake clip writes the sampled time into position.x. The end is sampled at 0.999 s,
        // just short of the 1 s duration.
        const float time = frozen == MeshControl::kFrozenAtTime ? 0.3f : 0.999f;
        EXPECT_EQ(sequence.blends[0].bone, 0);
        EXPECT_EQ(sequence.blends[0].weight, 1.0f);
        EXPECT_FLOAT_EQ(sequence.blends[0].key.position.x, time);
        EXPECT_EQ(sequence.blends[1].weight, 0.5f);
        EXPECT_FALSE(walk.samples.back().loop);
        EXPECT_EQ(sequence.inUse, 0);
        // The control was released in the frame before, so the count stays at 2.
        sequence.ProcessAnims(0.016f);
        EXPECT_EQ(sequence.blends.size(), 2u);
    }
}

TEST_F(MeshControlTest, HeldControlPosesAtTheEndAtFullWeight)
{
    MeshControl* control = sequence.AllocControl(InternedName("walk"), &owner, nullptr);
    control->SetRepeat(1.0f);
    control->AddFlags(MeshControl::kHold);
    control->SetFloorWeight(1.0f);
    control->SetFadeOutTime(0.0f);
    ASSERT_TRUE(control->Activate());
    // Seven steps reach 0.875 s, beyond the 0.8 s where a default fade-out would have begun.
    for (int i = 0; i < 7; ++i)
        sequence.ProcessAnims(0.125f);
    EXPECT_EQ(control->GetWeight(), 1.0f);
    sequence.blends.clear();
    // The eighth step reaches the end: the control poses one last time at full weight and is
    // released within the same call.
    sequence.ProcessAnims(0.125f);
    ASSERT_EQ(sequence.blends.size(), 3u);
    EXPECT_FLOAT_EQ(sequence.blends[0].key.position.x, 0.999f);
    EXPECT_EQ(sequence.blends[0].weight, 1.0f);
    EXPECT_FALSE(control->IsInUse());
}

TEST_F(MeshControlTest, StopFadesOutOneLayerUpOrReleasesAtOnce)
{
    MeshControl* control = Start();
    sequence.ProcessAnims(0.5f);
    // The default fade-out of 0.2 s starts now, so the end moves from 1 s to 0.5 + 0.2 = 0.7 s. At
    // 0.625 s the weight is 1 - 0.125 / 0.2 = 0.375, and the step to 0.75 s is past the end.
    control->Stop();
    EXPECT_EQ(control->GetLayer(), 2.0f);
    EXPECT_FLOAT_EQ(control->GetEndTime(), 0.7f);
    sequence.ProcessAnims(0.125f);
    EXPECT_FLOAT_EQ(control->GetWeight(), 0.375f);
    sequence.ProcessAnims(0.125f);
    EXPECT_FALSE(control->IsInUse());

    MeshControl* abrupt = Start();
    abrupt->SetFadeOutTime(0.0f);
    abrupt->Stop();
    EXPECT_FALSE(abrupt->IsInUse());
    EXPECT_EQ(sequence.inUse, 0);
}

TEST_F(MeshControlTest, BindingNeedsTracksOnTheSequencesBones)
{
    // An unknown name, a clip without tracks, and a track for a foreign bone. A failed allocation
    // must hand its control back, or inUse would creep up.
    for (const char* name : {"missing", "empty", "tail"}) {
        EXPECT_EQ(sequence.AllocControl(InternedName(name), &owner, nullptr), nullptr) << name;
        EXPECT_EQ(sequence.inUse, 0) << name;
    }
    BoneTemplate arms(InternedName("arms"));
    arms.SetWeight(InternedName("bone2"), 0.25f);
    MeshControl* control = sequence.AllocControl(InternedName("walk"), &owner, &arms);
    ASSERT_NE(control, nullptr);
    // The template weights bone2 alone, so the clip's other two tracks are dropped. The channel
    // stores the bone's index in the sequence.
    ASSERT_EQ(control->GetChannels().size(), 1u);
    EXPECT_EQ(control->GetChannels()[0].bone, 2);
    EXPECT_EQ(control->GetChannels()[0].weight, 0.25f);
    EXPECT_GT(walk.loads, 0);
}

TEST_F(MeshControlTest, FullInfluenceListRefusesActivation)
{
    for (int i = 0; i < MeshSequence::kMaxActiveControls; ++i)
        Start();
    // Allocation still succeeds with the list full; it is Activate that refuses, and it also
    // releases the control, so the caller must not go on using it.
    MeshControl* extra = sequence.AllocControl(InternedName("walk"), &owner, nullptr);
    EXPECT_FALSE(extra->Activate());
    EXPECT_FALSE(extra->IsInUse());
    EXPECT_EQ(sequence.inUse, MeshSequence::kMaxActiveControls);
}

TEST_F(MeshControlTest, ReleasesFromInsideTheOwnersCallbacksAreSafe)
{
    // Releasing again, or stopping, while the release is under way changes nothing.
    owner.onRelease = [](MeshControl* control) {
        // Both calls re-enter a release in progress. A single entry in released shows that the
        // owner is not called back again.
        control->Release();
        control->Stop();
    };
    MeshControl* control = Start();
    control->Release();
    EXPECT_EQ(owner.released.size(), 1u);
    EXPECT_EQ(sequence.inUse, 0);

    // A control released by its owner while it notifies does no more in that frame.
    owner.onRelease = nullptr;
    owner.onTime = [](MeshControl* notified) { notified->Release(); };
    MeshControl* notifying = Start();
    notifying->SetNotifyFraction(0.1f);
    sequence.blends.clear();
    // The step to 0.25 s passes the notify time of 0.1 s, so the release happens in the middle of
    // processing, before any blend.
    sequence.ProcessAnims(0.25f);
    EXPECT_TRUE(sequence.blends.empty());
    EXPECT_EQ(sequence.inUse, 0);
    EXPECT_EQ(sequence.activeCount, 0);
}

TEST_F(MeshControlTest, StampsTheAnimationWithTheFrame)
{
    // The clip is stamped with the global frame counter as it is played.
    RenderCounters::frame = 42;
    Start();
    sequence.ProcessAnims(0.1f);
    EXPECT_EQ(walk.frameStamp, 42);
}

} // namespace
