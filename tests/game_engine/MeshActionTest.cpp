// Tests of mesh actions: the door states with and without an animated sequence, deferred animation requests
// that catch up, spin, script events, effect bones and named packages, and the action's own material.
#include "game_engine/mesh/MeshAction.h"

#include "game_engine/anim/AnimationPackage.h"
#include "game_engine/anim/AnimationPackageEntry.h"
#include "game_engine/anim/AnimationPackageFactory.h"
#include "game_engine/anim/AnimationSystem.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include "AnimationFakes.h"
#include "KeywordListFiles.h"
#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace meshtest;

// Runs mesh actions against a small door mesh saved to disk, fake clips of known length and
// compiled effect lists, with a clock that moves when a test calls Advance. A test takes an action
// from Make, sends it requests or script events, and reads its public flags, keys and packages.
// Animation requests are first noted as pending and start a control later, in Update, while door
// transitions end in Poll, which Update also runs. Bones builds the skeletons: bone i has no
// rotation and sits at x = i, so an effect's position tells which bone placed it.
std::vector<SkeletonBone> Bones(std::vector<std::pair<const char*, int32_t>> named)
{
    std::vector<SkeletonBone> bones(named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        bones[i].name = InternedName(named[i].first);
        bones[i].parent = named[i].second;
        bones[i].key.rotation = {0, 0, 0, 1};
        bones[i].key.position = {float(i), 0, 0};
    }
    return bones;
}

class MeshActionTest : public ::testing::Test {
protected:
    MeshActionTest()
    {
        // Install returns the factory that was in place before. Both are kept so that the
        // destructor can put them back and leave later tests their own setup.
        previousSequences = MeshSequenceFactory::Install(&sequences);
        previousMaker = DynamicBatchMaker::Install(&maker);
        // The two effect factories are held by pointer so that they can be made here, after the
        // lists are written; plain members would be built before this body runs.
        files.Compile("effects", "ef_begin", "ef_begin loop\nef_end\n");
        // One package "crate": the key "idle" starts the effect "loop" at the bone "lid".
        files.Compile("epackage", "efp_begin", "efp_begin crate\nefp_effect idle loop lid\nefp_end\n");
        effects = std::make_unique<EffectFactory>();
        effectPackages = std::make_unique<EffectPackageFactory>();

        // "door": a two-bone system whose package opens in 2 s.
        MeshSystem* door = world.Create("door");
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
        EXPECT_TRUE(door->AddTri("Panel", "Steel", VertexFormat::kUnlit, &a, &b, &c));
        std::vector<SkeletonBone> bones = Bones({{"bip01", -1}, {"hinge", 0}});
        auto* skeleton = world.memory.New<Skeleton>("Bip01", bones.data(), int32_t(bones.size()));
        // The entries and the skeleton have to be in place before Save, since the door the tests
        // use is fetched again further down.
        skeleton->entries = {MeshEntry{InternedName("panel"), 0, 1, nullptr}};
        door->AddSkeleton(skeleton);
        EXPECT_TRUE(door->Save(false));
        // The lists' file source serves the chunk readers: the mesh file goes beside the lists.
        std::ifstream saved(world.dir.File("door.msh"), std::ios::binary);
        files.dir.Write("door.msh", std::string(std::istreambuf_iterator<char>(saved), {}));
        AnimationPackage* package = animationPackages.GetPackage(InternedName("door"), true);
        for (auto [key, seconds] : {std::pair{"open", 2.0f}, {"close", 2.0f}, {"idle", 1.0f}}) {
            // The clip has a track on "hinge", a bone of the door; a clip with no track on the
            // skeleton's bones could not be bound to a control. The factory is given a reference,
            // so clips has to keep the animation alive, and the unique_ptr keeps its address fixed
            // while the vector grows.
            clips.push_back(
                std::make_unique<animfakes::FakeAnimation>(seconds, std::vector{InternedName("hinge")}));
            animations.Add(key, *clips.back());
            auto entry = std::make_unique<AnimationPackageEntry>();
            entry->triggerKey = InternedName(key);
            entry->animationName = InternedName(key);
            entry->flags = AnimationPackageEntry::kPlayOnce;
            package->AddEntry(std::move(entry));
        }
        bool loaded = false;
        doorSystem = world.factory.GetMeshSystem(InternedName("door"), loaded);
    }
    ~MeshActionTest() override
    {
        // The states go first, while the factories are still installed, because their actions hold
        // sequences and effect packages. What they give up is then flushed, and the previous
        // factories return last.
        states.clear();
        sequences.FlushReleased();
        DeformDeferredList::Flush();
        DynamicBatchMaker::Install(previousMaker);
        MeshSequenceFactory::Install(previousSequences);
    }

    MeshAction& Make()
    {
        // The state stays in the list until it is cleared, and is held by pointer, so the returned
        // reference survives further calls of Make.
        states.push_back(std::make_unique<MeshState>());
        return *states.back()->EnsureAction();
    }
    void Advance(float seconds) { core.SetFrameTime(seconds); }

    testkit::CapturingLogSink log;
    MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RenderCore core;
    LodCurveFactory curves;
    DynamicMeshUnlitVertexMaker maker;
    MeshSequenceFactory sequences;
    animfakes::FakeAnimationFactory animations;
    AnimationPackageFactory animationPackages;
    std::vector<std::unique_ptr<animfakes::FakeAnimation>> clips;
    std::unique_ptr<EffectFactory> effects;
    std::unique_ptr<EffectPackageFactory> effectPackages;
    MeshSystem* doorSystem = nullptr;
    std::vector<std::unique_ptr<MeshState>> states;
    MeshSequenceFactory* previousSequences = nullptr;
    DynamicBatchMaker* previousMaker = nullptr;
};

// Masks out the door bits, so that a test can compare them for equality: a leftover kOpening fails
// the check, while an unrelated bit such as kAnimationPending does not disturb it.
constexpr uint32_t kDoor =
    MeshAction::kOpen | MeshAction::kClosed | MeshAction::kOpening | MeshAction::kClosing;

TEST_F(MeshActionTest, AnAnimatedDoorPlaysItsTransitionsAndCatchesUp)
{
    MeshAction& door = Make();
    // Getting the sequence also creates the animation system and requests "idle". The request
    // stays pending, as nothing has called Update yet.
    MeshSequence* sequence = door.GetSequence(doorSystem, false);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(door.GetSequence(doorSystem, true), sequence) << "no destroyed variant";
    ASSERT_NE(door.animationSystem, nullptr);
    EXPECT_EQ(door.pendingKey, InternedName("idle"));
    EXPECT_TRUE(door.flags & MeshAction::kAnimationPending);

    Advance(1.0f);
    door.Open();
    EXPECT_EQ(door.flags & kDoor, uint32_t(MeshAction::kOpening));
    EXPECT_EQ(door.pendingKey, InternedName("open"));
    Advance(0.4f);
    door.Close();
    EXPECT_EQ(door.flags & kDoor, uint32_t(MeshAction::kClosing));
    EXPECT_EQ(door.pendingKey, InternedName("close"));
    // The close replaced the opening 0.4 s after it began, and its end comes 1 s after the call.
    // Exactly at that moment Poll still leaves kClosing; 0.01 s later it switches to kClosed, so
    // the time must be past the end, not just equal to it.
    Advance(1.0f);
    door.Poll();
    EXPECT_EQ(door.flags & kDoor, uint32_t(MeshAction::kClosing)) << "not yet past the end";
    Advance(0.01f);
    door.Poll();
    EXPECT_EQ(door.flags & kDoor, uint32_t(MeshAction::kClosed));

    // Opening again while opening restarts the transition.
    door.Open();
    const float firstEnd = door.transitionEnd;
    Advance(0.5f);
    // Cleared by hand: the first Open has already set the bit, and without this the check below
    // would pass even if the second Open asked for nothing.
    door.flags &= ~MeshAction::kAnimationPending;
    door.Open();
    EXPECT_FLOAT_EQ(door.transitionEnd, firstEnd + 0.5f);
    EXPECT_TRUE(door.flags & MeshAction::kAnimationPending) << "\"open\" asked again";

    // Not drawn for 5 s: the 2 s opening starts at its end.
    Advance(5.0f);
    // The pending "open" becomes a control here. Its age of 5 s is limited to the clip's 2 s, and
    // as the transition's end has also passed, the same call leaves the door open.
    door.Update();
    EXPECT_FALSE(door.flags & MeshAction::kAnimationPending);
    ASSERT_NE(door.animationSystem->GetCurrentControl(), nullptr);
    EXPECT_FLOAT_EQ(door.animationSystem->GetCurrentControl()->GetElapsedTime(), 2.0f);
    EXPECT_EQ(door.flags & kDoor, uint32_t(MeshAction::kOpen)) << "the update polls";

    // Stopping the pending key cancels the request only.
    MeshControl* playing = door.animationSystem->GetCurrentControl();
    // "close" is in the package and becomes the pending request; "slam" is not, so it is refused
    // and leaves that request as it was.
    EXPECT_TRUE(door.Trigger(InternedName("close")));
    EXPECT_FALSE(door.Trigger(InternedName("slam")));
    EXPECT_TRUE(door.StopAnimation(InternedName("close")));
    EXPECT_FALSE(door.flags & MeshAction::kAnimationPending);
    EXPECT_EQ(door.animationSystem->GetCurrentControl(), playing);
    // The control still plays "open", but the last key requested is "close". The call returns true
    // yet stops nothing, because the key is compared with the last request and not with what is
    // playing.
    EXPECT_TRUE(door.StopAnimation(InternedName("open"))) << "not the last request";
    EXPECT_EQ(door.animationSystem->GetCurrentControl(), playing);
    EXPECT_TRUE(door.StopAnimation(InternedName("close"))) << "the last request: everything stops";
    EXPECT_EQ(door.animationSystem->GetCurrentControl(), nullptr);
}

TEST_F(MeshActionTest, WithoutASequenceTheFlagsSwitchAtOnce)
{
    MeshAction& hatch = Make();
    // With no mesh system there is no sequence, so there are no keys to trigger or stop.
    EXPECT_EQ(hatch.GetSequence(nullptr, false), nullptr);
    EXPECT_FALSE(hatch.Trigger(InternedName("open")));
    EXPECT_FALSE(hatch.StopAnimation(InternedName("open")));
    EXPECT_EQ(hatch.transitionEnd, 0.0f);

    // The final bit and the transition bit are set together. The hatch counts as open at once, and
    // kOpening merely lasts until a later Poll removes it.
    hatch.Open();
    EXPECT_EQ(hatch.flags & kDoor, uint32_t(MeshAction::kOpen | MeshAction::kOpening));
    hatch.Open();
    EXPECT_EQ(hatch.flags & kDoor, uint32_t(MeshAction::kOpen | MeshAction::kOpening)) << "not closed";
    Advance(0.01f);
    hatch.Poll();
    EXPECT_EQ(hatch.flags & kDoor, uint32_t(MeshAction::kOpen));
    hatch.Close();
    EXPECT_EQ(hatch.flags & kDoor, uint32_t(MeshAction::kClosed | MeshAction::kClosing));
    // No Advance is needed between Close and this Poll, since there is no clip to wait for.
    hatch.Poll();
    EXPECT_EQ(hatch.flags & kDoor, uint32_t(MeshAction::kClosed));
}

TEST_F(MeshActionTest, ScriptEventsSpinAndReachTheState)
{
    MeshAction& fan = Make();
    EffectScriptEvent spin;
    spin.code = EffectScriptEvent::kSpin;
    spin.values[0] = 10.4f;
    spin.values[2] = -3.6f;
    EXPECT_TRUE(fan.HandleScriptEvent(spin));
    EXPECT_TRUE(fan.flags & MeshAction::kRotating);
    // The angles are kept as whole numbers: 10.4 gives 10 and -3.6 gives -4, where cutting off the
    // fraction would give -3.
    EXPECT_EQ(fan.rotationAngles[0], 10);
    EXPECT_EQ(fan.rotationAngles[2], -4);

    EffectScriptEvent down;
    down.code = EffectScriptEvent::kSpinDown;
    down.values[0] = 0.25f;
    // The factor goes from 1 through 0.75, 0.5 and 0.25 to 0, exact steps in binary. The result
    // says whether the factor changed, so a fifth step returns false.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fan.HandleScriptEvent(down)) << i;
    EXPECT_EQ(fan.spinFactor, 0.0f);
    EXPECT_FALSE(fan.HandleScriptEvent(down));
    fan.TriggerScriptEvent(spin);
    EXPECT_EQ(fan.rotationAngles[0], 10) << "stopped";
    EffectScriptEvent up;
    up.code = EffectScriptEvent::kSpinUp;
    up.values[0] = 0.75f;
    EXPECT_TRUE(fan.HandleScriptEvent(up));
    // 0.75 + 0.75 is limited to 1. The step still counts as a change; the next one, starting at 1,
    // does not.
    EXPECT_TRUE(fan.HandleScriptEvent(up));
    EXPECT_EQ(fan.spinFactor, 1.0f);
    EXPECT_FALSE(fan.HandleScriptEvent(up));

    // An effect key through the state, to this state's packages.
    Matrix world;
    world.SetIdentity();
    std::vector<SkeletonBone> bones = Bones({{"root", -1}, {"lid", 0}});
    Skeleton crate("crate", bones.data(), 2);
    fan.AttachNamedEffects(InternedName("crate"), &crate, world);
    ASSERT_NE(fan.namedPackage, nullptr);
    EXPECT_TRUE(fan.namedPackage->GetSlot(0)->flags & EffectPackageEffect::kSwitchedOn)
        << "\"idle\" triggered";
    // Attaching has already switched the slot on, so it is faded out in 0 s first; otherwise the
    // check after the event would prove nothing.
    fan.namedPackage->FadeOut(0, 0.0f);
    EffectScriptEvent on;
    on.code = EffectScriptEvent::kEffectOn;
    on.name = "idle";
    on.values[0] = 0.5f;
    on.kind = MeshState::kScopeState;
    // False here does not mean that nothing happened: the slot is on again afterwards. Callers
    // can't use the result to tell whether an effect key was found.
    EXPECT_FALSE(fan.HandleScriptEvent(on));
    EXPECT_TRUE(fan.namedPackage->GetSlot(0)->flags & EffectPackageEffect::kSwitchedOn);
    EXPECT_FLOAT_EQ(fan.namedPackage->GetSlot(0)->position.x, 1.0f) << "placed at the bone";
}

TEST_F(MeshActionTest, EffectBonesBecomeAMarkerPackage)
{
    Matrix world;
    world.SetIdentity();
    MeshAction& lone = Make();
    // The marker bone is itself the root, with no parent to hang from, so it yields no effect and
    // the action keeps no package.
    std::vector<SkeletonBone> single = Bones({{"ef_loop_1", -1}});
    Skeleton oneBone("lone", single.data(), 1);
    lone.AttachMarkerEffects(&oneBone, world);
    EXPECT_EQ(lone.markerPackage, nullptr);
    EXPECT_FALSE(lone.flags & MeshAction::kHasMarkerEffects);
    EXPECT_EQ(effectPackages->GetPackageCount(), 0u) << "released";

    MeshAction& lamp = Make();
    // The middle part of a marker's name is the effect. "ef_loop_1" hangs from the root and gets a
    // slot; "ef_loop_2" hangs from "arm" and is passed over; "ef_none_3" names an effect that the
    // compiled list does not have. One slot remains.
    std::vector<SkeletonBone> bones =
        Bones({{"root", -1}, {"ef_loop_1", 0}, {"arm", 0}, {"ef_loop_2", 2}, {"ef_none_3", 0}});
    Skeleton lampBones("lamp", bones.data(), int32_t(bones.size()));
    lamp.AttachMarkerEffects(&lampBones, world);
    ASSERT_NE(lamp.markerPackage, nullptr);
    EXPECT_TRUE(lamp.flags & MeshAction::kHasMarkerEffects);
    ASSERT_EQ(lamp.markerPackage->GetSlotCount(), 1u) << "children of the root only";
    EXPECT_TRUE(lamp.markerPackage->GetSlot(0)->instance->flags & Effect::kFadingIn);
    EXPECT_TRUE(lamp.FadeOutKey(InternedName("loop"), 1.0f));
    EXPECT_FALSE(lamp.FadeOutKey(InternedName("crate"), 1.0f));

    // Drawing queues the packages; releasing the action releases them.
    lamp.Update();
    EXPECT_EQ(effectPackages->GetQueue().size(), 1u);
    states.clear();
    EXPECT_EQ(effectPackages->GetPackageCount(), 0u);
}

TEST_F(MeshActionTest, TheActionsMaterialShowsOnlyWithAnOverride)
{
    MeshAction& panel = Make();
    EXPECT_EQ(panel.GetCustomMaterial(), nullptr);
    // The four bytes differ, so a swapped channel would show.
    panel.SetTfactor(0x80402010);
    ASSERT_NE(panel.GetCustomMaterial(), nullptr);
    EXPECT_EQ(panel.GetCustomMaterial()->color->tFactor, 0x80402010u);
    EXPECT_TRUE(panel.GetCustomMaterial()->setMask & RS_TFACTOR);

    EXPECT_EQ(panel.lodState, nullptr);
    // Even a null curve creates the LOD state, with its starting values.
    panel.SetLodCurve(nullptr);
    ASSERT_NE(panel.lodState, nullptr);
    EXPECT_EQ(panel.lodState->viewStamp, -1);
    EXPECT_EQ(panel.lodState->scale, 1.0f);
}

} // namespace
