// Tests of the engine's settings, switches and services on a whole engine over the recording device: the
// renderer's flag and option words, screen drawing, sphere classification, trace switches, gamma, mesh and
// sequence settings, camera jolts from a saved animation, the ray queues, the addendum file and the leaf
// record lookup.
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/MeshControl.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/spatial/GammaControl.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/LeafNodeExtra.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/PortalRegion.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/Universe.h"

#include "AnimationDataFiles.h"
#include "MeshTestKit.h"
#include "WorldTestKit.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A rotation about z by that many engine angle units.
std::vector<float> TurnAboutZ(float units)
{
    // An angle unit is 1/16384 of a full turn, and the quaternion (x, y, z, w) takes the sine and
    // cosine of half the angle. For 4096 units, a quarter turn, half is pi / 4 and the result is
    // about (0, 0, 0.707, 0.707).
    const float half = units * 3.14159265f / 16384.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// An engine with the recording device, a 1024 x 768 screen and a camera at the origin looking along +y.
class Engine3dSettingsTest : public ::testing::Test {
protected:
    Engine3dSettingsTest() { Start(); }

    // A fresh engine whose addendum list holds the text.
    void Start(const std::string& addendum = "")
    {
        // Destroys the old engine before the new one is built. With the assignment alone, the new
        // engine would be constructed while the old one still lived, although the tests reach the
        // renderer, the memory manager and the factories through global Get calls.
        engine.reset();
        engine = std::make_unique<testkit::TestEngine>(nullptr, &testkit::TestEngine::kSmallPools);
        // The text has to be among the host's files before InitResources runs below; a test that
        // starts with one finds its entries in the addendum tables straight afterwards.
        if (!addendum.empty())
            engine->host.files["addendum.lst"] = addendum;
        e().SetScreenWidth(1024.0f);
        e().SetScreenHeight(768.0f);
        e().SetDevice(&device);
        e().SetViewport(0, 0, 1023, 767);
        // The sphere cases depend on the near plane at 1 and the far plane at 100: a sphere at y
        // 1.5 with radius 1 spans 0.5 to 2.5 and so crosses the near one.
        e().SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        e().SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        e().InitResources();
        // Forgets the device calls made by the setup, so that a test counts just the draws, gamma
        // ramps and state changes it causes itself.
        device.ClearCalls();
    }

    // The first star opens the unique_ptr, the second is TestEngine's own operator. Start replaces
    // the engine, so a reference, handle or factory pointer obtained earlier must not be used
    // after it.
    Engine3d& e() { return **engine; }
    RenderCore& Core() { return *RenderCore::Get(); }

    // A built system with one triangle, with a two-bone skeleton when asked; saved and handed to the host.
    void SaveSystem(const char* name, bool skinned = false)
    {
        // A failed ASSERT returns from this helper alone and the test carries on, so callers still
        // check the handle they get when they load the system by name.
        EngineHandle* system = e().CreateMeshSystem(InternedName(name), false);
        ASSERT_NE(system, nullptr);
        const UnlitVertex a = meshtest::Unlit(0, 0, 0), b = meshtest::Unlit(1, 0, 0),
                          c = meshtest::Unlit(0, 1, 0);
        ASSERT_TRUE(e().AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
        if (skinned) {
            // The second bone's name is the link to the animation: the walker test adds a track
            // called "spine" to drive it.
            std::vector<EngineBoneRecord> bones(2);
            bones[0].name = "bip01";
            bones[1] = {"spine", 0, 0, {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
            ASSERT_TRUE(e().AddSkeleton(system, "bip01", 2, bones.data(), 0, nullptr));
        }
        ASSERT_TRUE(e().SaveMeshSystem(system, false, 0));
        // The built system is let go before its file is handed over, so a later lookup by name
        // works from the saved bytes and not from the object made here.
        ASSERT_TRUE(e().ReleaseMeshSystem(system));
        const std::string file = std::string(name) + ".msh";
        engine->host.files[file] = testkit::ReadWholeFile(file);
    }

    // An animation of one second to add tracks to, then saved and handed to the host.
    static Animation* BeginAnimation(const char* name)
    {
        Animation* built = AnimationFactory::Get()->CreateAnimation(InternedName(name));
        built->SetTiming(1.0f, 0.1f);
        return built;
    }
    void SaveAnimation(Animation* built)
    {
        // Takes over the animation from BeginAnimation: after this call the caller's pointer is
        // dead. The file name is put together before the release because it reads the name out of
        // the animation.
        ASSERT_TRUE(built->Save());
        const std::string file = std::string(built->GetName().Text()) + ".anm";
        AnimationFactory::Get()->ReleaseAnimation(built);
        engine->host.files[file] = testkit::ReadWholeFile(file);
    }

    // Declared first: the device outlives every engine.
    platform::RecordingDevice device;
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(Engine3dSettingsTest, DebugFlagMembersSwitchTheirBitsAndGiveTheirResults)
{
    // In each row setByTrue tells whether the argument true sets the bit or clears it, and result
    // is what the member returns for either argument. The return value therefore says nothing
    // about the new state of the bit.
    const struct {
        const char* member;
        std::function<uint32_t(Engine3d&, bool)> call;
        uint32_t bit;
        bool setByTrue;
        uint32_t result;
    } cases[] = {
        {"SetDebugFlag262144", [](Engine3d& e, bool on) { return e.SetDebugFlag262144(on); }, 0x40000, true,
         1},
        {"ClearDebugFlag524288", [](Engine3d& e, bool on) { return e.ClearDebugFlag524288(on); }, 0x80000,
         false, 1},
        {"ClearDebugFlag8388608", [](Engine3d& e, bool on) { return e.ClearDebugFlag8388608(on); }, 0x800000,
         false, 0x800000},
        {"ClearDebugFlag16777216", [](Engine3d& e, bool on) { return e.ClearDebugFlag16777216(on); },
         0x1000000, false, 0x1000000},
        {"ClearDebugFlag33554432", [](Engine3d& e, bool on) { return e.ClearDebugFlag33554432(on); },
         0x2000000, false, 0x2000000},
        {"ClearDebugFlag67108864", [](Engine3d& e, bool on) { return e.ClearDebugFlag67108864(on); },
         0x4000000, false, 0x4000000},
        {"SetDebugFlag134217728", [](Engine3d& e, bool on) { return e.SetDebugFlag134217728(on); }, 0x8000000,
         true, 0x8000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Taken anew for each row, since the rows before have already changed the word. Comparing
        // the whole word afterwards shows that a member touches no bit but its own.
        const uint32_t others = e().GetDebugFlags() & ~c.bit;
        // Going true, false, true changes the bit in both directions whatever it was at the start.
        // For ClearDebugFlag8388608 the expected bit is clear, set, clear, while the result stays
        // 0x800000.
        for (bool argument : {true, false, true}) {
            EXPECT_EQ(c.call(e(), argument), c.result);
            EXPECT_EQ(e().GetDebugFlags(), others | (argument == c.setByTrue ? c.bit : 0u));
        }
    }

    // The loop ended on true, which leaves at least 0x40000 and 0x8000000 set. The word is thus
    // not zero, and a SetDebugFlags(0) that reached the renderer would show in the next check.
    const uint32_t word = e().GetDebugFlags();
    e().SetDebugFlags(0);
    EXPECT_EQ(e().GetDebugFlags(), word) << "the renderer keeps its word";
    EXPECT_FALSE(e().GetDebugFlag8());
    Core().SetRenderFlags(0x8);
    EXPECT_TRUE(e().GetDebugFlag8());
}

// The depth test and depth write the device had when the first wire draw reached it.
std::pair<uint32_t, uint32_t> DepthAtFirstWireDraw(const platform::RecordingDevice& device, uint32_t zEnable,
                                                   uint32_t zWrite)
{
    // Replays the recorded calls in order over the two starting values, so a state that is not set
    // again before the draw keeps the value passed in.
    for (const std::string& call : device.Calls()) {
        unsigned state = 0, value = 0;
        if (std::sscanf(call.c_str(), "SetRenderState(%u, %u)", &state, &value) == 2) {
            if (state == unsigned(platform::RenderStateId::ZEnable))
                zEnable = value;
            if (state == unsigned(platform::RenderStateId::ZWriteEnable))
                zWrite = value;
        }
        // Calling rfind with position 0 tests for a prefix. Stopping here keeps state changes made
        // after the draw out of the answer. Without any draw the loop would give the final state
        // instead, so the caller first asserts that there was one.
        if (call.rfind("DrawPrimitiveUP", 0) == 0)
            break;
    }
    return {zEnable, zWrite};
}

TEST_F(Engine3dSettingsTest, DebugWiresAreDepthTestedWhileBit262144IsSet)
{
    e().BeginScene();
    for (bool depthTested : {true, false}) {
        SCOPED_TRACE(depthTested);
        e().SetDebugFlag262144(depthTested);
        e().AddWireTri({0, 5, 0}, {1, 5, 0}, {0, 5, 1}, 0xFFFFFFFF, 0.0f);
        // The states are read from the device before its call list is cleared. The list alone
        // would not show a depth state that was set earlier and is still in force.
        uint32_t zEnable = 0, zWrite = 0;
        device.GetRenderState(platform::RenderStateId::ZEnable, zEnable);
        device.GetRenderState(platform::RenderStateId::ZWriteEnable, zWrite);
        device.ClearCalls();
        e().RenderDebugTris(0.1f);
        ASSERT_EQ(device.CallsStartingWith("DrawPrimitiveUP").size(), 1u);
        // Pushed with set mask 0x83 and clear mask 0x340, or set 0x80 and clear 0x343.
        const uint32_t expected = depthTested ? 1 : 0;
        // The masks differ in bits 0x1 and 0x2, which move from the set mask to the clear mask.
        // Depth test and depth write therefore change together: both 1 while the flag is set, both
        // 0 otherwise.
        EXPECT_EQ(DepthAtFirstWireDraw(device, zEnable, zWrite), std::make_pair(expected, expected));
    }
    e().EndScene();
}

TEST_F(Engine3dSettingsTest, RenderOptionsLeaveTheRestOfTheWordAndTheLastMaskBitDecidesATest)
{
    // Starts from one known bit that none of the option members owns, so every later comparison
    // also shows that this bit survives.
    Core().passFlags = RenderCore::kNoDxt5;
    e().SetRenderOption1(true);
    e().SetRenderOption2(true);
    EXPECT_EQ(Core().passFlags, RenderCore::kNoDxt5 | 0x3u);
    e().SetRenderOption1(false);
    EXPECT_EQ(Core().passFlags, RenderCore::kNoDxt5 | 0x2u);

    // Mask bits 1, 2 and 4 stand for the word's bits 0x4, 0x8 and 0x10, that is, the mask shifted
    // left by two. Setting adds to what is there: mask 1 gives 0x4, and mask 6 then adds 0x18 to
    // make 0x1C.
    e().SetRenderOptions(1);
    EXPECT_EQ(Core().passFlags & 0x1C, 0x4u);
    EXPECT_TRUE(e().TestRenderOptions(1));
    EXPECT_FALSE(e().TestRenderOptions(3)) << "mask 3 reports bit 0x8 alone";
    e().SetRenderOptions(6);
    EXPECT_EQ(Core().passFlags & 0x1C, 0x1Cu);
    // The same mask 3 that failed above now succeeds, because mask 6 has set 0x8, the bit of its
    // highest mask bit.
    EXPECT_TRUE(e().TestRenderOptions(3));
    e().ClearRenderOptions(4);
    // Clearing mask 4 removed 0x10. Mask 7 is decided by that bit and fails although 0x4 and 0x8
    // are still set, while mask 2 looks at 0x8 and succeeds.
    EXPECT_FALSE(e().TestRenderOptions(7));
    EXPECT_TRUE(e().TestRenderOptions(2));
    e().ClearRenderOptions(7);
    // The 0x2 left here comes from SetRenderOption2, which works on the word's bit directly and is
    // not reached by mask 7.
    EXPECT_EQ(Core().passFlags, RenderCore::kNoDxt5 | 0x2u);
}

TEST_F(Engine3dSettingsTest, ScreenDrawingCanBeSwitchedOffAndOn)
{
    e().BeginScene();
    ScreenVertex strip[3];
    for (int i = 0; i < 3; ++i)
        strip[i].x = 10.0f * float(i);
    e().DrawScreenLineStrip(3, strip);
    e().SetScreenDrawEnabled(false);
    e().DrawScreenLineStrip(3, strip);
    // The draw list is never cleared in this test, so the counts are running totals. One draw here
    // means the second strip was dropped, and two after switching on again means it was not merely
    // held back.
    EXPECT_EQ(device.Draws().size(), 1u);
    e().SetScreenDrawEnabled(true);
    e().DrawScreenLineStrip(3, strip);
    EXPECT_EQ(device.Draws().size(), 2u);
    e().EndScene();
}

TEST_F(Engine3dSettingsTest, ASphereHoldingTheEyeIntersectsWhereverItLies)
{
    // The codes are 1 for wholly in view, 2 for intersecting and 3 for outside. In the first row
    // the squared distance 1.9 x 1.9 = 3.61 is below the squared radius 4 but above the plain
    // radius 2. That sphere ends at y 0.1, short of the near plane, so only the test for the eye
    // makes it a 2.
    const struct {
        const char* what;
        Vector3d centre;
        float radius;
        int expected;
    } cases[] = {
        // Behind the camera, but 1.9 from the eye: within the squared radius, not within the radius squared.
        {"eye inside", {0, -1.9f, 0}, 2.0f, 2},
        {"ahead", {0, 20, 0}, 1.0f, 1},
        {"behind", {0, -20, 0}, 1.0f, 3},
        {"across the near plane", {0, 1.5f, 0}, 1.0f, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e().ClassifySphere(c.centre, c.radius), c.expected) << c.what;
}

TEST_F(Engine3dSettingsTest, TraceSwitchesClockAndErrorCount)
{
    EXPECT_EQ(e().GetTraceSwitches(), 0u) << "a new engine starts without traces";
    EXPECT_EQ(e().SetTraceSwitches(3), 3u);
    // The call returns the mask it applied, not the switches that remain: clearing 1 from 3 gives
    // ~1 as the result and leaves 2 in the word, as the next line shows.
    EXPECT_EQ(e().ClearTraceSwitches(1), ~1u);
    EXPECT_EQ(e().GetTraceSwitches(), 2u);
    EXPECT_FALSE(e().TestTraceSwitches(1));
    // One shared bit is enough here: mask 6 matches on bit 2 although bit 4 is off.
    // TestRenderOptions behaves differently and lets the highest mask bit decide.
    EXPECT_TRUE(e().TestTraceSwitches(6));

    // Bit 1 traces the sequence members into the engine log.
    SaveSystem("crate");
    testkit::CapturingLogSink log;
    // The switches hold 2 at this point, so creating a sequence stays silent. The same call after
    // bit 1 is set produces the line.
    e().CreateMeshSequence(InternedName("crate"));
    EXPECT_FALSE(log.Contains("Created mesh sequence: crate"));
    e().SetTraceSwitches(1);
    e().CreateMeshSequence(InternedName("crate"));
    EXPECT_TRUE(log.Contains("Created mesh sequence: crate"));

    e().SetFrameTime(0.25f);
    e().SetFrameTime(0.5f);
    // Each frame time is added to the clock. The values 0.25, 0.5 and 0.75 have exact binary
    // forms, which is why an exact comparison works.
    EXPECT_EQ(e().GetEngineTime(), 0.75f);
    EXPECT_EQ(e().TakeEngineErrorCount(), 0);
}

TEST_F(Engine3dSettingsTest, GammaSettersTargetTheFaderAtItsDefaultRates)
{
    GammaControl& fader = *GammaControl::Get();
    e().SetGamma(1.0f);
    EXPECT_EQ(fader.active, 0) << "the current value starts no fade";
    e().UpdateGamma(1.0f);
    EXPECT_TRUE(device.CallsStartingWith("SetGammaRamp").empty());

    // The setters only store targets and mark channels as active; the values move in UpdateGamma.
    // An offset of 0.5 becomes a contrast target of 32.
    e().SetGammaOffset(0.5f);
    EXPECT_EQ(fader.contrastTarget, 32.0f);
    e().SetGamma(2.0f);
    e().SetGammaColor(200.0f, 255.0f, 255.0f);
    // Green and blue are asked for 255, the value they already have, so they start no fade and
    // only red is marked out of the three colours.
    EXPECT_EQ(fader.active, GammaControl::kBrightness | GammaControl::kContrast | GammaControl::kRed);
    e().UpdateGamma(0.5f);
    // Half a second moves brightness from 1.0 to 1.1, a rate of 0.2 per second. No channel has
    // reached its target of 2.0, 32 or 200 yet, and three moving channels still cost a single ramp
    // upload.
    EXPECT_FLOAT_EQ(fader.brightness, 1.1f);
    EXPECT_EQ(fader.contrast, 20.0f);
    EXPECT_EQ(fader.red, 235.0f);
    EXPECT_EQ(device.CallsStartingWith("SetGammaRamp").size(), 1u);
}

TEST_F(Engine3dSettingsTest, MeshSettingsReachTheirOwners)
{
    EXPECT_TRUE(e().SetMeshTreeLimits(8, 70, 0.5f));
    // A copy, taken before the next call puts other values in place. The limits are read through a
    // static function and not through the engine, so the small ones are replaced before any check
    // can end the test. The depth asked for, 70, comes back as kMaxDepth.
    const MeshSystemAABB::BuildLimits limits = MeshSystemAABB::GetBuildLimits();
    e().SetMeshTreeLimits(30, 20, 2.0f);
    EXPECT_EQ(limits.minFaces, 8);
    EXPECT_EQ(limits.maxDepth, MeshSystemAABB::kMaxDepth);
    EXPECT_EQ(limits.minExtent, 0.5f);

    MeshSequenceFactory& sequences = *MeshSequenceFactory::Get();
    // The first argument becomes the minimum level and is also the result; the second becomes the
    // deformation setting.
    EXPECT_EQ(e().SetMeshSequenceDetail(2, 0), 2);
    EXPECT_EQ(sequences.GetMinimumLevel(), 2);
    EXPECT_EQ(sequences.GetDeformation(), 0);
    EXPECT_EQ(e().SetDistantAnimationStepping(0), 0);
    EXPECT_FALSE(sequences.GetFarAnimationSwitch());
    EXPECT_NE(e().GetDynamicLightFactory(), nullptr);
    EXPECT_EQ(e().GetDynamicLightFactory(), DynamicLightFactory::Get());
}

TEST_F(Engine3dSettingsTest, WithNameRulesDisabledAMapNameKeepsItsCoordinates)
{
    e().SetMeshNameRulesDisabled(1);
    // Both files are saved while the rules are off, so the two systems differ only in the setting
    // at load time. Each setting has a name of its own, as the second lookup must not find a
    // system that was loaded under the first.
    SaveSystem("map07");
    SaveSystem("map08");
    bool loaded = false;
    EngineHandle* map07 = e().LocateMeshSystem(InternedName("map07"), loaded);
    ASSERT_NE(map07, nullptr);
    EXPECT_EQ(static_cast<MeshSystem*>(map07->object)->flags & MeshSystem::kRelative, 0u);

    e().SetMeshNameRulesDisabled(0);
    EngineHandle* map08 = e().LocateMeshSystem(InternedName("map08"), loaded);
    ASSERT_NE(map08, nullptr);
    EXPECT_NE(static_cast<MeshSystem*>(map08->object)->flags & MeshSystem::kRelative, 0u);
}

TEST_F(Engine3dSettingsTest, PrintMeshSequencesListsEachSequenceInGuidOrder)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e().PrintMeshSequences());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    SaveSystem("crate");
    // Created with guid 5 first and guid 2 second, so a list in order of creation would fail. The
    // printed addresses are those of the sequences, not of their handles.
    EngineHandle* fifth = e().CreateMeshSequence(5, InternedName("crate"));
    EngineHandle* second = e().CreateMeshSequence(2, InternedName("crate"));
    ASSERT_TRUE(fifth && second);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%p\n%p\n", second->object, fifth->object);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(e().PrintMeshSequences());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(Engine3dSettingsTest, FarSequencesStepTheirAnimationsWhileDistantSteppingIsOn)
{
    SaveSystem("walker", true);
    Animation* stride = BeginAnimation("stride");
    stride->AddTrack(
        animdata::Track("spine", nullptr, animdata::Curve(kCurveRotation, {0, 0, 0.1f, 0.995f})));
    SaveAnimation(stride);
    EngineHandle* walker = e().CreateMeshSequence(InternedName("walker"));
    ASSERT_NE(walker, nullptr);
    auto* sequence = static_cast<MeshSequence*>(walker->object);
    // The control gets full target weight and no fade-in time. Its elapsed time is then the
    // measure of whether a draw has advanced the animation.
    MeshControl* control = sequence->AllocControl(InternedName("stride"), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    control->SetFadeInTime(0.0f);
    control->SetTargetWeight(1.0f);
    ASSERT_TRUE(control->Activate());
    ASSERT_TRUE(e().SetMeshSequenceFlagBit(walker, true));
    e().SetAnimationLODBias(walker, 5.0f);
    const Vector3d far{0, 50, 0};

    std::vector<float> elapsed;
    for (int frame = 0; frame < 3; ++frame) {
        // The test moves the frame counter itself, as no scene is begun here. Each pass then
        // counts as a frame of its own.
        ++RenderCounters::frame;
        e().RenderMeshSequence(walker, 0.015f, far);
        elapsed.push_back(control->GetElapsedTime());
    }
    // The third element is compared with itself, so this line checks just the two zeros. The
    // waiting time grows to 0.015, 0.030 and 0.045 s; at the third frame it passes 0.04, one step
    // is taken, and 0.005 s is carried over.
    EXPECT_EQ(elapsed, (std::vector<float>{0.0f, 0.0f, elapsed[2]}));
    EXPECT_NEAR(elapsed[2], 0.04f, 1e-6f) << "one step of 0.04 s at the third frame";
    EXPECT_NEAR(sequence->GetFarAnimationTime(), 0.005f, 1e-6f);

    // Off, drawing runs no control: the game's frame step advances the animation every frame.
    e().SetDistantAnimationStepping(0);
    // ProcessAnims gives 0.055, 0.070 and 0.085 s. If drawing advanced the control as well, the
    // time would grow by more than 0.015 per frame; the 0.005 s left over from stepping is not
    // added either.
    for (int frame = 1; frame <= 3; ++frame) {
        ++RenderCounters::frame;
        e().RenderMeshSequence(walker, 0.015f, far);
        e().ProcessAnims(walker, 0.015f);
        EXPECT_NEAR(control->GetElapsedTime(), 0.04f + 0.015f * float(frame), 1e-5f);
    }
}

TEST_F(Engine3dSettingsTest, JoltsPlayTheTracksOfTheSourceAnimation)
{
    Animation* shake = BeginAnimation("shake");
    shake->AddTrack(animdata::Track("boom", animdata::Curve(kCurvePosition, {4.0f, -2.0f, 8.0f}),
                                    animdata::Curve(kCurveRotation, TurnAboutZ(1001.0f))));
    shake->AddTrack(animdata::Track("rest", animdata::Curve(kCurvePosition, {0, 0, 0}),
                                    animdata::Curve(kCurveRotation, {0, 0, 0, 1})));
    SaveAnimation(shake);
    SaveAnimation(BeginAnimation("hollow"));

    // The 7 and the nines below are marks: a failing call has to leave its output arguments alone,
    // and a value written by mistake would replace them.
    int32_t count = 7;
    EXPECT_EQ(e().GetJoltKeys(count), nullptr);
    EXPECT_EQ(count, 7) << "unchanged without a source";
    Vector3d offset{9, 9, 9};
    EngineAngles angles{9, 9, 9};
    EXPECT_FALSE(e().EvaluateJolt(0.1f, {}, offset, angles));
    EXPECT_FALSE(e().TriggerJolt(InternedName("boom"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));

    ASSERT_TRUE(e().SetJoltCameraSource(InternedName("shake")));
    const InternedName* keys = e().GetJoltKeys(count);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(count, 2);
    // The keys are the names of the animation's tracks, in the order in which they were added.
    EXPECT_EQ(keys[0], InternedName("boom"));
    EXPECT_EQ(keys[1], InternedName("rest"));

    // Half way to the range of 10: the strength factor is 0.5.
    ASSERT_TRUE(e().TriggerJolt(InternedName("boom"), {0, 5, 0}, 10.0f, 1.0f, 1.0f));
    ASSERT_TRUE(e().EvaluateJolt(0.1f, {}, offset, angles));
    EXPECT_FLOAT_EQ(offset.x, 2.0f);
    EXPECT_FLOAT_EQ(offset.y, -1.0f);
    EXPECT_FLOAT_EQ(offset.z, 4.0f);
    // The factor 0.5 is applied to angles as 128 / 256 in whole numbers, so 500.5 loses its
    // fraction.
    EXPECT_EQ(angles.z, 500) << "1001 x 128 / 256";
    EXPECT_FALSE(e().TriggerJolt(InternedName("thud"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));
    EXPECT_TRUE(e().EvaluateJolt(0.1f, {}, offset, angles)) << "an unknown key leaves the jolt running";
    // A distance equal to the range already counts as out of range. Unlike an unknown key, this
    // refusal stops the jolt that is running.
    EXPECT_FALSE(e().TriggerJolt(InternedName("boom"), {0, 10, 0}, 10.0f, 1.0f, 1.0f));
    offset = {9, 9, 9};
    EXPECT_FALSE(e().EvaluateJolt(0.1f, {}, offset, angles)) << "out of range ends the running jolt";
    EXPECT_EQ(offset.x, 9.0f);

    // All samples of this track are zero. The first three are still reported as running, and the
    // count of quiet samples ends the jolt at the fourth.
    ASSERT_TRUE(e().TriggerJolt(InternedName("rest"), {0, 0, 0}, 10.0f, 1.0f, 1.0f));
    for (int quiet = 1; quiet <= 3; ++quiet)
        EXPECT_TRUE(e().EvaluateJolt(0.01f, {}, offset, angles)) << quiet;
    EXPECT_FALSE(e().EvaluateJolt(0.01f, {}, offset, angles)) << "the fourth quiet sample ends it";

    // An animation without tracks is refused just like one that does not exist. Either way the
    // earlier source is dropped as well, so the old keys do not stay in use.
    for (const char* name : {"hollow", "no_such_animation"}) {
        EXPECT_FALSE(e().SetJoltCameraSource(InternedName(name))) << name;
        EXPECT_EQ(e().GetJoltKeys(count), nullptr) << name;
    }
}

// Hears of the rays traced for it.
struct RayReceiver : RaytraceCallback {
    // Only the number of reports matters to the test, so the hit and the task are ignored.
    void OnRaytraceDone(bool, RaytraceTask&) override { ++reports; }
    int reports = 0;
};

TEST_F(Engine3dSettingsTest, ResettingTheRayQueuesDropsTheirRaysAndTakesTheNewSizes)
{
    RaytraceFactory& rays = *RaytraceFactory::Get();
    EXPECT_EQ(e().GetRaytracesPerFrame(), 32);
    RayReceiver receiver;
    const auto queue = [&](int32_t priority) {
        return rays.Queue({0, 0, 0}, {0, 0, -10}, &receiver, 0, 0, priority, 0);
    };
    // One, two and three rays, so that each counter can be matched to its queue. The six are never
    // processed; the reset below removes them.
    for (int32_t priority : {RaytraceFactory::kHigh, RaytraceFactory::kNormal, RaytraceFactory::kNormal,
                             RaytraceFactory::kLow, RaytraceFactory::kLow, RaytraceFactory::kLow})
        ASSERT_TRUE(queue(priority));
    EXPECT_EQ(e().GetFirstQueueRaytraces(), 1);
    EXPECT_EQ(e().GetSecondQueueRaytraces(), 2);
    EXPECT_EQ(e().GetThirdQueueRaytraces(), 3);

    // The first three numbers size the queues and the fourth is the number of rays per frame. The
    // result, 4, equals the third argument.
    EXPECT_EQ(e().ResetRaytraceQueues(2, 3, 4, 5, 6, 7), 4);
    EXPECT_EQ(e().GetFirstQueueRaytraces() + e().GetSecondQueueRaytraces() + e().GetThirdQueueRaytraces(), 0);
    EXPECT_EQ(rays.GetConfiguration(), (RaytraceFactory::Configuration{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(e().GetRaytracesPerFrame(), 5);
    EXPECT_TRUE(queue(RaytraceFactory::kHigh));
    EXPECT_TRUE(queue(RaytraceFactory::kHigh));
    EXPECT_FALSE(queue(RaytraceFactory::kHigh)) << "the first queue now holds two";
    // The budget of five rays covers both queued ones, so nothing still points at the local
    // receiver when the test ends.
    rays.Process();
    EXPECT_EQ(receiver.reports, 2) << "the dropped rays are never reported";

    e().SetRaytracesPerFrame(9);
    EXPECT_EQ(e().GetRaytracesPerFrame(), 9);
}

// Each line of the box is 75 characters wide; in the title line the text takes 30, the blanks 43
// and the closing marks 2. The tests compare bytes, so every blank counts.
const std::string kAddendumHeader =
    std::string(75, '#') + "\n### The Addendum Data Resource" + std::string(43, ' ') + "##\n" +
    "### Contains additions, deletions, or edits to existing crunched assets. ##\n" + std::string(75, '#') +
    "\n\n";

TEST_F(Engine3dSettingsTest, AnEmptyAddendumSavesOnlyItsHeader)
{
    ASSERT_TRUE(e().SaveAddendum());
    EXPECT_EQ(testkit::ReadWholeFile("addendum.lst"), kAddendumHeader);
}

TEST_F(Engine3dSettingsTest, ASavedAddendumReplaysIntoEqualTablesAndSavesTheSameBytes)
{
    EXPECT_TRUE(e().AddAddendumEmbeddedEffect(InternedName("tank"), InternedName("smoke"), {1, 2, 3},
                                              {0x100, 0x200, 0x300}, {10, 10, 10}));
    // The result is false although the bone is stored: the replay below finds it in the package.
    // Do not read this result as a failure.
    EXPECT_FALSE(e().AddAddendumBone(InternedName("tank"), InternedName("flag"), InternedName("pole"),
                                     {0, 0, 9}, {4, 5, 6}));
    const Vector3d outline[2] = {{1, 2, 3}, {-4, 5, 6.5f}};
    EXPECT_TRUE(e().SetAddendumOutline(InternedName("wall"), 2, outline, 3.5f));
    // A negative count is refused and leaves the outline set just before in place, as the two
    // points and the value 3.5 show after the replay.
    EXPECT_FALSE(e().SetAddendumOutline(InternedName("wall"), -1, outline, 1.0f));
    e().SetAddendumAlias(InternedName("old_tank"), InternedName("tank"));
    // Setting an alias again replaces its target, so the replayed table has to answer "tank2".
    e().SetAddendumAlias(InternedName("old_tank"), InternedName("tank2"));

    ASSERT_TRUE(e().SaveAddendum());
    const std::string saved = testkit::ReadWholeFile("addendum.lst");
    ASSERT_TRUE(e().SaveAddendum());
    EXPECT_EQ(testkit::ReadWholeFile("addendum.lst"), saved) << "a second save writes the same file";
    EXPECT_EQ(saved.rfind(kAddendumHeader, 0), 0u);
    // Positions are written with four decimals and angles as four hexadecimal digits, so 0x100
    // becomes 0100. The line ends after the third angle and does not carry the last argument, {10,
    // 10, 10}.
    EXPECT_NE(saved.find("addendum_embedded_effect smoke 1.0000 2.0000 3.0000 0100 0200 0300\n"),
              std::string::npos)
        << saved;

    // SaveAddendum writes into the working folder, while the engine reads its list from the host's
    // files. The text is therefore handed to a new engine, whose tables start without the entries
    // made above.
    Start(saved);
    int32_t count = 0;
    float value = 0.0f;
    const Vector3d* points = e().GetAddendumOutline(InternedName("wall"), count, value);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(value, 3.5f);
    EXPECT_EQ(points[1].x, -4.0f);
    EXPECT_EQ(points[1].z, 6.5f);
    InternedName alias;
    EXPECT_TRUE(e().GetAddendumAlias(InternedName("old_tank"), alias));
    EXPECT_EQ(alias, InternedName("tank2"));
    // The lookup goes one way, from alias to target: "tank" is another name's target and has no
    // entry of its own.
    EXPECT_FALSE(e().GetAddendumAlias(InternedName("tank"), alias));
    const AddendumPackage* tank = AddendumFactory::Get()->GetPackage(InternedName("tank"));
    ASSERT_NE(tank, nullptr);
    ASSERT_EQ(tank->bones.size(), 1u);
    EXPECT_EQ(tank->bones[0].parent, InternedName("pole"));
    EXPECT_EQ(tank->bones[0].c, 6);
    ASSERT_TRUE(e().SaveAddendum());
    EXPECT_EQ(testkit::ReadWholeFile("addendum.lst"), saved) << "the replayed tables write what was read";
}

TEST_F(Engine3dSettingsTest, AddendumLookupsAndAFileThatCannotBeMade)
{
    // Two entries with the same key 3 show which one a lookup returns. The later 9 neither
    // replaces nor hides the 1.5.
    Start("addendum_package rock\nnudge rock 3 1.5\nnudge rock 3 9\n");
    float value = -1.0f;
    EXPECT_TRUE(e().FindAddendumValue(InternedName("rock"), 3, value));
    EXPECT_EQ(value, 1.5f) << "the first entry";
    value = -1.0f;
    // An unknown key in a known package and an unknown package fail alike, and neither writes to
    // the value.
    EXPECT_FALSE(e().FindAddendumValue(InternedName("rock"), 4, value));
    EXPECT_FALSE(e().FindAddendumValue(InternedName("stone"), 3, value));
    EXPECT_EQ(value, -1.0f);

    int32_t count = 7;
    EXPECT_EQ(e().GetAddendumOutline(InternedName("fence"), count, value), nullptr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(value, -1.0f);

    // A folder in the file's place: nothing can be written there.
    std::filesystem::create_directories("addendum.lst/keep");
    const auto entries = [] {
        return std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    };
    // Counted after the folder has been made and before the save, so any difference comes from the
    // save alone.
    const auto before = entries();
    EXPECT_FALSE(e().SaveAddendum());
    EXPECT_TRUE(std::filesystem::is_directory("addendum.lst/keep"));
    EXPECT_EQ(entries(), before) << "no temporary file is left behind";
}

TEST_F(Engine3dSettingsTest, LeafRecordOfThePortalRegionHoldingAPoint)
{
    InternedName region{"unset"};
    EXPECT_EQ(e().LocateLeafNodeExtra(region, {0, 0, 0}), nullptr) << "no objects quadtree";

    worldtest::MeshDirectory meshes;
    worldtest::PlacedMeshSystem& hall = meshes.AddTile("hall");
    // Only the address of this integer is used, to give the hall a portal system that is not null.
    // Nothing may read through the cast pointer.
    int portalSystem = 0;
    PortalRegion west;
    west.name = InternedName("hall_west");
    hall.portalSystem = reinterpret_cast<PortalSystem*>(&portalSystem);
    hall.regions.push_back({{{0, 0, 0}, {5, 10, 4}}, 21, &west});
    QuadTree* tree = MyMem::Get()->New<QuadTree>(0.0f, 0.0f, 1024.0f, 1024.0f, 3);
    // The leaf is placed at (100, 200, 0) without turning, so the point (102, 205, 1) is (2, 5, 1)
    // in the hall's own space and lies in the region's box from (0, 0, 0) to (5, 10, 4).
    LeafNode* leaf = tree->AddQuadTree(InternedName("hall"), 4, {100, 200, 0}, worldtest::kUnitScale,
                                       worldtest::kNoRotation);
    ASSERT_NE(leaf, nullptr);
    Universe::Get()->SetStructures(nullptr, nullptr, tree->GetHandle(), nullptr);

    LeafNodeExtra* extra = e().LocateLeafNodeExtra(region, {102, 205, 1});
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(region, InternedName("hall_west"));
    EXPECT_EQ(extra->owner, leaf);
    EXPECT_EQ(extra->world.m[3][1], 200.0f);
    EXPECT_EQ(e().LocateLeafNodeExtra(region, {102, 205, 1}), extra) << "the leaf keeps its record";

    // Put back because the successful lookup wrote the region's name. The next point is (8, 5, 1)
    // in the hall's space, past the box's x limit of 5, and must leave the argument untouched.
    region = InternedName("unset");
    EXPECT_EQ(e().LocateLeafNodeExtra(region, {108, 205, 1}), nullptr) << "on the leaf, outside its region";
    EXPECT_EQ(region, InternedName("unset"));

    // The universe lets go of the tree's handle before the tree is deleted, or it would keep a
    // handle to freed memory.
    Universe::Get()->SetStructures(nullptr, nullptr, nullptr, nullptr);
    MyMem::Get()->Delete(tree);
}

} // namespace
