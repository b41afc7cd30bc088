// Canvas state and blit geometry on the recording canvas.
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

using testkit::RecordedCall;
using testkit::RecordingCanvas;

namespace {

// Corners come in the order top left, top right, bottom left, bottom right. The small tolerance
// absorbs the rounding of rotated and scaled points.
void ExpectPoints(const UIQuadPoints& actual, const UIQuadPoints& expected)
{
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

} // namespace

TEST(UICanvas, BlitOutsideOrTouchingTheClipDrawsNothing)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(canvas.ClipIntersect(100, 100, 200, 200));
    // Rectangles that merely share an edge do not overlap: the second one ends at 50 + 50 = 100,
    // exactly where the clip begins.
    const struct {
        UIPoint destination;
        UIPoint size;
    } outside[] = {
        {{0, 0}, {50, 50}},    // far away
        {{50, 120}, {50, 10}}, // right edge touches clipLeft
        {{200, 120}, {5, 5}},  // left edge touches clipRight
        {{120, 90}, {10, 10}}, // bottom edge touches clipTop
    };
    for (const auto& c : outside)
        EXPECT_FALSE(canvas.BltFrom(nullptr, {0, 0}, c.destination, c.size));
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(UICanvas, ClippedBlitStartsItsTextureAtTheOffsetDividedByTheScale)
{
    RecordingCanvas canvas;
    testkit::FakeTextureCanvas image("img", 20, 10);
    // At scale 2 the 20 by 10 image fills a destination of 40 by 20. The destination and the clip
    // are given in canvas units and are not scaled themselves.
    canvas.SetScale(2.0f, 2.0f);
    ASSERT_TRUE(canvas.ClipIntersect(10, 0, 100, 100));

    ASSERT_TRUE(canvas.BltFrom(&image, {0, 0}, {0, 0}, {40, 20}));
    ASSERT_EQ(canvas.Calls().size(), 1u);
    const RecordedCall& quad = canvas.Calls()[0];
    EXPECT_EQ(quad.image, &image);
    ExpectPoints(quad.corners, {{{10, 0}, {40, 0}, {10, 20}, {40, 20}}});
    // The clip cuts 10 units off the left. Divided by the scale that is 5 texels, and 5 of 20
    // gives 0.25. The right edge is 40 / 2 = 20 texels, hence 1.
    ExpectPoints(quad.texCoords, {{{0.25f, 0}, {1, 0}, {0.25f, 1}, {1, 1}}});
}

TEST(UICanvas, TranslationMovesOriginAndTransformTogether)
{
    RecordingCanvas canvas;
    testkit::FakeTextureCanvas image("img", 100, 100);
    canvas.Translate(5, 7);
    ASSERT_TRUE(canvas.ClipIntersect(0, 0, 10, 10)); // (5,7)-(15,17) on the canvas
    EXPECT_EQ(canvas.GetState().ClipRect(), (UIRect{5, 7, 15, 17}));

    // Source point (30, 40): the part clipped off the top-left moves the source rectangle with it.
    ASSERT_TRUE(canvas.BltFrom(&image, {30, 40}, {-2, -3}, {20, 20}));
    const RecordedCall& quad = canvas.Calls().back();
    ExpectPoints(quad.corners, {{{5, 7}, {15, 7}, {5, 17}, {15, 17}}});
    // The destination (-2, -3) lands at (3, 4), so the clip at (5, 7) cuts 2 columns and 3 rows.
    // The source then starts at (32, 43), and the 10 by 10 part that is left ends at (42, 53),
    // each divided by 100.
    ExpectPoints(quad.texCoords, {{{0.32f, 0.43f}, {0.42f, 0.43f}, {0.32f, 0.53f}, {0.42f, 0.53f}}});
}

TEST(UICanvas, RotationSwitchesClippingOffUntilThePop)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(canvas.ClipIntersect(0, 0, 10, 10));
    // Saves the unrotated state together with its clip, which the pop below brings back.
    canvas.PushState();
    canvas.Rotate(0.25f); // a quarter turn: (x, y) -> (-y, x)
    EXPECT_TRUE(canvas.GetState().clipOff);
    // This lies wholly outside the 10 by 10 clip, so it can only be drawn because clipping is off.
    ASSERT_TRUE(canvas.BltFrom(nullptr, {0, 0}, {20, 30}, {5, 5}));
    ExpectPoints(canvas.Calls().back().corners, {{{-30, 20}, {-30, 25}, {-35, 20}, {-35, 25}}});

    // A translation under the rotation moves along the rotated axes.
    canvas.Translate(10, 0);
    float x = 0;
    float y = 0;
    // The origin is first moved to (10, 0), and the quarter turn then takes that to (0, 10).
    canvas.TransformPoint(x, y);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_NEAR(y, 10.0f, 1e-4f);

    canvas.PopState();
    EXPECT_FALSE(canvas.GetState().clipOff);
    // The same blit as above is refused now that the clip is back.
    EXPECT_FALSE(canvas.BltFrom(nullptr, {0, 0}, {20, 30}, {5, 5}));
}

TEST(UICanvas, PopTellsTheDeviceOnlyWhenTransformActiveChanges)
{
    RecordingCanvas canvas;
    canvas.PushState();
    canvas.PushState();
    canvas.SetTransformActive(true);
    canvas.PopState(); // back to false: the device hears it before the state is restored
    canvas.PopState(); // unchanged: no call
    canvas.PopState(); // empty stack: nothing
    EXPECT_EQ(canvas.Transcript(),
              (std::vector<std::string>{"SetTransformActive true", "SetTransformActive false"}));
    // The surplus pop must not take the depth below zero.
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

TEST(UICanvas, DefaultClipAdmitsAnyScreenPosition)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(canvas.BltFrom(nullptr, {0, 0}, {-4000, 7680}, {3840, 2160}));
    ExpectPoints(canvas.Calls().back().corners, {{{-4000, 7680}, {-160, 7680}, {-4000, 9840}, {-160, 9840}}});
    // Far beyond any screen the default clip still cuts, and extreme positions do not overflow.
    ASSERT_TRUE(canvas.BltFrom(nullptr, {0, 0}, {2147000, 0}, {2000, 10}));
    // The default clip ends at 2147483, so the right edge is cut there and does not reach 2147000
    // + 2000 = 2149000.
    ExpectPoints(canvas.Calls().back().corners, {{{2147000, 0}, {2147483, 0}, {2147000, 10}, {2147483, 10}}});
    EXPECT_FALSE(canvas.BltFrom(nullptr, {0, 0}, {2147483, 0}, {2000, 10}));
    // The right edge would be 4147483000, more than a 32-bit int can hold. It must not wrap round
    // to a position inside the clip.
    EXPECT_FALSE(canvas.BltFrom(nullptr, {0, 0}, {2147483000, 0}, {2000000000, 10}));
}

TEST(UICanvas, ClipIntersectKeepsTheClipWhenThereIsNoOverlap)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(canvas.ClipIntersect(0, 0, 100, 100));
    // A failed intersection returns false and leaves the old clip in force, so a caller has to
    // check the result before drawing.
    EXPECT_FALSE(canvas.ClipIntersect(100, 0, 150, 50)); // touching
    EXPECT_FALSE(canvas.ClipIntersect(-50, -50, -10, -10));
    EXPECT_EQ(canvas.GetState().ClipRect(), (UIRect{0, 0, 100, 100}));
    ASSERT_TRUE(canvas.ClipIntersect(50, -20, 150, 30));
    EXPECT_EQ(canvas.GetState().ClipRect(), (UIRect{50, 0, 100, 30}));
}

TEST(UICanvas, FillRectUsesItsColourAndRestoresTheState)
{
    RecordingCanvas canvas;
    // A marker value that shows whether the fill puts the caller's colour back.
    canvas.GetState().colorR = 9;
    canvas.SetOpacity(0.5f);
    ASSERT_TRUE(canvas.FillRect({10, 20, 30, 40}, {1, 2, 4, 6}));
    // The fill's own alpha of 40 is used as given. The opacity of 0.5 set above does not reduce
    // it.
    EXPECT_EQ(canvas.Transcript().back(),
              "Quad - (1,2)(4,2)(1,6)(4,6) uv(0,0)(0,0)(0,0)(0,0) rgba 10,20,30,40");
    EXPECT_EQ(canvas.GetState().colorR, 9);
    EXPECT_EQ(canvas.GetState().colorA, 128);
}

TEST(UICanvas, OpacityGivesTheAlphaByte)
{
    // The alpha is the opacity times 255, rounded and limited to 0 to 255: 0.5 gives 127.5 and so
    // 128, and 0.003 gives 0.765 and so 1. The opacity itself is stored without limits, so 1.5
    // reads back as 1.5.
    const struct {
        float opacity;
        int alpha;
    } cases[] = {{1.0f, 255}, {1.5f, 255}, {0.0f, 0},   {-1.0f, 0},
                 {0.5f, 128}, {0.25f, 64}, {0.001f, 0}, {0.003f, 1}};
    UICanvasState state;
    for (const auto& c : cases) {
        state.SetOpacity(c.opacity);
        EXPECT_EQ(state.colorA, c.alpha) << c.opacity;
        EXPECT_EQ(state.opacity, c.opacity);
    }
}

TEST(UICanvas, FlushCountsSinceTheFrameBegan)
{
    RecordingCanvas canvas;
    canvas.Flush();
    canvas.Flush();
    EXPECT_EQ(canvas.GetFlushCount(), 2);
    EXPECT_TRUE(canvas.BeginFrame());
    EXPECT_EQ(canvas.GetFlushCount(), 0);
}

TEST(UICanvas, ClipSegment)
{
    const UIRect rect{0, 0, 10, 10};
    // In the row that passes outside the corner, the line from (-5, 5) to (5, 20) is already at y
    // = 12.5 when it reaches x = 0, below the rectangle. Each end alone would not rule it out on
    // the same side.
    const struct {
        float in[4];
        bool visible;
        float out[4];
    } cases[] = {
        {{1, 1, 9, 9}, true, {1, 1, 9, 9}},
        {{-5, 5, 5, 5}, true, {0, 5, 5, 5}},    // enters from the left
        {{5, -10, 5, 20}, true, {5, 0, 5, 10}}, // crosses top and bottom
        {{-5, 5, 15, 5}, true, {0, 5, 10, 5}},  // crosses left and right
        {{-5, -5, 15, 15}, true, {0, 0, 10, 10}},
        {{-5, 1, -1, 9}, false, {}}, // wholly left
        {{-5, 5, 5, 20}, false, {}}, // passes outside the corner
        {{11, 0, 20, 10}, false, {}},
    };
    for (const auto& c : cases) {
        // ClipSegment changes its arguments in place, so it works on copies and the table stays as
        // written.
        float x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        ASSERT_EQ(UICanvas::ClipSegment(x1, y1, x2, y2, rect), c.visible) << c.in[0] << "," << c.in[1];
        // The end points are checked only for a visible segment. For a rejected one the test
        // expects nothing of them.
        if (c.visible) {
            EXPECT_FLOAT_EQ(x1, c.out[0]);
            EXPECT_FLOAT_EQ(y1, c.out[1]);
            EXPECT_FLOAT_EQ(x2, c.out[2]);
            EXPECT_FLOAT_EQ(y2, c.out[3]);
        }
    }
}

TEST(UICanvas, RenderTargetIsHeldByReference)
{
    RecordingCanvas canvas;
    // With no target set there is nothing to wait for, so the canvas reports ready.
    EXPECT_TRUE(canvas.IsRenderTargetReady());
    auto* target = new testkit::FakeTextureCanvas("target", 8, 8);
    canvas.SetRenderTarget(target);
    // A new object starts at zero, so the canvas holds the only reference and the test must not
    // use the pointer once the target is replaced.
    EXPECT_EQ(target->GetReferenceCount(), 1);
    EXPECT_FALSE(canvas.IsRenderTargetReady());
    canvas.SetRenderTarget(nullptr); // the last reference: the target goes
    EXPECT_EQ(canvas.GetRenderTarget(), nullptr);
}
