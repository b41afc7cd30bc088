// Tests of the engine's camera, render-state, clear, flush, debug-flag and debug-drawing members on a whole
// engine over the recording device, with the renderer's neighbours faked where the test watches them.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/SpritePipeline.h"
#include "game_engine/spatial/GammaControl.h"

#include "RenderFakes.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/TestEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace renderfakes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Half of this angle is 45 degrees, whose tangent is 1, so with an aspect of 1 the view reaches as
// far sideways as it does ahead.
constexpr float kQuarterTurn = 1.5707964f;

// An engine with the recording device, a 1024 x 768 screen and a camera at the origin looking along +y.
class Engine3dViewTest : public ::testing::Test {
protected:
    // The screen size is set before the viewport, which is clipped to it. Clearing the calls last
    // leaves the tests with a record that holds just what they cause themselves.
    Engine3dViewTest()
    {
        engine->SetScreenWidth(1024.0f);
        engine->SetScreenHeight(768.0f);
        engine->SetDevice(&device);
        engine->SetViewport(0, 0, 1023, 767);
        engine->SetProjection(kQuarterTurn, 1.0f, 1.0f, 100.0f);
        engine->SetCamera(0, 0, 0, 0, 10, 0, 0, 0, 1);
        device.ClearCalls();
    }

    // Reads the state back from the device, so a test sees what was really sent and not what the
    // renderer believes it sent.
    uint32_t DeviceState(platform::RenderStateId state) const
    {
        uint32_t value = 0;
        device.GetRenderState(state, value);
        return value;
    }
    uint32_t StageState(uint32_t stage, platform::StageStateId state) const
    {
        uint32_t value = 0;
        device.GetTextureStageState(stage, state, value);
        return value;
    }
    // Looked up on each call instead of being stored, so it gives whichever core is current at
    // that moment.
    RenderCore& Core() { return *RenderCore::Get(); }

    // Declared first: the device outlives the engine.
    platform::RecordingDevice device;
    testkit::TestEngine engine;
};

TEST_F(Engine3dViewTest, CameraProjectionAndViewportReachTheRendererAndComeBack)
{
    // The eye and the target differ only in y, so the view still runs along +y, now from (1, 2,
    // 3).
    engine->SetCamera(1, 2, 3, 1, 12, 3, 0, 0, 1);
    Vector3d eye, target;
    engine->GetCameraPosition(eye);
    engine->GetCameraTarget(target);
    EXPECT_EQ(eye.y, 2.0f);
    EXPECT_EQ(target.y, 12.0f);

    engine->SetProjection(1.0f, 0.75f, 2.0f, 500.0f);
    float fov = 0, aspect = 0, nearValue = 0, farValue = 0;
    engine->GetProjection(fov, aspect, nearValue, farValue);
    EXPECT_EQ(fov, 1.0f);
    EXPECT_EQ(aspect, 0.75f);
    EXPECT_EQ(nearValue, 2.0f);
    EXPECT_EQ(farValue, 500.0f);

    // Exceeds the 1024 x 768 screen on all four sides, so the values read back are the clipped
    // ones. The variables below start with other values to prove that they are written.
    engine->SetViewport(-5, -5, 5000, 5000);
    int32_t x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    engine->GetViewport(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 1023);
    EXPECT_EQ(y1, 767);

    // The first box lies 17 to 19 units ahead of the eye and gives 1; the second lies behind it
    // and gives 3. These are result codes, so 3 must not be read as true.
    EXPECT_EQ(engine->FrustumTestBox({-1, 19, 2}, {1, 21, 4}), 1);
    EXPECT_EQ(engine->FrustumTestBox({-1, -21, 2}, {1, -19, 4}), 3);
    EXPECT_TRUE(engine->IsPointOnScreen({1, 20, 3}));
    EXPECT_FALSE(engine->IsPointOnScreen({1, -20, 3}));
}

TEST_F(Engine3dViewTest, ProjectToScreenRefusesNullArgumentsWithMinusOne)
{
    // Lies on the view axis 10 units ahead, so it projects to the middle of the screen, (512,
    // 384), and the result is 1/10.
    const Vector3d ahead{0, 10, 0};
    ProjectedPoint record;
    bool onScreen = false;
    // Minus one sets a refusal apart from the positive result for a point ahead. The point and the
    // record are required, while the flag may be null.
    EXPECT_EQ(engine->ProjectToScreen(nullptr, &record, &onScreen), -1.0f);
    EXPECT_EQ(engine->ProjectToScreen(&ahead, nullptr, &onScreen), -1.0f);
    EXPECT_FALSE(onScreen);

    EXPECT_NEAR(engine->ProjectToScreen(&ahead, &record, &onScreen), 0.1f, 1e-5f);
    EXPECT_TRUE(onScreen);
    EXPECT_NEAR(record.x, 512.0f, 1e-3f);
    EXPECT_NEAR(record.y, 384.0f, 1e-3f);
    EXPECT_GT(engine->ProjectToScreen(&ahead, &record, nullptr), 0.0f) << "the flag is optional";
}

TEST_F(Engine3dViewTest, InsideWorldBoundsAreInclusive)
{
    // The first two points together touch all six limits: -2040 to 10240 in x and y, and -2040 to
    // 2048 in z. The six points outside each pass a different limit by one unit or less.
    const struct {
        Vector3d point;
        bool inside;
    } cases[] = {
        {{10240, -2040, 2048}, true}, {{-2040, 10240, -2040}, true}, {{10240.5f, 0, 0}, false},
        {{0, 0, 2048.5f}, false},     {{-2040.5f, 0, 0}, false},     {{0, 10241, 0}, false},
        {{0, -2041, 0}, false},       {{0, 0, -2040.5f}, false},     {{5000, 5000, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine->IsInsideWorld(c.point), c.inside)
            << c.point.x << " " << c.point.y << " " << c.point.z;
}

// Every value-bearing bit, so that the pushed block shows all nine values.
constexpr uint32_t kValueBits =
    RS_ZBIAS | RS_FOG | RS_YON | RS_TFACTOR | RS_ALPHAREF | RS_SOURCEBLEND | RS_DESTBLEND;

TEST_F(Engine3dViewTest, EachPushMemberPushesItsFixedValuesAndForcedBits)
{
    // The masks passed by the last three entries leave out the bits listed as forced, so finding
    // those bits in the block shows that the member added them.
    const struct {
        const char* member;
        std::function<void(Engine3d&)> push;
        uint32_t forced; // bits on in the pushed block whatever the caller's set mask
        uint32_t textureFactor;
        float yon, fogStart, fogEnd;
        uint32_t fogColor;
    } cases[] = {
        {"PushRenderState", [](Engine3d& e) { e.PushRenderState(kValueBits, 0); }, 0, 0xFFFFFFFF, 1024.0f,
         0.1f, 0.9f, 0xFFFFFFFF},
        {"PushRenderStateEx",
         [](Engine3d& e) { e.PushRenderStateEx(RS_ZBIAS | RS_ALPHAREF, 500.0f, 0.2f, 0.7f, 0xFF112233); },
         RS_YON | RS_FOG, 0xFFFFFFFF, 500.0f, 0.2f, 0.7f, 0xFF112233},
        {"PushRenderStateValue",
         [](Engine3d& e) { e.PushRenderStateValue(kValueBits & ~RS_TFACTOR, 0, 0x80FFFFFF); }, RS_TFACTOR,
         0x80FFFFFF, 1024.0f, 0.1f, 0.9f, 0xFFFFFFFF},
        {"PushRenderStateValues",
         [](Engine3d& e) {
             // Both forced bits are removed from the caller's mask, so the factor and the far
             // distance are in force through the member alone.
             e.PushRenderStateValues(kValueBits & ~(RS_TFACTOR | RS_YON), 0, 0x40FFFFFF, 300.0f);
         },
         RS_TFACTOR | RS_YON, 0x40FFFFFF, 300.0f, 0.1f, 0.9f, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Taken before the push, since the stack need not be empty; the checks compare against it
        // instead of a fixed depth.
        const int depth = Core().GetStackDepth();
        c.push(*engine);
        // An ASSERT, because without a new block the checks below would read the one underneath.
        ASSERT_EQ(Core().GetStackDepth(), depth + 1);
        const RenderState& block = Core().GetCurrentState();
        EXPECT_EQ(block.flags & c.forced, c.forced);
        EXPECT_EQ(block.tFactor, c.textureFactor);
        EXPECT_EQ(block.yon, c.yon);
        EXPECT_EQ(block.zBias, 0);
        EXPECT_EQ(block.fogStart, c.fogStart);
        EXPECT_EQ(block.fogEnd, c.fogEnd);
        EXPECT_EQ(block.fogColor, c.fogColor);
        // The last three values are the same for all four members, and none of them lets the
        // caller choose them.
        EXPECT_EQ(block.alphaRef, 0);
        EXPECT_EQ(block.srcBlend, 5);
        EXPECT_EQ(block.destBlend, 6);
        // The factor is compared on the device just when its bit is on. The Ex entry does not ask
        // for that bit, so the device need not hold its value.
        if (block.flags & RS_TFACTOR) {
            EXPECT_EQ(DeviceState(platform::RenderStateId::TextureFactor), c.textureFactor);
        }
        engine->PopRenderState();
        EXPECT_EQ(Core().GetStackDepth(), depth);
    }

    // The clear mask wins over the set mask; the Ex form clears nothing.
    engine->PushRenderState(RS_ZWRITE | RS_ALPHA, RS_ZWRITE);
    // RS_ZWRITE is in both masks and ends up off, while RS_ALPHA, in the set mask alone, stays on.
    EXPECT_EQ(Core().GetCurrentState().flags & (RS_ZWRITE | RS_ALPHA), RS_ALPHA);
    // Pushed on top of the block that has RS_ZWRITE off, so seeing the bit on shows that the Ex
    // form can set what the block below had cleared.
    engine->PushRenderStateEx(RS_ZWRITE, 100.0f, 0.5f, 0.6f, 0);
    EXPECT_NE(Core().GetCurrentState().flags & RS_ZWRITE, 0u);
    // Two pops for the two pushes above, which leaves the stack at its starting depth.
    engine->PopRenderState();
    engine->PopRenderState();
}

TEST_F(Engine3dViewTest, TranslucentPassPushesItsBlendedStateWithTheAlphaAndEndsWithAFlushAndPop)
{
    Journal journal;
    // Takes the place of the mesh queue for this test and notes its flushes in the journal, so no
    // mesh has to be drawn.
    FakeMeshRender queue(journal);
    Matrix world;
    world.SetIdentity();
    // A shift of 50 in x that the pass has to replace. With an identity matrix here, the later
    // check for 0 would prove nothing.
    world.m[3][0] = 50.0f;
    engine->SetWorldTransform(&world);
    const int depth = Core().GetStackDepth();

    engine->BeginTranslucentPass(0x80FFFFFF);
    EXPECT_EQ(queue.overlayOpen, 1);
    EXPECT_EQ(queue.overlayActive, 1);
    const RenderState& block = Core().GetCurrentState();
    // All four bits of 0x404C (0x4000, 0x40, 0x8 and 0x4) must be on, and both bits of 0x1002
    // (0x1000 and 0x2) must be off.
    EXPECT_EQ(block.flags & 0x404Cu, 0x404Cu);
    EXPECT_EQ(block.flags & 0x1002u, 0u);
    EXPECT_EQ(block.tFactor, 0x80FFFFFFu);
    EXPECT_EQ(block.zBias, 1);
    EXPECT_EQ(DeviceState(platform::RenderStateId::TextureFactor), 0x80FFFFFFu);
    platform::Matrix4 sent;
    device.GetTransform(platform::TransformId::World, sent);
    EXPECT_EQ(sent.m[3][0], 0.0f) << "the identity world transform";
    EXPECT_EQ(Core().GetStackDepth(), depth + 1);

    // False is the expected result of this normal end, so it must not be taken for a failure. The
    // journal and the stack depth show that the flush and the pop took place.
    EXPECT_FALSE(engine->EndTranslucentPass());
    EXPECT_THAT(journal, ElementsAre("Flush"));
    EXPECT_EQ(queue.overlayOpen, 0);
    EXPECT_EQ(queue.overlayActive, 0);
    EXPECT_EQ(Core().GetStackDepth(), depth);
}

// A pipeline that notes, when flushed, its name and whether the two-dimensional state is in force.
template <class Pipeline> class WatchingPipeline final : public Pipeline {
public:
    // Puts itself in the place of the current pipeline and keeps the old one for the destructor.
    // Watchers of the same kind must therefore go in reverse order of their making, as local
    // variables do.
    WatchingPipeline(Journal& journal, const char* name) : m_journal(journal), m_name(name)
    {
        m_previous = Pipeline::Install(this);
    }
    ~WatchingPipeline() override { Pipeline::Install(m_previous); }
    void Flush() override
    {
        // Read during the flush itself, because the caller pops its state afterwards and the flags
        // would no longer tell.
        const uint32_t flags = RenderCore::Get()->GetCurrentState().flags;
        // Counts as two-dimensional when 0x80 and 0x4 are both on and 0x200, 0x100, 0x40, 0x10 and
        // 0x2 are all off. Flags of 0x84 pass, while 0x86 fails on the 0x2 bit.
        const bool twoDimensional = (flags & 0x84u) == 0x84u && (flags & 0x352u) == 0;
        m_journal.push_back(m_name + (twoDimensional ? " 2D" : " 3D"));
    }

private:
    // The journal belongs to the test and must be declared before the watcher so that it outlives
    // it.
    Journal& m_journal;
    std::string m_name;
    // Not owned: it is kept just to be put back.
    Pipeline* m_previous;
};

TEST_F(Engine3dViewTest, FlushMembersReachTheQueueAndThePipelinesUnderTheirState)
{
    Journal journal;
    FakeMeshRender queue(journal);
    WatchingPipeline<SpritePipeline> sprites(journal, "sprites");
    WatchingPipeline<ScreenPipeline> screen(journal, "screen");
    const int depth = Core().GetStackDepth();
    engine->FlushMeshRender();
    engine->FlushMeshRenderSorted();
    // One call flushes both pipelines, sprites before screen, inside a two-dimensional state that
    // is popped again, as the unchanged depth shows.
    engine->RenderPipelines();
    EXPECT_THAT(journal, ElementsAre("Flush", "FlushSorted", "sprites 2D", "screen 2D"));
    EXPECT_EQ(Core().GetStackDepth(), depth);
}

TEST_F(Engine3dViewTest, SharpTexturesSetThreeStageStatesAndTheEndResetsOnlyTheBias)
{
    engine->BeginSharpTextures();
    for (uint32_t stage : {0u, 1u}) {
        // The device keeps stage states as 32-bit integers, so the bias is compared as the bit
        // pattern of the float and not as a converted number.
        EXPECT_EQ(StageState(stage, platform::StageStateId::MipMapLodBias), platform::FloatBits(-10.0f));
        EXPECT_EQ(StageState(stage, platform::StageStateId::MagFilter), platform::kFilterLinear);
        EXPECT_EQ(StageState(stage, platform::StageStateId::MaxMipLevel), 0u);
    }
    engine->EndSharpTextures();
    for (uint32_t stage : {0u, 1u}) {
        EXPECT_EQ(StageState(stage, platform::StageStateId::MipMapLodBias), platform::FloatBits(0.0f));
        // Still linear, since the end puts back the bias and leaves the filter as the start set
        // it.
        EXPECT_EQ(StageState(stage, platform::StageStateId::MagFilter), platform::kFilterLinear);
    }
    // Stages 0 and 1 are the ones in use here; no call may reach stage 2. The comma in the prefix
    // ends the stage number, so it cannot match a longer one.
    EXPECT_TRUE(device.CallsStartingWith("SetTextureStageState(2,").empty());
}

TEST_F(Engine3dViewTest, ClearsActOnlyWithADevice)
{
    engine->ClearDepth();
    engine->ClearTarget();
    engine->ClearTargetColor(0xFF000010);
    // The first argument tells the two kinds apart: 2 for the depth clear, 1 for the target
    // clears. ClearTarget brings its own colour, while ClearTargetColor passes on the caller's.
    EXPECT_THAT(device.CallsStartingWith("Clear"),
                ElementsAre("Clear(2, 0x00000000, 1, 0)", "Clear(1, 0xff6574d5, 1, 0)",
                            "Clear(1, 0xff000010, 1, 0)"));
    // The device is detached first and its record cleared afterwards, so calls made by the
    // detaching itself do not count against the check for an empty list.
    engine->SetDevice(nullptr);
    device.ClearCalls();
    engine->ClearDepth();
    engine->ClearTarget();
    engine->ClearTargetColor(0);
    EXPECT_THAT(device.Calls(), IsEmpty());
}

TEST_F(Engine3dViewTest, WireframeOffRestoresSolidFillEvenWhenTheBitWasClear)
{
    // Makes sure that the override is off at the start; otherwise the next call would be an
    // ordinary switch from on to off.
    ASSERT_EQ(Core().renderFlags & RenderCore::kWireframeOverride, 0u);
    engine->SetWireframe(false);
    // State 8 is the fill mode and 3 is solid. It is sent although the flag did not change, which
    // puts right a fill mode that was set by other means.
    EXPECT_THAT(device.CallsStartingWith("SetRenderState(8,"), ElementsAre("SetRenderState(8, 3)"));
    engine->SetWireframe(true);
    EXPECT_NE(Core().renderFlags & RenderCore::kWireframeOverride, 0u);
    engine->SetWireframe(false);
    EXPECT_EQ(Core().renderFlags & RenderCore::kWireframeOverride, 0u);
    EXPECT_EQ(DeviceState(platform::RenderStateId::FillMode), platform::kFillSolid);
}

TEST_F(Engine3dViewTest, DebugFlagMembersSwitchTheirOwnBits)
{
    // The first two entries hold the other argument false, so each bit is tied to its own
    // parameter. The values match the names: 0x20 is 32, 0x8000 is 32768 and 0x800 is 2048.
    const struct {
        const char* member;
        std::function<void(Engine3d&, bool)> set;
        uint32_t bits;
    } cases[] = {
        {"SetDebugFlags32And32768 first", [](Engine3d& e, bool on) { e.SetDebugFlags32And32768(on, false); },
         0x20},
        {"SetDebugFlags32And32768 second", [](Engine3d& e, bool on) { e.SetDebugFlags32And32768(false, on); },
         0x8000},
        {"SetDebugFlag64", [](Engine3d& e, bool on) { e.SetDebugFlag64(on); }, 0x40},
        {"SetDebugFlag2048", [](Engine3d& e, bool on) { e.SetDebugFlag2048(on); }, 0x800},
        {"SetDebugFlag4096", [](Engine3d& e, bool on) { e.SetDebugFlag4096(on); }, 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Starts with one unrelated bit on. Comparing the whole word then shows both that this bit
        // survives and that no further bit is touched.
        Core().renderFlags = 0x10000000;
        c.set(*engine, true);
        EXPECT_EQ(Core().renderFlags, 0x10000000u | c.bits);
        c.set(*engine, false);
        EXPECT_EQ(Core().renderFlags, 0x10000000u);
    }
}

TEST_F(Engine3dViewTest, ForcedLevelOfDetailCountsAViewChangeAndKeepsTheLevelWhenSwitchedOff)
{
    // The counter is static and carries over from earlier tests, so the checks use the difference
    // from this starting value.
    const int32_t changes = RenderCounters::viewChanges;
    engine->SetForcedLOD(true, 2);
    EXPECT_NE(Core().renderFlags & RenderCore::kForcedLod, 0u);
    EXPECT_EQ(Core().forcedLevel, 2);
    EXPECT_EQ(RenderCounters::viewChanges, changes + 1);
    // Switching off ignores the level passed, so 2 stays and not 5, and it does not count as
    // another view change.
    engine->SetForcedLOD(false, 5);
    EXPECT_EQ(Core().renderFlags & RenderCore::kForcedLod, 0u);
    EXPECT_EQ(Core().forcedLevel, 2);
    EXPECT_EQ(RenderCounters::viewChanges, changes + 1);
}

TEST_F(Engine3dViewTest, RenderDetailReselectsMaterialsOnlyOnAChange)
{
    Journal journal;
    FakeMaterialFactory materials(journal);
    EXPECT_EQ(engine->GetRenderDetail(), 0u);
    // Equal to the current class, so the materials are left alone. Of the two calls with 3 below,
    // the first changes the class and the second does not, which makes one reselection in all.
    engine->SetRenderDetail(0);
    EXPECT_THAT(journal, IsEmpty()) << "the class already set";
    engine->SetRenderDetail(3);
    engine->SetRenderDetail(3);
    EXPECT_EQ(engine->GetRenderDetail(), 3u);
    EXPECT_THAT(journal, ElementsAre("ReselectVariants"));
}

TEST_F(Engine3dViewTest, ReapplyRenderStateSendsTheCurrentStateWhole)
{
    Journal journal;
    FakeMaterialFactory materials(journal);
    // This push may already send the alpha state to the device, so the record is cleared before
    // the call under test.
    engine->PushRenderState(RS_ALPHA, 0);
    device.ClearCalls();
    engine->ReapplyRenderState();
    EXPECT_THAT(journal, ElementsAre("InvalidateDeviceCache"));
    // The state has not changed since the push, so sending it again shows that the call does not
    // skip values that the device already has.
    EXPECT_EQ(device.CallsStartingWith("SetRenderState(27,").size(), 1u) << "alpha blending sent again";
    engine->PopRenderState();
}

TEST_F(Engine3dViewTest, ResetGammaStopsTheFadesAndAppliesTheLinearRamp)
{
    GammaControl& gamma = *GammaControl::Get();
    // Marks two fades as running, with values away from rest, so the reset has something to stop
    // and to restore.
    gamma.active = GammaControl::kBrightness | GammaControl::kBlue;
    gamma.brightness = 2.0f;
    gamma.blue = 10.0f;
    engine->ResetGamma();
    EXPECT_EQ(gamma.active, 0);
    // The resting values are brightness 1, contrast 0 and colours at 255.
    EXPECT_EQ(gamma.brightness, 1.0f);
    EXPECT_EQ(gamma.contrast, 0.0f);
    EXPECT_EQ(gamma.red, 255.0f);
    EXPECT_EQ(gamma.blue, 255.0f);
    platform::GammaRamp ramp;
    device.GetGammaRamp(ramp);
    // Samples both ends, the first step and the middle. Entry i holds 255 * i, so 128 gives 32640
    // and 255 gives 65025, a little under the 16-bit maximum.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(ramp.red[i], 255 * i);
        EXPECT_EQ(ramp.blue[i], 255 * i);
    }
}

TEST_F(Engine3dViewTest, ScreenLineStripsDrawCountMinusOneLinesUnlessSuppressed)
{
    engine->BeginScene();
    ScreenVertex strip[3];
    for (int i = 0; i < 3; ++i) {
        strip[i].x = 10.0f * i;
        strip[i].y = 20.0f;
    }
    // A line needs two points, so counts of 1 and 0 draw nothing, and neither does a null strip,
    // whatever its count.
    engine->DrawScreenLineStrip(1, strip);
    engine->DrawScreenLineStrip(0, strip);
    engine->DrawScreenLineStrip(3, nullptr);
    EXPECT_THAT(device.Draws(), IsEmpty());

    engine->DrawScreenLineStrip(3, strip);
    ASSERT_EQ(device.Draws().size(), 1u);
    const platform::DrawRecord& draw = device.Draws()[0];
    EXPECT_EQ(draw.type, platform::PrimitiveType::LineStrip);
    // Three points make two lines, and the device takes the number of lines, not of points.
    EXPECT_EQ(draw.primCount, 2u);
    EXPECT_EQ(draw.stride, 28u);
    EXPECT_EQ(draw.fvf, ScreenVertex::kFvf);

    // The monitor's screen-draw layer suppresses it.
    engine->SetRenderLayerOff(0x10000);
    engine->DrawScreenLineStrip(3, strip);
    // Still the one draw from before: the suppressed strip is dropped and not kept for later, as
    // the single new draw after the layer comes back on shows.
    EXPECT_EQ(device.Draws().size(), 1u);
    engine->SetRenderLayerOn(0x10000);
    engine->DrawScreenLineStrip(3, strip);
    EXPECT_EQ(device.Draws().size(), 2u);
    engine->EndScene();
}

TEST_F(Engine3dViewTest, DebugKeyTwiceLeavesTheMonitorAsItWas)
{
    // Reads the flag anew on each call, so the same check serves before and after a key.
    const auto logging = [] {
        return (PerformanceMonitor::Get()->GetFlags() & PerformanceMonitor::kLoggingEnabled) != 0;
    };
    const bool before = logging();
    // The key is returned whether or not it was acted on, as the x below shows, so the result does
    // not tell if something was switched.
    EXPECT_EQ(engine->OnDebugKey('|'), '|');
    EXPECT_NE(logging(), before);
    EXPECT_EQ(engine->OnDebugKey('|'), '|');
    EXPECT_EQ(logging(), before);
    EXPECT_EQ(engine->OnDebugKey('x'), 'x');
    EXPECT_EQ(logging(), before);

    // Destroys the engine but not the test wrapper around it, so the directory with the log file
    // is still there to be read.
    engine.engine.reset(); // closes the performance log
    testkit::TempDir& directory = engine.directory;
    const std::string log = directory.Read("vl_performance_data.txt");
    EXPECT_NE(log.find("PerformanceMonitor: ON"), std::string::npos) << log;
    EXPECT_NE(log.find("PerformanceMonitor: OFF"), std::string::npos) << log;
}

// Notes whether the renderer's script bit was on when its keyword ran, and the argument as it arrived.
class ScriptProbe final : public EngineCommandHandler {
public:
    ScriptProbe() { AddToken("probe", 1); }
    bool Execute(int, int argc, const char* const* argv) override
    {
        // A keyword without an argument is noted as an empty string instead of reading past the
        // arguments. The flag is read here because the bit is cleared once the script ends.
        seen.push_back(std::string(argc > 1 ? argv[1] : "") +
                       ((RenderCore::Get()->renderFlags & RenderCore::kExecutingScript) ? " scripted" : ""));
        return true;
    }
    std::vector<std::string> seen;
};

TEST_F(Engine3dViewTest, ScriptsRunLineByLineWithTheScriptBitOn)
{
    ScriptProbe probe;
    // Covers three points at once: capitals in the keyword and the argument arrive in lower case,
    // a line may end in a carriage return and line feed, and percent signs pass through as plain
    // text and not as a format.
    EXPECT_TRUE(engine->ExecuteScript("PROBE One\nprobe %s%n\r\nprobe three"));
    EXPECT_THAT(probe.seen, ElementsAre("one scripted", "%s%n scripted", "three scripted"));
    EXPECT_EQ(Core().renderFlags & RenderCore::kExecutingScript, 0u);
}

float DistanceTo(const Vector3d& a, const Vector3d& b)
{
    return (a - b).Length();
}

TEST_F(Engine3dViewTest, DebugShapesQueueTheirWireTriangles)
{
    Journal journal;
    // Collects the triangles in a list, so the shapes can be measured without drawing.
    FakeDebugWireQueue wires(journal);
    const Vector3d centre{10, 20, 30};

    engine->AddWireTri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0x00FF0000, 0.5f);
    ASSERT_EQ(wires.triangles.size(), 1u);
    EXPECT_EQ(wires.triangles[0].lifetime, 0.5f);

    wires.triangles.clear();
    engine->DebugCross(centre, 0xFFFFFFFF, 0.0f);
    // One line along each of three directions. A line is 0.08 long with its middle on the centre,
    // so it reaches 0.04 to either side.
    ASSERT_EQ(wires.triangles.size(), 3u);
    // The queue holds triangles, so a line is stored as a flat one whose third corner repeats the
    // second.
    for (const auto& line : wires.triangles) {
        EXPECT_NEAR(DistanceTo(line.p0, line.p1), 0.08f, 1e-5f);
        EXPECT_EQ(line.p1.x, line.p2.x) << "a line repeats its end";
        EXPECT_NEAR(DistanceTo((line.p0 + line.p1).Scaled(0.5f), centre), 0.0f, 1e-5f);
    }

    // The two sphere members must give the same shape, so both go through the same checks: 32
    // triangles with all 96 corners at the radius.
    for (const bool packView : {false, true}) {
        wires.triangles.clear();
        if (packView)
            engine->DebugRenderSphere(centre, 77, 4.0f, 0xFF00FF00, 1.0f);
        else
            engine->DebugSphere(centre, 4.0f, 0xFF00FF00, 1.0f);
        ASSERT_EQ(wires.triangles.size(), 32u);
        for (const auto& t : wires.triangles)
            for (const Vector3d* p : {&t.p0, &t.p1, &t.p2})
                EXPECT_NEAR(DistanceTo(*p, centre), 4.0f, 1e-4f);
    }

    // Boxes: as given, moved by a matrix, turned a quarter about z and placed.
    const Vector3d minimum{-1, -2, -3}, maximum{1, 2, 3};
    Matrix moved;
    moved.SetIdentity();
    // Row 3 of the matrix holds the translation, so x from -1 to 1 becomes 99 to 101 while y and z
    // stay.
    moved.m[3][0] = 100.0f;
    // The parts are x, y, z and w. A sine and cosine of 45 degrees make a 90 degree turn, which
    // swaps the box's extents in x and y: (1, 2, 3) becomes (2, 1, 3), and around (10, 20, 30)
    // that gives 8 to 12, 19 to 21 and 27 to 33.
    const Quaternion quarterAboutZ{0.0f, 0.0f, 0.70710678f, 0.70710678f};
    const struct {
        const char* member;
        std::function<void()> draw;
        Vector3d low, high;
    } boxes[] = {
        {"DebugBox", [&] { engine->DebugBox(minimum, maximum, 0, 0); }, {-1, -2, -3}, {1, 2, 3}},
        {"DebugWireBox",
         [&] { engine->DebugWireBox(minimum, maximum, moved, 0, 0); },
         {99, -2, -3},
         {101, 2, 3}},
        {"DebugOrientedBox",
         [&] { engine->DebugOrientedBox(minimum, maximum, centre, quarterAboutZ, 0, 0); },
         {8, 19, 27},
         {12, 21, 33}},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.member);
        wires.triangles.clear();
        box.draw();
        ASSERT_EQ(wires.triangles.size(), 12u);
        // Starts as an inside-out range, so the first corner replaces both ends and the result
        // covers exactly the corners seen.
        Vector3d low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const auto& t : wires.triangles)
            for (const Vector3d* p : {&t.p0, &t.p1, &t.p2}) {
                low.Set(std::min(low.x, p->x), std::min(low.y, p->y), std::min(low.z, p->z));
                high.Set(std::max(high.x, p->x), std::max(high.y, p->y), std::max(high.z, p->z));
            }
        // A tolerance is needed because the turned box goes through rounded rotation values.
        EXPECT_NEAR(low.x, box.low.x, 1e-4f);
        EXPECT_NEAR(low.y, box.low.y, 1e-4f);
        EXPECT_NEAR(low.z, box.low.z, 1e-4f);
        EXPECT_NEAR(high.x, box.high.x, 1e-4f);
        EXPECT_NEAR(high.y, box.high.y, 1e-4f);
        EXPECT_NEAR(high.z, box.high.z, 1e-4f);
    }

    // The cylinder of the sphere-pack view: 32 triangles between its base and its top.
    wires.triangles.clear();
    // Called on the queue directly with base z 10, height 4 and radius 2, so the top lies at z 14.
    wires.DebugCylinder({0, 0, 10}, 4.0f, 2.0f, 0, 0);
    ASSERT_EQ(wires.triangles.size(), 32u);
    for (const auto& t : wires.triangles)
        for (const Vector3d* p : {&t.p0, &t.p1, &t.p2}) {
            EXPECT_TRUE(p->z == 10.0f || p->z == 14.0f);
            // An upper limit and not an equality, so corners inside the rim are allowed as well.
            EXPECT_LE(std::hypot(p->x, p->y), 2.0f + 1e-5f);
        }

    engine->RenderDebugTris(0.25f);
    // With this flag on, the second call does not reach the queue. The journal therefore holds the
    // 0.25 step and nothing for 0.5.
    Core().SetRenderFlags(RenderCore::kSkipDebugWires);
    engine->RenderDebugTris(0.5f);
    EXPECT_THAT(journal, ElementsAre("RenderDebugWire 0.250000"));
}

} // namespace
