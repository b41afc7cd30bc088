// The scope overlay on a recording call table: its geometry on 1024 x 768 and 1600 x 1200 pages, the mask and
// ring drawn only above zoom 1 under one pushed render state, range ticks by zoom and target relation, and
// the beamballs bands; then the mask on the GL device, read back.
#include "vlclient/hud/HUDIndicatorDisplay.h"

#include "FakeClientObject.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/GlScreenPipeline.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Point = HUDIndicatorDisplay::Point;

// Answers "ui_null" and "beamballs" and keeps every quad with the render-state depth it was drawn at.
class RecordingThunk final : public MyThunk {
public:
    // One recorded call: the corners in the order they were passed and the depth of the
    // render-state stack at that moment.
    struct Quad {
        EngineHandle* material;
        ScreenVertex corners[4];
        int depth;
    };

    // Other names give null. The two handles are told apart by address alone, which is how the
    // tests check the material of a quad.
    EngineHandle* GetMaterial(InternedName name) override
    {
        if (name == InternedName("ui_null"))
            return &uiNull;
        if (name == InternedName("beamballs"))
            return &beamballs;
        return nullptr;
    }
    void DrawScreenQuad(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                        const ScreenVertex& third, const ScreenVertex& fourth, bool) override
    {
        // The depth is read during the call. A quad drawn before the push or after the pop would
        // therefore be kept with the lower number and fail the test.
        quads.push_back({material, {first, second, third, fourth}, RenderCore::Get()->GetStackDepth()});
    }
    // Counts flushes requested through the call table. The mask is expected to cause none and the
    // beamballs bands one.
    void RenderScreenPipelines() override { ++flushes; }

    EngineHandle uiNull{nullptr, EHT_MATERIAL};
    EngineHandle beamballs{nullptr, EHT_MATERIAL};
    std::vector<Quad> quads;
    int flushes = 0;
};

// The target relation and the range-tick test are the test's.
class TestDisplay final : public HUDIndicatorDisplay {
public:
    // With -1 the ticks are black and have no shadow. The tests expect green for 1 and red for 0,
    // both with a shadow.
    int32_t relation = -1;
    bool ticks = false;

protected:
    int32_t GetTargetRelation(ClientGameObject*) override { return relation; }
    bool WantsRangeTicks(ClientGameObject*) override { return ticks; }
};

// Puts the engine, the call table, a page and the overlay together. Sizes are set before Setup,
// because the geometry is computed from the page there and does not follow a later change until
// Rebuild.
struct HUDIndicatorDisplayTest : testing::Test {
    HUDIndicatorDisplayTest()
    {
        page->Attach(nullptr);
        // At a height of 768 the layout has scale 1, so the expected numbers are the unscaled
        // ones. The engine's screen gets the same size, as the beamballs bands are drawn without a
        // page.
        page->SetSize({1024, 768});
        engine->SetScreenWidth(1024.0f);
        engine->SetScreenHeight(768.0f);
        thunk = std::make_unique<RecordingThunk>();
        display.Setup(page);
    }
    ~HUDIndicatorDisplayTest() override { page->Detach(nullptr); }

    // Declared first, so it is made before the call table and destroyed after it.
    testkit::TestEngine engine;
    std::unique_ptr<RecordingThunk> thunk; // made after the engine: the call table the overlay reaches
    UIPage* page = new UIPage;
    TestDisplay display;
    hudtest::FakeClientObject avatar;
};

// The tolerance of a hundredth of a pixel absorbs the rounding of the sine and cosine products.
void ExpectPoint(const Point& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 0.01f);
    EXPECT_NEAR(actual.y, y, 0.01f);
}

// The radii scale with the page height: 340 at 768 becomes 340 * 1200 / 768 = 531.25 at 1200. The
// points are checked at the ends of the quadrant, where the angle is 0 or 90 degrees and the
// result can be worked out by hand.
TEST_F(HUDIndicatorDisplayTest, TheGeometryIsLaidOutForTheCentreAndScaledWithThePageHeight)
{
    EXPECT_EQ(display.GetOuterRadius(), 340.0f);
    EXPECT_EQ(display.GetOuterRadius() - display.GetRingWidth(), 300.0f);
    // Half the page plus a small offset: 512 + 1.5 across and 384 + 1 + 1.5 down.
    ExpectPoint(display.GetCentre(), 513.5f, 386.5f);
    const auto& mask = display.GetMaskQuads();
    const auto& ring = display.GetRingQuads();
    // Twelve steps, four quadrants and four corners make 192 points. A corner is found at step *
    // 16 + quadrant * 4 + corner.
    ASSERT_EQ(mask.size(), 12u * 16u);
    ASSERT_EQ(ring.size(), 12u * 16u);
    // The mask must fill the page up to its borders without reaching beyond them.
    for (const Point& p : mask) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768) << p.x << "," << p.y;
    }
    // Step 0 of the first quadrant ends on the right border at the centre's height; its last step starts
    // on the bottom border below the centre. Both fan around the bottom-right corner.
    ExpectPoint(mask[0], 853.5f, 386.5f);
    ExpectPoint(mask[2], 1024, 768);
    ExpectPoint(mask[3], 1024, 386.5f);
    // Index 176, the first quadrant's quad of the twelfth step.
    const size_t last = 11 * 16;
    ExpectPoint(mask[last + 1], 513.5f, 726.5f);
    ExpectPoint(mask[last + 2], 513.5f, 768);
    ExpectPoint(mask[last + 3], 1024, 768);
    // The other quadrants are mirrored: x, then y, then both.
    ExpectPoint(mask[4], 173.5f, 386.5f);
    // Points 4 to 7 are the second quad of step 0. Its far corner lies at x = 0 where the first
    // one has 1024.
    ExpectPoint(mask[6], 0, 768);
    ExpectPoint(mask[8], 853.5f, 386.5f);
    ExpectPoint(mask[10], 1024, 0);
    ExpectPoint(mask[14], 0, 0);
    // Ring quads run inner start, inner end, outer end, outer start.
    ExpectPoint(ring[0], 813.5f, 386.5f);
    // Inner radius 300 and outer radius 340 from the centre at 513.5 give 813.5 and 853.5.
    ExpectPoint(ring[3], 853.5f, 386.5f);
    ExpectPoint(ring[last + 2], 513.5f, 726.5f);
    ExpectPoint(ring[last + 1], 513.5f, 686.5f);

    page->SetSize({1600, 1200});
    // Changing the page size does not move the points; this call computes them anew.
    display.Rebuild();
    EXPECT_FLOAT_EQ(display.GetOuterRadius(), 531.25f);
    EXPECT_FLOAT_EQ(display.GetTickSpacing(), 531.25f * 0.05f);
    // The scale is 1200 / 768 = 1.5625. Across, the offset of 1.5 stays unscaled, while down, the
    // 1.5 is multiplied by the scale and the 1 is not.
    ExpectPoint(display.GetCentre(), 801.5f, 601.0f + 1.5f * 1.5625f);
}

// Three conditions keep the scope away, each tried alone: a zoom of at most 1, a free camera at
// zoom 4, and a missing avatar.
TEST_F(HUDIndicatorDisplayTest, TheMaskIsDrawnAboveZoomOneUnderOnePushedState)
{
    // Taken before drawing, so the test checks the change in depth and not an absolute number.
    const int depth = RenderCore::Get()->GetStackDepth();
    for (float zoom : {0.5f, 1.0f}) {
        avatar.zoom = zoom;
        display.Draw(&avatar, false);
    }
    avatar.zoom = 4.0f;
    display.Draw(&avatar, true);
    display.Draw(nullptr, false);
    EXPECT_TRUE(thunk->quads.empty()) << "no zoom, a free camera or no avatar draw nothing";

    // Just above the limit, which shows that the comparison is a strict one and that the mask does
    // not wait for a larger zoom.
    avatar.zoom = 1.01f;
    display.Draw(&avatar, false);
    // Twelve steps with four mask and four ring quads each, 96 in all.
    ASSERT_EQ(thunk->quads.size(), 12u * 8u);
    EXPECT_EQ(RenderCore::Get()->GetStackDepth(), depth) << "one push, one pop";
    EXPECT_EQ(thunk->flushes, 0) << "the engine's own pipelines are flushed, not the thunk's";
    for (size_t i = 0; i < thunk->quads.size(); ++i) {
        const auto& quad = thunk->quads[i];
        EXPECT_EQ(quad.depth, depth + 1);
        EXPECT_EQ(quad.material, &thunk->uiNull);
        EXPECT_EQ(quad.corners[0].z, 0.1f);
        EXPECT_EQ(quad.corners[0].rhw, 0.1f);
        EXPECT_EQ(quad.corners[2].u, 1.0f);
        EXPECT_EQ(quad.corners[2].v, 1.0f);
        // Within each group of eight, the four mask quads come first and the four ring quads
        // follow.
        const bool ring = i % 8 >= 4;
        // A ring quad is transparent at its two inner corners and opaque black at its two outer
        // ones, so it shades from clear to the black of the mask. Mask quads are black at all
        // four.
        const uint32_t expected[4] = {ring ? 0u : 0xFF000000, ring ? 0u : 0xFF000000, 0xFF000000, 0xFF000000};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(quad.corners[k].colour, expected[k]) << i << " " << k;
    }
}

// Ticks follow the 96 quads of the mask. Their spacing grows with the zoom, from 12.75 pixels at
// zoom 2 to 51 at zoom 8, and fewer steps are drawn there: 5 in place of 15.
TEST_F(HUDIndicatorDisplayTest, RangeTicksFollowTheZoomAndTheTargetRelation)
{
    const struct {
        float zoom;
        int32_t relation;
        int steps;     // tick steps drawn
        uint32_t tick; // the tick's colour
        bool shadow;
    } cases[] = {
        {2.0f, -1, 15, 0xAF000000, false},
        {8.0f, -1, 5, 0xAF000000, false},
        {2.0f, 1, 15, 0xAF00FF00, true},
        {2.0f, 0, 15, 0xAFFF0000, true},
    };
    display.ticks = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.relation);
        thunk->quads.clear();
        display.relation = c.relation;
        avatar.zoom = c.zoom;
        display.Draw(&avatar, false);
        // A shadowed tick is two quads, the shadow first and the coloured tick on top of it.
        const size_t perTick = c.shadow ? 2 : 1;
        // Each step has four ticks, one per direction. At zoom 2 this makes 96 + 60 = 156 quads
        // without shadows and 96 + 120 = 216 with them.
        ASSERT_EQ(thunk->quads.size(), 96u + c.steps * 4 * perTick);
        const float spacing = 0.75f * 17.0f * c.zoom * 0.5f;
        // Half the thickness of a tick: two pixels in all without a shadow and one pixel with it.
        const float hw = c.shadow ? 0.5f : 1.0f;
        for (int i = 1; i <= c.steps; ++i) {
            // The rightward tick is the first of its step, and with a shadow it is the second quad
            // of the pair. Step 2 with shadows gives 96 + 8 + 1 = 105, and its shadow is 104.
            const size_t right = 96 + (i - 1) * 4 * perTick + (perTick - 1);
            const auto& quad = thunk->quads[right];
            const float t = i * spacing;
            // Half the length. Steps 5, 10 and 15 are the long marks.
            const float length = i % 5 == 0 ? 10.0f : 4.0f;
            EXPECT_NEAR(quad.corners[0].x, 513.5f + t - hw, 1e-3f) << i;
            EXPECT_NEAR(quad.corners[2].x, 513.5f + t + hw, 1e-3f) << i;
            EXPECT_NEAR(quad.corners[0].y, 386.5f - length, 1e-3f) << i;
            EXPECT_NEAR(quad.corners[2].y, 386.5f + length, 1e-3f) << i;
            EXPECT_EQ(quad.corners[0].colour, c.tick);
            if (c.shadow) {
                const auto& shadow = thunk->quads[right - 1];
                // The shadow stays black whatever the relation, and reaches a quarter pixel beyond
                // the tick.
                EXPECT_EQ(shadow.corners[0].colour, 0xAF000000u);
                EXPECT_NEAR(shadow.corners[0].x, quad.corners[0].x - 0.25f, 1e-3f);
                EXPECT_NEAR(shadow.corners[2].y, quad.corners[2].y + 0.25f, 1e-3f);
            }
        }
        // The last tick of the list is the upward one of the last step.
        const auto& up = thunk->quads.back();
        // The upward tick lies flat, so here the half thickness counts vertically.
        EXPECT_NEAR(up.corners[0].y, 386.5f - c.steps * spacing - hw, 1e-3f);
    }
    EXPECT_FLOAT_EQ(0.75f * 17.0f * 2.0f * 0.5f, 12.75f);
}

// The percentage is limited to 0 to 100 before it is turned into a height. On this screen 100
// gives bands of 96 pixels and 50 gives 48, so 250 draws the same as 100 and -20 gives no height.
TEST_F(HUDIndicatorDisplayTest, BeamballsBandsFollowTheClampedPercent)
{
    const int depth = RenderCore::Get()->GetStackDepth();
    const struct {
        float percent;
        float band;
    } cases[] = {{-20.0f, 0.0f}, {50.0f, 48.0f}, {100.0f, 96.0f}, {250.0f, 96.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        thunk->quads.clear();
        thunk->flushes = 0;
        DrawBeamballsOverlay(c.percent, 25.0f, 0x1E252525, 0x7F030303);
        // Both quads are submitted even when the bands have no height, so the count is the same in
        // the four cases.
        ASSERT_EQ(thunk->quads.size(), 2u);
        // Unlike the mask, the bands flush through the call table, once for the pair.
        EXPECT_EQ(thunk->flushes, 1);
        EXPECT_EQ(RenderCore::Get()->GetStackDepth(), depth);
        const auto& top = thunk->quads[0];
        const auto& bottom = thunk->quads[1];
        EXPECT_EQ(top.material, &thunk->beamballs);
        EXPECT_EQ(top.depth, depth + 1);
        EXPECT_EQ(top.corners[0].y, 0.0f);
        EXPECT_EQ(top.corners[1].x, 1024.0f);
        // Corners 0 and 1 are on the upper edge of a quad, and 2 and 3 on the lower one. The top
        // band therefore starts at 0 and the bottom band ends at 768.
        EXPECT_FLOAT_EQ(top.corners[2].y, c.band);
        EXPECT_FLOAT_EQ(bottom.corners[0].y, 768.0f - c.band);
        EXPECT_EQ(bottom.corners[2].y, 768.0f);
        // The third argument is the colour towards the middle of the screen and the fourth the one
        // at its edge. The bottom band has them the other way round, so both are darkest at the
        // border.
        EXPECT_EQ(top.corners[0].colour, 0x7F030303u) << "dark at the screen edge";
        EXPECT_EQ(top.corners[3].colour, 0x1E252525u);
        EXPECT_EQ(bottom.corners[0].colour, 0x1E252525u);
        EXPECT_EQ(bottom.corners[3].colour, 0x7F030303u);
        EXPECT_EQ(top.corners[0].z, 0.01f);
        EXPECT_EQ(top.corners[0].rhw, 0.01f);
    }
}

// Drawing has to tolerate an overlay that was not set up and one that was cleared after Setup.
// Both are called directly, without the zoom check in Draw.
TEST_F(HUDIndicatorDisplayTest, WithoutThePageOrTheMaterialNothingIsDrawn)
{
    HUDIndicatorDisplay unbound;
    unbound.DrawMask();
    unbound.DrawRangeTicks(2.0f, 1);
    // Also empties the stored points, which is why the mask has nothing left to draw.
    display.Clear();
    display.DrawMask();
    EXPECT_TRUE(thunk->quads.empty());
    EXPECT_TRUE(display.GetMaskQuads().empty());
}

// Draws the mask on a real device and reads the picture back, which shows what the recorded
// corners cannot: that blending and winding give a black surround, a clear middle and a shaded
// ring.
TEST(HUDIndicatorDisplayGlTest, TheMaskIsBlackOutsideTheCircleClearInsideAndShadedInTheRing)
{
    using testkit::kSize;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    ASSERT_TRUE(device);
    testkit::Run run;
    {
        // The inner block ends the engine and its helpers before the pixels are judged, while the
        // device declared outside still exists.
        testkit::TestEngine engine;
        engine->SetScreenWidth(float(kSize));
        engine->SetScreenHeight(float(kSize));
        RenderCore::Get()->SetDevice(device.get());
        testkit::UiNullMaterials materials;
        testkit::GlScreenPipeline pipeline(*device);

        auto* page = new UIPage;
        page->Attach(nullptr);
        page->SetSize({int32_t(kSize), int32_t(kSize)});
        HUDIndicatorDisplay display;
        display.Setup(page);
        // White background, so black pixels must come from the mask and white ones were left alone
        // or covered by something fully transparent.
        run(device->Clear(platform::kClearTarget, 0xFFFFFFFF, 1.0f, 0));
        run(device->BeginScene());
        // Called directly, since no avatar or zoom is needed to test the picture.
        display.DrawMask();
        run(device->EndScene());
        testkit::ReadFront(*device, run);
        // The render core lets go of the device here, before the engine is torn down and the
        // device is destroyed.
        RenderCore::Get()->SetDevice(nullptr);
        EXPECT_GT(pipeline.flushes, 0);
        page->Detach(nullptr);
    }
    // Fatal, because the lookups below index into these pixels.
    ASSERT_EQ(run.pixels.size(), size_t(kSize) * kSize);
    // On a 64-pixel page: centre (33.5, 33.1), outer radius 28.3, inner radius 25.
    for (auto [x, y] : {std::pair{1u, 1u}, std::pair{62u, 1u}, std::pair{1u, 62u}, std::pair{62u, 62u}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), 0x000000))
            << x << "," << y << " " << std::hex << run.At(x, y);
    // The second probe at x = 20 is about 13 pixels left of the centre and so well within the
    // inner radius of 25.
    EXPECT_TRUE(testkit::Near(run.At(33, 33), 0xFFFFFF)) << std::hex << run.At(33, 33);
    EXPECT_TRUE(testkit::Near(run.At(20, 33), 0xFFFFFF)) << std::hex << run.At(20, 33);
    // Half-way through the ring, on the axis right of the centre: a grey between the two.
    const uint32_t ring = run.At(60, 33) & 0xFF;
    // Pixel 60 lies about 27 pixels right of the centre, between the radii 25 and 28.3. One
    // channel is enough for a grey, and the wide bounds leave room for differences in rounding
    // between drivers.
    EXPECT_GT(ring, 0x20u) << std::hex << run.At(60, 33);
    EXPECT_LT(ring, 0xE0u) << std::hex << run.At(60, 33);
}

} // namespace
