// Tests of the engine's effect and effect-package members on a whole engine over its own effect system:
// the failure result of each member, the creations' sequence checks, and what the members do to effects.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/effects/EffectSpool.h"

#include "KeywordListFiles.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// "loop" and "glow" last (infinite); "spark" is a one-shot of one second. "hose" lasts and sends out a
// "drop" every 0.05 s; a drop lives 0.05 s and would send out another drop 0.1 s after it began.
constexpr const char* kEffects =
    "ef_begin loop\nef_size 1\nef_end\n"
    "ef_begin glow\nef_end\n"
    "ef_begin spark\nef_lifespan 1\nef_end\n"
    "ef_begin drop\nef_lifespan 0.05\nef_emitter drop 0.1\nef_always_emit\nef_end\n"
    "ef_begin hose\nef_emitter drop 0.05\nef_always_emit\nef_end\n";

// Each test gets a fresh engine over keyword files compiled for it, so effect counts and pool
// slots start afresh and no test sees another's effects.
class Engine3dEffectMembersTest : public ::testing::Test {
protected:
    // The files must be compiled before the engine is made and InitResources runs. The package
    // list refers to effects of the effect list by name: its key "exhaust" stands for "loop" and
    // "flare" for "glow".
    Engine3dEffectMembersTest()
    {
        files.Compile("light3d", "lc_begin", "lc_begin lamp\nlc_end\n");
        files.Compile("effects", "ef_begin", kEffects);
        files.Compile("epackage", "efp_begin",
                      "efp_begin tank\nefp_effect exhaust loop\nefp_effect flare glow\nefp_end\n");
        engine = std::make_unique<testkit::TestEngine>();
        e().InitResources();
    }

    Engine3d& e() { return **engine; }
    // Reads the handle's object without checking that the handle still names a running effect,
    // unlike the engine members under test. Use it only on a non-null effect handle whose effect
    // is still in its slot; on an outdated handle it would give whatever effect holds the slot
    // now.
    static Effect* Of(const EffectHandle& handle) { return static_cast<Effect*>(handle.GetEngineHandle()->object); }
    EffectHandle Make(const char* name)
    {
        // No parent sequence is given, hence the null handle and the 0 before kAny; the sequence
        // checks have their own test.
        return e().CreateEffect(InternedName(name), nullptr, nullptr, nullptr, 0, EffectFactory::kAny);
    }
    EffectHandle Loop()
    {
        // A helper that returns a value cannot use ASSERT_NE, which returns void, so a failed
        // creation is reported here but the test goes on with a null handle.
        const EffectHandle loop = Make("loop");
        EXPECT_NE(loop, nullptr);
        return loop;
    }

    // Declared before the engine, so it is destroyed after it: the compiled files outlast the
    // engine that was started over them.
    testkit::KeywordListFiles files;
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(Engine3dEffectMembersTest, BadHandlesGiveEachMemberItsFailureResult)
{
    // A sound package, kept for the index checks further down, where the handle must be right for
    // the index alone to be at fault.
    EngineHandle* package = e().CreateEffectPackage(nullptr, InternedName("tank"), nullptr);
    ASSERT_NE(package, nullptr);
    int material = 0;
    // The handle is well formed but its object is an int, so a member that cast the object without
    // first comparing the type would read an int as an effect or a package.
    EngineHandle wrong{&material, EHT_MATERIAL};
    const Vector3d point{1, 2, 3};
    const EngineAngles angles{};
    const InternedName flare("flare");
    for (EngineHandle* bad : {static_cast<EngineHandle*>(nullptr), &wrong}) {
        SCOPED_TRACE(bad ? "wrong type" : "null");
        // Wraps the same bad engine handle for the members that take an EffectHandle; the package
        // members below take it bare.
        const EffectHandle effect{bad, 0};
        EXPECT_EQ(e().ExecuteEffector(bad, point, angles, nullptr, 0), nullptr);
        EXPECT_FALSE(e().TerminateEffect(effect));
        EXPECT_FALSE(e().SetEffectPosition(effect, point));
        // Two overloads share this name, one taking a vector and one a packed colour, and each has
        // to check the handle for itself.
        EXPECT_FALSE(e().SetModulateColor(effect, point));
        EXPECT_FALSE(e().SetModulateColor(effect, 0xFF00FF00u));
        EXPECT_FALSE(e().SetEffectOrientation(effect, angles));
        EXPECT_FALSE(e().SetScriptEventInterface(effect, nullptr));
        EXPECT_EQ(e().GetReprogrammedEffect(effect), nullptr);
        // Members that return a number fail with 0, those that return a handle with null, and
        // those that return a bool with false, apart from the exceptions noted below.
        EXPECT_EQ(e().ExecuteRenderImmediate(effect, 0.1f), 0);
        EXPECT_FALSE(e().DisableEffect(effect));
        EXPECT_EQ(e().FadeOut(effect, 1.0f), 0);
        EXPECT_EQ(e().FadeIn(effect, 1.0f), 0);
        EXPECT_FALSE(e().SetEffectPosSpool(effect, point, angles));
        EXPECT_EQ(e().TerminateEffectDeSpool(effect, point, angles), 0);

        EXPECT_FALSE(e().RenderEffectPackage(bad));
        EXPECT_FALSE(e().ReleaseEffectPackage(bad));
        EXPECT_FALSE(e().ReCompileEffectPackage(bad));
        EXPECT_FALSE(e().TriggerEffect(bad, flare));
        // The failure is -1 because 0 is a valid index, that of the package's first effect.
        EXPECT_EQ(e().GetEffectIndex(bad, flare), -1);
        EXPECT_FALSE(e().FadeInKey(bad, flare, 1.0f));
        EXPECT_FALSE(e().ToggleKey(bad, flare, 1.0f));
        EXPECT_TRUE(e().FadeOutKey(bad, flare, 1.0f)) << "the third form fails with true";
    }

    // The package's index members fail alike for a bad handle and for an index past its effects.
    ASSERT_EQ(static_cast<EffectPackage*>(package->object)->GetSlotCount(), 2u);
    struct Slot {
        EngineHandle* handle;
        int32_t index;
    };
    // Each row has one fault. Index 0 is valid for "tank", so the first two rows can fail only by
    // their handle; the last two have a good handle and fail only by their index. With two effects
    // the valid indices are 0 and 1, so 2 is the first past the end, and -1 is what GetEffectIndex
    // returns for an unknown key.
    for (const Slot& slot : {Slot{nullptr, 0}, Slot{&wrong, 0}, Slot{package, 2}, Slot{package, -1}}) {
        SCOPED_TRACE(testing::Message() << "index " << slot.index << (slot.handle == package ? "" : " bad"));
        EXPECT_FALSE(e().ToggleEffect(slot.handle, slot.index));
        EXPECT_FALSE(e().FadeIn(slot.handle, slot.index, 1.0f));
        EXPECT_FALSE(e().FadeOut(slot.handle, slot.index, 1.0f));
        EXPECT_FALSE(e().SetWorldPosition(slot.handle, slot.index, point));
        EXPECT_FALSE(e().SetWorldPositionAndOrientation(slot.handle, slot.index, point, angles));
        EXPECT_FALSE(e().SetRawColor(slot.handle, slot.index, 1u));
        EXPECT_FALSE(e().SetModulateColor(slot.handle, slot.index, 1u));
        EXPECT_FALSE(e().ChangeEmitter(slot.handle, slot.index, 1.0f));
        EXPECT_EQ(e().GetActualEffectName(slot.handle, slot.index), nullptr);
        // Fails with 0, not with the -1 that GetEffectIndex uses, so a caller cannot tell a
        // failure from bone 0 by the result.
        EXPECT_EQ(e().GetBoneIndex(slot.handle, slot.index), 0);
        EXPECT_FALSE(e().IsInfinite(slot.handle, slot.index));
    }
}

TEST_F(Engine3dEffectMembersTest, PackagesForwardByIndexAndByKey)
{
    EngineHandle* package = e().CreateEffectPackage(nullptr, InternedName("tank"), nullptr);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(e().CreateEffectPackage(nullptr, InternedName("no_such_package"), nullptr), nullptr);
    // Indices follow the order of the efp_effect lines: "exhaust" is 0 and "flare" is 1.
    EXPECT_EQ(e().GetEffectIndex(package, InternedName("flare")), 1);
    EXPECT_EQ(e().GetEffectIndex(package, InternedName("absent")), -1);
    // Gives the name of the effect behind the key, "glow", and not the key "flare" that the
    // package knows it by.
    EXPECT_STREQ(e().GetActualEffectName(package, 1), "glow");
    // Index 0 is "loop", which has no ef_lifespan line and so never ends by itself.
    EXPECT_TRUE(e().IsInfinite(package, 0));
    EXPECT_TRUE(e().FadeOutKey(package, InternedName("flare"), 0.5f));
    EXPECT_TRUE(e().RenderEffectPackage(package));
    // Rendering a package puts it in the factory's queue, which holds this one alone.
    EXPECT_EQ(EffectPackageFactory::Get()->GetQueue().size(), 1u);
    EXPECT_TRUE(e().ReleaseEffectPackage(package));
    // Zero also shows that the failed creation of "no_such_package" left no package registered.
    EXPECT_EQ(EffectPackageFactory::Get()->GetPackageCount(), 0u);
}

TEST_F(Engine3dEffectMembersTest, SequenceChecksOfTheCreations)
{
    int material = 0;
    EngineHandle wrong{&material, EHT_MATERIAL};
    // Counts are compared with this starting value, so the checks hold whatever number of effects
    // the engine begins with.
    const int live = e().GetEffectCount();
    // The same mistyped sequence has two outcomes: CreateEffect and CreateEffectPackage refuse it
    // and make nothing, while ExecuteEffector further down ignores it and makes the effect without
    // a parent.
    EXPECT_EQ(e().CreateEffect(InternedName("loop"), nullptr, nullptr, &wrong, 3, EffectFactory::kAny),
              nullptr);
    EXPECT_EQ(e().CreateEffectPackage(&wrong, InternedName("tank"), nullptr), nullptr);
    EXPECT_EQ(e().GetEffectCount(), live) << "a bad sequence makes nothing";

    EngineHandle* effector = e().FindEffector(InternedName("loop"));
    ASSERT_NE(effector, nullptr);
    EXPECT_EQ(e().FindEffector(InternedName("absent")), nullptr);
    const EffectHandle effect = e().ExecuteEffector(effector, Vector3d{4, 5, 6}, EngineAngles{}, &wrong, 3);
    ASSERT_NE(effect, nullptr) << "a mistyped sequence is dropped and the effect still runs";
    EXPECT_EQ(Of(effect)->parent, nullptr);
    // The position given to ExecuteEffector still arrives although the sequence was dropped; z is
    // 6 of (4, 5, 6).
    EXPECT_EQ(Of(effect)->localPosition.z, 6.0f);
    EXPECT_EQ(e().GetEffectCount(), live + 1);

    EXPECT_EQ(e().GetEffectCount(), live + 1);
}

// A finite effect's handle, from CreateEffect and from ExecuteEffector alike, moves it while it runs and
// answers as gone once it has ended, also after a later effect has taken its pool slot: it never reaches
// that effect.
TEST_F(Engine3dEffectMembersTest, AFiniteEffectsHandleMovesItWhileItRunsAndIsGoneAfterItsSlotIsReused)
{
    const EngineAngles none{};
    const Vector3d point{3, 4, 5};
    // The second pass needs an empty pool, because it too waits for the effect count to reach 0;
    // ReleaseAllEffects at the end of the pass provides that.
    for (bool byEffector : {false, true}) {
        SCOPED_TRACE(byEffector ? "ExecuteEffector" : "CreateEffect");
        const EffectHandle spark =
            byEffector ? e().ExecuteEffector(e().FindEffector(InternedName("spark")), {}, none, nullptr, 0)
                       : Make("spark");
        ASSERT_NE(spark, nullptr);
        EXPECT_TRUE(e().SetEffectPosition(spark, point));
        EXPECT_EQ(Of(spark)->localPosition.x, point.x) << "the handle moves its effect while it runs";
        EXPECT_TRUE(e().SetEffectOrientation(spark, EngineAngles{0, 0, 100}));

        // Forty steps of 0.1 s allow up to 4 s for a one-second effect, so a spark that never
        // ended would fail the count below instead of hanging the test.
        for (int frame = 0; frame < 40 && e().GetEffectCount() > 0; ++frame)
            e().UpdateEffects(Vector3d{}, 0.1f);
        ASSERT_EQ(e().GetEffectCount(), 0) << "the one-second spark has ended";
        EXPECT_FALSE(e().SetEffectPosition(spark, point)) << "gone";
        EXPECT_FALSE(e().TerminateEffect(spark));

        const EffectHandle next = Make("spark");
        ASSERT_NE(next, nullptr);
        // The checks that follow mean something only if the slot really was reused, so this is
        // asserted first. Both handles now hold the same EngineHandle pointer, and what tells them
        // apart must be the other part of EffectHandle.
        ASSERT_EQ(next.GetEngineHandle(), spark.GetEngineHandle()) << "the next spark took the slot";
        EXPECT_NE(next, spark);
        // A copy taken before the outdated handle is used, so that a write through it to the new
        // spark would show as a difference.
        const Vector3d nextAt = Of(next)->localPosition;
        EXPECT_FALSE(e().SetEffectPosition(spark, Vector3d{90, 90, 90}));
        EXPECT_FALSE(e().TerminateEffect(spark));
        // The numeric failure result, 0, since the outdated handle is treated like a null one.
        EXPECT_EQ(e().FadeOut(spark, 0.0f), 0);
        EXPECT_FALSE(e().DisableEffect(spark));
        EXPECT_EQ(Of(next)->localPosition.x, nextAt.x) << "the old handle never reaches the slot's new effect";
        // Checks what the refused calls would have left on the new spark: TerminateEffect sets
        // kExpired in flags and DisableEffect sets kOff in state.
        EXPECT_EQ(Of(next)->flags & Effect::kExpired, 0u);
        EXPECT_EQ(Of(next)->state & Effect::kOff, 0u);
        // The new handle works on the very slot the old one was refused for, so it is the handle
        // that is out of date and not the slot that is dead.
        EXPECT_TRUE(e().SetEffectPosition(next, point));
        EXPECT_TRUE(e().ReleaseAllEffects());
        EXPECT_FALSE(e().SetEffectPosition(next, point)) << "released with the rest";
    }
}

TEST_F(Engine3dEffectMembersTest, EndedEffectsLeaveNothingBehindOverManyCycles)
{
    // One cycle as game code runs it: the hose starts, sends out a drop in its first frame, is terminated,
    // and the frames run on until both have ended. An ending effect runs once more to draw but emits no
    // more: otherwise the hose's last frame and each drop's last frame would start new drops, a chain that
    // outlives every cycle and fills the pools.
    const auto cycle = [this](int& emitted) {
        // A pool filled by leftovers of earlier cycles would show up here as a failed creation.
        const EffectHandle hose = Make("hose");
        if (!hose)
            return false;
        // One step of 0.06 s passes the hose's 0.05 s interval once and stops short of 0.10 s, so
        // exactly one drop is sent out.
        e().UpdateEffects(Vector3d{}, 0.06f);
        // The count includes the hose itself, hence the minus one.
        emitted = e().GetEffectCount() - 1;
        e().TerminateEffect(hose);
        // Three steps make 0.18 s, longer than the 0.05 s a drop lives and also than the 0.1 s
        // after which it would send out another, so a drop that still emitted would leave
        // something to count.
        for (int frame = 0; frame < 3; ++frame)
            e().UpdateEffects(Vector3d{}, 0.06f);
        return true;
    };
    int emitted = 0;
    // The first cycle runs before the log and the block count are taken, so that memory set up on
    // first use is not held against the later cycles.
    ASSERT_TRUE(cycle(emitted));
    ASSERT_EQ(emitted, 1) << "the hose emits while it runs";
    ASSERT_EQ(e().GetEffectCount(), 0);

    std::vector<MyMemKind> allocations;
    MyMem::SetAllocationLog(&allocations);
    const int64_t blocks = MyMem::Get()->GetLiveBlocks();
    int live = 0;
    // Stops at the first cycle that leaves an effect behind, so a failure reports that cycle's
    // count and does not run through the rest.
    for (int i = 0; i < 100'000 && live == 0; ++i) {
        ASSERT_TRUE(cycle(emitted));
        live = e().GetEffectCount();
    }
    MyMem::SetAllocationLog(nullptr);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(allocations.empty()) << allocations.size() << " allocations";
    // The log shows that nothing was allocated; the unchanged block count shows that nothing from
    // before was freed either.
    EXPECT_EQ(MyMem::Get()->GetLiveBlocks(), blocks);
}

TEST_F(Engine3dEffectMembersTest, TheSpoolRingKeepsTheLast256Positions)
{
    const int32_t zero[3] = {0, 0, 0};
    // Made by the factory directly, whose call carries a flag, true here, that the call in Make
    // does not give.
    Effect* spooled = EffectFactory::Get()->CreateEffect(InternedName("loop"), {}, zero, nullptr, 0, nullptr,
                                                         true, EffectFactory::kAny);
    ASSERT_NE(spooled, nullptr);
    const EffectHandle handle = spooled->GetEffectHandle();
    // Each position carries its call number in x, so a slot tells which call wrote it. Call 256,
    // the 257th, wraps round: 256 modulo 256 is slot 0.
    for (int i = 0; i < 257; ++i)
        ASSERT_TRUE(e().SetEffectPosSpool(handle, Vector3d{float(i), 0, 0}, EngineAngles{}));
    ASSERT_NE(spooled->spool, nullptr);
    EXPECT_EQ(spooled->spool->positions[0].x, 256.0f) << "the 257th overwrote the first";
    EXPECT_EQ(spooled->spool->positions[1].x, 1.0f);
    // The write index has wrapped with the positions and now points at slot 1, the oldest entry
    // left and the next to be overwritten.
    EXPECT_EQ(spooled->spool->writeIndex, 1);

    EXPECT_EQ(e().TerminateEffectDeSpool(handle, Vector3d{9, 9, 9}, EngineAngles{}), 1);
    EXPECT_NE(spooled->spool->flags & EffectSpool::kEnded, 0u);
    // The end position has a field of its own and does not go through the ring.
    EXPECT_EQ(spooled->spool->endPosition.y, 9.0f);
}

TEST_F(Engine3dEffectMembersTest, ASecondFadeOutChangesNothing)
{
    const EffectHandle loop = Loop();
    Of(loop)->alpha = 200;
    EXPECT_EQ(e().FadeOut(loop, 2.0f), 1);
    const float rate = Of(loop)->fadeRate, start = Of(loop)->fadeStartAlpha;
    // The rate is the full range of 255 over 2 s, which is 127.5 a second. It does not come from
    // the current alpha, as 200 over 2 s would give 100.
    EXPECT_EQ(rate, 127.5f);
    // Moves alpha away from its value at the first call, so a second fade that recorded its start
    // again would be noticed.
    Of(loop)->alpha = 100;
    // Still reports 1 although the running fade is left as it was, so the result does not mean
    // that a new fade began. A time of 0 would clash most clearly with the 2 s fade.
    EXPECT_EQ(e().FadeOut(loop, 0.0f), 1);
    EXPECT_EQ(Of(loop)->fadeRate, rate);
    EXPECT_EQ(Of(loop)->fadeStartAlpha, start);
    EXPECT_EQ(Of(loop)->flags & Effect::kHidden, 0u) << "no removal while the fade runs";
}

TEST_F(Engine3dEffectMembersTest, ReprogrammingKeepsAnUpToDateEffectAndReplacesARecompiledOne)
{
    const EffectHandle loop = Loop();
    EXPECT_EQ(e().GetReprogrammedEffect(loop), loop);
    // Compiling "loop" again while an effect made from the older definition is running is what
    // puts that effect out of date.
    ASSERT_TRUE(EngineCommandParser::Get()->ExecuteLines("ef_begin loop\nef_size 2\nef_end\n"));
    const EffectHandle replacement = e().GetReprogrammedEffect(loop);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, loop);
    // No frame has run since the replacement, so the old effect is only marked and its fields can
    // still be read.
    EXPECT_NE(Of(loop)->flags & Effect::kExpired, 0u) << "the old effect ends";
    // The replacement comes from the new definition, so asking again returns it unchanged and
    // makes no further effect.
    EXPECT_EQ(e().GetReprogrammedEffect(replacement), replacement);
}

TEST_F(Engine3dEffectMembersTest, TheTimeScaleScalesEveryStep)
{
    const EffectHandle loop = Loop();
    EXPECT_EQ(e().GetEffectTimeScale(), 1.0f);
    EXPECT_TRUE(e().SetEffectTimeScale(0.5f));
    EXPECT_EQ(e().GetEffectTimeScale(), 0.5f);
    const float before = Of(loop)->age;
    EXPECT_TRUE(e().UpdateEffects(Vector3d{}, 0.2f));
    // A step of 0.2 s at scale 0.5 ages the effect by 0.1 s.
    EXPECT_FLOAT_EQ(Of(loop)->age - before, 0.1f);
    EXPECT_TRUE(e().UpdateEffects(Vector3d{}, 0.2f));
    // Two steps add up to 0.2 s: the scale applies once to each step and does not build up from
    // one to the next.
    EXPECT_FLOAT_EQ(Of(loop)->age - before, 0.2f);
}

TEST_F(Engine3dEffectMembersTest, EffectFieldsSetByTheMembers)
{
    const EffectHandle loop = Loop();
    Effect& effect = *Of(loop);
    EXPECT_TRUE(e().SetModulateColor(loop, 0x80FF0000u));
    EXPECT_EQ(effect.modulationColour, 0x80FF0000u);
    EXPECT_NE(effect.flags & Effect::kModulate, 0u);
    e().SetGlobalAlpha(loop, 40);
    EXPECT_EQ(effect.alpha, 40);
    EXPECT_NE(effect.state & Effect::kAlphaFixed, 0u);

    // With an identity rotation the offset is added as it stands: (10, 0, 0) plus (0, 0, 1) gives
    // x 10 and z 1.
    effect.rotation.SetIdentity();
    effect.offset = Vector3d{0, 0, 1};
    EXPECT_TRUE(e().SetEffectPosition(loop, Vector3d{10, 0, 0}));
    EXPECT_EQ(effect.localPosition.x, 10.0f);
    EXPECT_EQ(effect.localPosition.z, 1.0f) << "the offset is added";
    // Despite its name, the overload that takes a vector moves the effect just as
    // SetEffectPosition does; only the overload that takes a packed number sets the colour.
    EXPECT_TRUE(e().SetModulateColor(loop, Vector3d{12, 0, 0}));
    EXPECT_EQ(effect.localPosition.x, 12.0f);
    // The new x of 12 less the earlier 10.
    EXPECT_EQ(effect.motion.x, 2.0f) << "the move since the last position";
    // Setting the same place again gives a difference of 0, which is not stored, so motion still
    // tells the last real move.
    EXPECT_TRUE(e().SetEffectPosition(loop, Vector3d{12, 0, 0}));
    EXPECT_EQ(effect.motion.x, 2.0f) << "no move keeps the last motion";

    EXPECT_TRUE(e().DisableEffect(loop));
    EXPECT_NE(effect.state & Effect::kOff, 0u);
    // A disabled effect is still there and can still be terminated; the two calls mark different
    // fields, state and flags.
    EXPECT_TRUE(e().TerminateEffect(loop));
    EXPECT_NE(effect.flags & Effect::kExpired, 0u);

    EXPECT_TRUE(e().ReleaseAllEffects());
    // Releasing takes the effects away at once, without waiting for a frame as TerminateEffect
    // does.
    EXPECT_EQ(e().GetEffectCount(), 0);
}

} // namespace
