// Tests of the effect packages: efp_ sections compiled from the "epackage" list as the engine replays them,
// packages bound to sequences, skeletons and effect bones, their switches and fades, and the frame queue.
#include "game_engine/effects/EffectPackageFactory.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageDefinition.h"
#include "game_engine/effects/EffectSwapEntry.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/Rand.h"

#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sequence without base or bones: every bone name gives bone 0.
class BareSequence final : public MeshSequence {
public:
    BareSequence() = default;
};

// "loop" and "glow" last (infinite), "spark" is a one-shot of one second.
constexpr const char* kEffects = "ef_begin loop\nef_end\n"
                                 "ef_begin glow\nef_end\n"
                                 "ef_begin spark\nef_lifespan 1\nef_end\n";

// The constructor compiles the effectors and builds the effect factory, but the package factory
// stays null until Load runs, so a test must call Load before Create or Frame. Queue updates
// happen when a test calls Frame; time does not pass by itself.
class EffectPackageTest : public ::testing::Test {
protected:
    EffectPackageTest()
    {
        // A fixed seed keeps whatever the effects draw at random the same from run to run.
        platform::SRand(1);
        // Compiled before the factory is built, the same order Load keeps for the packages.
        files.Compile("effects", "ef_begin", kEffects);
        effects = std::make_unique<EffectFactory>();
    }

    // Compiles one test's package sections and then builds a new package factory over them.
    // Effector names in the text refer to loop, glow and spark from kEffects; any other name
    // stands for an unknown effector.
    EffectPackageFactory& Load(const std::string& text)
    {
        files.Compile("epackage", "efp_begin", text);
        packages = std::make_unique<EffectPackageFactory>();
        return *packages;
    }
    // Gives null when no definition has this name. Without a sequence the package is still
    // created, but its effects have nothing to be bound to.
    EffectPackage* Create(const char* name, MeshSequence* sequence = nullptr)
    {
        return packages->CreateEffectPackage(sequence, InternedName(name), nullptr);
    }
    // Plays one frame: the frame counter moves on before the queue is updated, so each call counts
    // as a new frame. A package has to be queued before each call, because the update empties the
    // queue.
    void Frame(float seconds = 0.1f)
    {
        ++RenderCounters::frame;
        packages->UpdateQueuedPackages({}, seconds);
    }

    // The members are built in this order and destroyed in reverse. The log sink therefore exists
    // before the engine parts that may write to it, and the packages go before the effect factory
    // whose instances they hold.
    testkit::CapturingLogSink log;
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RenderCore core;
    LightFactory lights;
    std::unique_ptr<EffectFactory> effects;
    std::unique_ptr<EffectPackageFactory> packages;
};

TEST_F(EffectPackageTest, SectionsCompileIntoDefinitionsAndSwapPackages)
{
    // An efp_effect line gives a key, an effector and, as an optional third word, a bone. The
    // "lone" line stops after its key and is dropped, while the two muzzle lines stay separate
    // entries although they share a key, which leaves three effects.
    Load("efp_begin tank\n"
         "efp_effect exhaust loop pipe\n"
         "efp_effect muzzle spark\n"
         "efp_effect muzzle spark barrel extra\n"
         "efp_effect lone\n"
         "efp_swap_begin damaged\n"
         "efp_swap_material hull hull_burnt\n"
         "efp_hidden antenna\n"
         "efp_swap_lighting glass+lit glass_dark\n"
         "efp_swap_end\n"
         "efp_hidden orphan\n"
         "efp_end\n");
    EffectPackageDefinition* tank = packages->FindDefinition(InternedName("tank"));
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(tank->effects.size(), 3u) << "a line without an effector is ignored";
    EXPECT_EQ(tank->effects[0].bone, InternedName("pipe"));
    EXPECT_EQ(tank->effects[1].bone, InternedName("nobone"));
    EXPECT_EQ(tank->effects[2].bone, InternedName("nobone")) << "four arguments bind no bone";

    // A swap package is found by two names, that of the definition and its own.
    const EffectSwapPackage* damaged =
        packages->FindSwapPackage(InternedName("tank"), InternedName("damaged"));
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->entries.size(), 3u) << "efp_hidden after efp_swap_end has no swap package";
    EXPECT_EQ(damaged->FindEntry(InternedName("hull"))->materialReplacement, InternedName("hull_burnt"));
    EXPECT_EQ(damaged->FindEntry(InternedName("antenna"))->flags, uint32_t(EffectSwapEntry::kHide));
    // The plus sign stays part of the name the entry is found by, and the entry carries the
    // overlay flag next to the lighting one.
    EXPECT_EQ(damaged->FindEntry(InternedName("glass+lit"))->flags,
              uint32_t(EffectSwapEntry::kOverlayName | EffectSwapEntry::kSwapLighting));
    EXPECT_EQ(packages->FindSwapPackage(InternedName("tank"), InternedName("pristine")), nullptr);
    EXPECT_EQ(packages->FindDefinition(InternedName("jeep")), nullptr);

    // Written again, a definition and a swap package start empty.
    parser.ExecuteLines("efp_begin tank\nefp_effect flare glow\nefp_swap_begin damaged\nefp_hidden hull\n");
    // The pointer taken before the second compile is still used, so the definition is refilled in
    // place. The new section has no closing lines, and its entries can be read as soon as the
    // lines have run.
    ASSERT_EQ(tank->effects.size(), 1u);
    EXPECT_EQ(tank->effects[0].key, InternedName("flare"));
    damaged = packages->FindSwapPackage(InternedName("tank"), InternedName("damaged"));
    ASSERT_NE(damaged, nullptr);
    ASSERT_EQ(damaged->entries.size(), 1u);
    EXPECT_EQ(damaged->entries[0].flags, uint32_t(EffectSwapEntry::kHide));
}

TEST_F(EffectPackageTest, SlotsAnswerByIndexAndFailPastTheEnd)
{
    Load("efp_begin empty\nefp_end\n"
         "efp_begin jeep\nefp_effect lamp glow\nefp_effect horn spark\nefp_effect dust missing\nefp_end\n");
    EXPECT_EQ(Create("bike"), nullptr);

    EffectPackage* empty = Create("empty");
    ASSERT_NE(empty, nullptr);
    // With no slots, index 0 is already past the end. Queries answer with 0, -1, null or false,
    // and the two calls that return nothing must get through both index 0 and index -1.
    EXPECT_EQ(empty->GetSlotCount(), 0u);
    EXPECT_EQ(empty->GetEffectIndex(InternedName("lamp")), -1);
    EXPECT_EQ(empty->GetActualEffectName(0), nullptr);
    EXPECT_EQ(empty->GetBoneIndex(0), -1);
    EXPECT_FALSE(empty->IsInfinite(0));
    EXPECT_FALSE(empty->ToggleEffect(0));
    empty->FadeIn(0, 1.0f);
    empty->SetWorldPosition(-1, {1, 2, 3});

    BareSequence sequence;
    EffectPackage* jeep = Create("jeep", &sequence);
    ASSERT_NE(jeep, nullptr);
    // The empty package was created first, so it has the larger id.
    EXPECT_LT(jeep->GetId(), empty->GetId()) << "ids count down";
    ASSERT_EQ(jeep->GetSlotCount(), 3u);
    EXPECT_EQ(jeep->GetEffectIndex(InternedName("horn")), 1);
    EXPECT_STREQ(jeep->GetActualEffectName(2), "missing");
    EXPECT_EQ(jeep->GetActualEffectName(3), nullptr) << "the slot count is past the end";
    EXPECT_EQ(jeep->GetBoneIndex(0), 0) << "\"nobone\" is bone 0 of a sequence";
    EXPECT_TRUE(jeep->IsInfinite(0));
    EXPECT_FALSE(jeep->IsInfinite(1));
    // A slot whose effector was not found counts as finite. It keeps its place and its effector
    // name, so the indexes of the other slots do not shift.
    EXPECT_FALSE(jeep->IsInfinite(2));
    EXPECT_TRUE(log.Contains("ERROR: Couldn't find effector missing for dust"));

    // The lamp's lasting instance is made hidden and bound to the sequence; the missing effector has none.
    const EffectPackageEffect* lamp = jeep->GetSlot(0);
    ASSERT_NE(lamp->instance, nullptr);
    EXPECT_TRUE(lamp->instance->flags & Effect::kHidden);
    EXPECT_EQ(lamp->instance->parent, &sequence);
    EXPECT_EQ(lamp->instance->keyName, InternedName("lamp"));
    EXPECT_FALSE(jeep->ToggleEffect(2));
    // The colour is stored bit for bit, and the flag marks it as raw.
    jeep->SetRawColor(0, 0x11223344);
    EXPECT_EQ(lamp->instance->modulationColour, 0x11223344u);
    EXPECT_TRUE(lamp->instance->flags & Effect::kRawColour);
    jeep->SetWorldPosition(0, {4, 5, 6});
    EXPECT_EQ(lamp->instance->parent, nullptr) << "placed in the world";
    EXPECT_EQ(lamp->instance->localPosition.y, 5.0f);
}

TEST_F(EffectPackageTest, SwitchingFiresOneShotsOrFadesTheLastingInstance)
{
    Load("efp_begin gun\nefp_effect fire spark\nefp_effect light glow\nefp_effect light glow\nefp_end\n");
    EffectPackage* gun = Create("gun");
    ASSERT_NE(gun, nullptr);

    // A finite effector fires a new one-shot on every switch.
    for (int i = 1; i <= 3; ++i) {
        // The count goes 1, 2, 3 because no Frame runs here to age the one-shots. The two hidden
        // instances of the light slots are not part of it, or the first count would be higher.
        EXPECT_TRUE(gun->ToggleEffect(0));
        EXPECT_EQ(effects->GetLiveEffectCount(), i);
    }
    EXPECT_EQ(gun->GetSlot(0)->instance, nullptr) << "one-shots are not kept";

    // A key shared by two slots: TriggerEffect switches the first only, the key fades all of them.
    Effect* first = gun->GetSlot(1)->instance;
    Effect* second = gun->GetSlot(2)->instance;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(gun->TriggerEffect(InternedName("light")));
    EXPECT_TRUE(first->flags & Effect::kFadingIn);
    EXPECT_TRUE(second->flags & Effect::kHidden);
    EXPECT_FALSE(gun->TriggerEffect(InternedName("nothing")));

    EXPECT_TRUE(gun->FadeInKey(InternedName("light"), 1.0f));
    EXPECT_FALSE(second->flags & Effect::kHidden);
    EXPECT_TRUE(gun->GetSlot(2)->flags & EffectPackageEffect::kSwitchedOn);
    EXPECT_TRUE(gun->FadeOutKey(InternedName("light"), 1.0f));
    EXPECT_TRUE((first->flags & Effect::kFadingOut) && (second->flags & Effect::kFadingOut));
    EXPECT_FALSE(gun->GetSlot(1)->flags & EffectPackageEffect::kSwitchedOn);
    // Puts the first instance by hand in the state of a finished fade-out, while the second is
    // still fading. ToggleKey then has one hidden and one visible instance under the same key and
    // must decide for each by itself.
    first->flags = (first->flags & ~Effect::kFadingOut) | Effect::kHidden;
    EXPECT_TRUE(gun->ToggleKey(InternedName("light"), 1.0f));
    EXPECT_TRUE(first->flags & Effect::kFadingIn) << "hidden: faded in";
    EXPECT_TRUE(gun->GetSlot(1)->flags & EffectPackageEffect::kSwitchedOn);
    EXPECT_FALSE(gun->GetSlot(2)->flags & EffectPackageEffect::kSwitchedOn) << "shown: faded out";

    // Checked on the second instance to show that the scale reaches past the first slot with the
    // key. The mark for it is kept in state, not in flags.
    EXPECT_TRUE(gun->SetIntervalScaleKey(InternedName("light"), 2.5f));
    EXPECT_EQ(second->intervalScale, 2.5f);
    EXPECT_TRUE(second->state & Effect::kIntervalScale);
}

TEST_F(EffectPackageTest, EffectBonesMakeSlotsAtAPointOrBetweenTwoEnds)
{
    // The definition is not used; Load is called because the embedded package needs a package
    // factory.
    Load("efp_begin unused\nefp_end\n");
    EffectPackage* markers = packages->CreateEmbeddedPackage(nullptr);
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->GetName(), InternedName("embedded"));
    const Quaternion still{0, 0, 0, 1};
    Matrix lifted;
    lifted.SetIdentity();
    // Row 3 holds the translation, so this transform lifts a point by 10 along z.
    lifted.m[3][2] = 10.0f;

    // Marker names are read as the prefix ef_, an effector, an optional number and an optional
    // end, _a or _b. The effector must exist and be infinite; a refused name adds no slot.
    EXPECT_FALSE(markers->AddEmbeddedEffect("fx_loop_1", {}, still, nullptr)) << "no prefix";
    EXPECT_FALSE(markers->AddEmbeddedEffect("ef_spark_1", {}, still, nullptr)) << "finite";
    EXPECT_FALSE(markers->AddEmbeddedEffect("ef_none_1", {}, still, nullptr)) << "unknown";
    EXPECT_EQ(markers->GetSlotCount(), 0u);

    // One point: placed at once under the transform, hidden.
    ASSERT_TRUE(markers->AddEmbeddedEffect("EF_glow", {1, 0, 0}, still, &lifted));
    ASSERT_EQ(markers->GetSlotCount(), 1u);
    const EffectPackageEffect* glow = markers->GetSlot(0);
    EXPECT_EQ(glow->effectorName, InternedName("glow")) << "the whole name, number 0";
    EXPECT_EQ(glow->markerNumber, 0);
    EXPECT_EQ(glow->position.z, 10.0f);
    ASSERT_NE(glow->instance, nullptr);
    EXPECT_TRUE(glow->instance->flags & Effect::kHidden);

    // Two ends of one marker make one slot between them, once both are known.
    ASSERT_TRUE(markers->AddEmbeddedEffect("ef_loop_2_a", {0, 0, 0}, still, &lifted));
    // This pointer is read again after a third slot has been added, so the test relies on slots
    // keeping their address.
    const EffectPackageEffect* beam = markers->GetSlot(1);
    EXPECT_EQ(beam->markerNumber, 2);
    EXPECT_EQ(beam->instance, nullptr) << "a lone end";
    ASSERT_TRUE(markers->AddEmbeddedEffect("ef_loop_2_b", {3, 4, -2}, still, &lifted));
    ASSERT_EQ(markers->GetSlotCount(), 2u);
    ASSERT_NE(beam->instance, nullptr);
    // For a slot between two ends, position holds an extent and not a place. The ends differ by
    // (3, 4, -2), and the x extent is sqrt(3*3 + 4*4) = 5, with the height left out.
    EXPECT_EQ(beam->position.x, 5.0f) << "horizontal extent";
    EXPECT_EQ(beam->endA.z, 10.0f);
    // The flags are compared as a whole, which also shows that kSwitchedOn is not set before a
    // fade.
    EXPECT_EQ(beam->flags, uint32_t(EffectPackageEffect::kEndAKnown | EffectPackageEffect::kEndBKnown |
                                    EffectPackageEffect::kInfinite | EffectPackageEffect::kEmbedded |
                                    EffectPackageEffect::kBetweenEnds));
    // A full turn is 16384 units. The yaw is atan2(4, 3), about 0.927 radians, which gives 2418.
    EXPECT_EQ(beam->angles[2], int32_t(std::lround(std::atan2(4.0, 3.0) * 16384 / (2 * M_PI)))) << "yaw";
    // The pitch sets the drop of 2 against the horizontal 5 and gives 992; it is positive when the
    // second end lies lower.
    EXPECT_EQ(beam->angles[1], int32_t(std::lround(std::atan2(2.0, 5.0) * 16384 / (2 * M_PI)))) << "pitch";

    EXPECT_TRUE(markers->AddEmbeddedEffect("ef_loop_3", {}, still, nullptr));
    EXPECT_EQ(markers->GetSlotCount(), 3u) << "another number, another slot";
    EXPECT_FALSE(markers->AddEmbeddedEffect("ef_loop_3_c", {}, still, nullptr)) << "no end past b";

    markers->FadeInAll(1.0f);
    EXPECT_TRUE(beam->instance->flags & Effect::kFadingIn);
}

TEST_F(EffectPackageTest, TheQueueUpdatesEachPackageOncePerFrame)
{
    Load("efp_begin lamp\nefp_effect light loop\nefp_end\nefp_begin torch\nefp_effect light loop\nefp_end\n");
    EffectPackage* lamp = Create("lamp");
    EffectPackage* torch = Create("torch");
    ASSERT_TRUE(lamp && torch);
    // A fade of zero seconds switches the slot on at once, so its instance is shown and ages in
    // the updates below.
    lamp->FadeIn(0, 0.0f);
    torch->FadeIn(0, 0.0f);
    Effect* light = lamp->GetSlot(0)->instance;
    ASSERT_NE(light, nullptr);

    // Queued twice on purpose: one update adds 0.2 * 0.5 = 0.1 to the age, two would give 0.2.
    packages->QueueEffectPackage(lamp);
    packages->QueueEffectPackage(lamp);
    effects->SetTimeScale(0.5f);
    Frame(0.2f);
    EXPECT_FLOAT_EQ(light->age, 0.1f) << "once, at the effect time scale";
    EXPECT_TRUE(packages->GetQueue().empty());

    // A package released after it was queued leaves a null entry.
    packages->QueueEffectPackage(torch);
    packages->QueueEffectPackage(lamp);
    packages->ReleaseEffectPackage(torch);
    // The second release of the same package changes nothing: the lamp is still counted and still
    // queued behind the null entry.
    packages->ReleaseEffectPackage(torch);
    EXPECT_EQ(packages->GetQueue().front(), nullptr);
    EXPECT_EQ(packages->GetPackageCount(), 1u);
    Frame(0.2f);
    // The update steps over the null entry and reaches the lamp, whose age grows from 0.1 by
    // another 0.2 * 0.5.
    EXPECT_FLOAT_EQ(light->age, 0.2f);

    // The effector compiled again: the lasting instance is rebuilt at the next update.
    const int32_t before = lamp->GetSlot(0)->seenRevision;
    parser.ExecuteLines("ef_begin loop\nef_size 2\nef_end\n");
    packages->QueueEffectPackage(lamp);
    Frame(0.2f);
    const EffectPackageEffect* slot = lamp->GetSlot(0);
    EXPECT_NE(slot->seenRevision, before);
    ASSERT_NE(slot->instance, nullptr);
    // The old instance would have reached 0.3. The new one starts at zero and is aged in the same
    // update that builds it; the earlier light pointer is not read after this point.
    EXPECT_FLOAT_EQ(slot->instance->age, 0.1f) << "a new instance, shown as the slot is on";
}

TEST_F(EffectPackageTest, PackagesOutliveTheirSequenceAndFollowTheirDefinition)
{
    Load("efp_begin rig\nefp_effect beacon loop\nefp_end\n");
    auto sequence = std::make_unique<BareSequence>();
    EffectPackage* rig = Create("rig", sequence.get());
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->GetSlot(0)->instance, nullptr);
    // Destroying the sequence must reach the package, which clears its pointer and gives the
    // lasting instance back to the pool.
    sequence.reset();
    EXPECT_EQ(rig->GetMeshSequence(), nullptr);
    EXPECT_EQ(rig->GetSlot(0)->instance, nullptr) << "let go with the sequence";
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 0);
    EXPECT_TRUE(rig->ToggleEffect(0)) << "a one-shot without the sequence";
    // Nothing is checked after this frame; the update just has to get through a package whose
    // sequence is gone.
    packages->QueueEffectPackage(rig);
    Frame();

    parser.ExecuteLines("efp_begin rig\nefp_effect beacon glow\nefp_effect flare spark\n");
    // Rebuilds the slots from the changed definition while the package pointer stays valid. Of the
    // two new slots, glow lasts and takes one instance from the pool; spark is finite and holds
    // none, hence the count of 1 below.
    packages->ReCompileEffectPackage(rig);
    ASSERT_EQ(rig->GetSlotCount(), 2u);
    EXPECT_STREQ(rig->GetActualEffectName(0), "glow");
    EXPECT_NE(rig->GetSlot(0)->instance, nullptr);
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 1);
    packages->ReleaseEffectPackage(rig);
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 0) << "the lasting instance went back";
}

TEST_F(EffectPackageTest, PackagesOnASkeletonStandAtTheirBones)
{
    Load("efp_begin turret\nefp_effect smoke loop barrel\nefp_effect base loop root\nefp_effect lost loop "
         "none\n"
         "efp_end\n");
    // A bone's place in this array is its index, and parent refers to that index, so the barrel
    // hangs from the root at 0.
    SkeletonBone bones[2];
    bones[0].name = InternedName("root");
    bones[0].key.rotation = {0, 0, 0, 1};
    bones[1].name = InternedName("barrel");
    bones[1].parent = 0;
    bones[1].key.rotation = {0, 0, 0.70710678f, 0.70710678f}; // a quarter turn about z
    bones[1].key.position = {2, 0, 1};
    Skeleton skeleton("turret", bones, 2);
    Matrix placed;
    placed.SetIdentity();
    placed.m[3][0] = 100.0f;

    // The slots are placed during creation, with no Frame needed. The barrel's x is 100 from the
    // transform plus 2 from its own key.
    EffectPackage* turret =
        packages->CreateEffectPackageOnSkeleton(&skeleton, InternedName("turret"), &placed, nullptr);
    ASSERT_NE(turret, nullptr);
    ASSERT_EQ(turret->GetSlotCount(), 3u);
    const EffectPackageEffect* smoke = turret->GetSlot(0);
    EXPECT_EQ(smoke->boneIndex, 1);
    EXPECT_EQ(smoke->parent, nullptr);
    EXPECT_FLOAT_EQ(smoke->position.x, 102.0f);
    EXPECT_FLOAT_EQ(smoke->position.z, 1.0f);
    // A quarter of the 16384 units in a full turn.
    EXPECT_EQ(smoke->angles[2], 4096) << "the bone's turn";
    ASSERT_NE(smoke->instance, nullptr);
    EXPECT_FLOAT_EQ(smoke->instance->localPosition.x, 102.0f);
    EXPECT_EQ(turret->GetBoneIndex(1), 0);
    EXPECT_FLOAT_EQ(turret->GetSlot(1)->position.x, 100.0f) << "the root stands at the transform";
    // A bone the skeleton lacks gives -1, while the bare sequence above answers 0 for "nobone".
    // The slot is kept all the same, as the count of three shows.
    EXPECT_EQ(turret->GetBoneIndex(2), -1);
}

} // namespace
