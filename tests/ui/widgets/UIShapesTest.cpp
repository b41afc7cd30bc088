// Shape tests: the rectangle's lines and strip, the ellipse's arc points and ring quads with their alphas,
// and the poly line's line strip and its band quads, plain or textured by an image style.
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIClock.h"
#include "ui/widgets/UIEllipse.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIPolyLine.h"
#include "ui/widgets/UIRectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testkit::FakeTextureCanvas;
using testkit::RecordedCall;
using testkit::RecordingCanvas;

namespace {

class UIShapesTest : public ::testing::Test {
protected:
    // Creates the shape on the heap, attaches it and records it, so the destructor can pair each
    // Attach with a Detach.
    template <typename T> T& Make(UIPoint size)
    {
        auto* shape = new T;
        shape->Attach(nullptr);
        shape->SetSize(size);
        owned.push_back(shape);
        return *shape;
    }
    // The body runs before fresh is destroyed, so the shapes are detached while the manager still
    // stands.
    ~UIShapesTest() override
    {
        for (UIWidget* shape : owned)
            shape->Detach(nullptr);
    }

    testkit::FreshUIManager fresh;
    RecordingCanvas canvas;
    std::vector<UIWidget*> owned;
};

// Also accepts a UIImageFrame, since a frame can carry a source of its own. The rectangle holds
// left, top, right and bottom, not a width and height. Returning the fragment lets it be passed
// straight to AddChild.
UIImageFragment* MakeFragment(UIImageFragment* fragment, UICanvas* source, UIRect rect)
{
    fragment->SetSource(source);
    fragment->SetSourceRect(rect);
    return fragment;
}

} // namespace

TEST_F(UIShapesTest, RectangleDrawsALineForThinSizesAndAClosedStripOtherwise)
{
    struct Case {
        UIPoint size;
        RecordedCall::Kind kind;
        std::vector<float> points;
    };
    // A size of 1 in one direction gives one line over the full length, ending at 10 or 7. The
    // outline instead runs through the last pixels, so 10 by 5 turns at 9 and 4, and it repeats
    // the first point to close.
    const Case cases[] = {
        {{10, 1}, RecordedCall::Lines, {0, 0, 10, 0}},
        {{1, 7}, RecordedCall::Lines, {0, 0, 0, 7}},
        {{10, 5}, RecordedCall::LineStrip, {0, 0, 9, 0, 9, 4, 0, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        canvas.Clear();
        Make<UIRectangle>(c.size).Render(canvas);
        ASSERT_EQ(canvas.Calls().size(), 1u);
        EXPECT_EQ(canvas.Calls()[0].kind, c.kind);
        EXPECT_EQ(canvas.Calls()[0].points, c.points);
    }
    // The canvas is not cleared here, so the count of 1 is the call of the last case and the zero
    // width added nothing.
    Make<UIRectangle>({0, 5}).Render(canvas);
    EXPECT_EQ(canvas.Calls().size(), 1u);
}

TEST_F(UIShapesTest, QuarterArcStepsClockwiseFromTheRightAndEndsExactlyAtTheEndAngle)
{
    auto& ellipse = Make<UIEllipse>({40, 20}); // radius 20 from the larger side, centred at (20, 20)
    // Arc limits are fractions of a full turn, so 0.25 stands for 0.25 * 6.283 = 1.57075.
    ASSERT_TRUE(ellipse.SetProperty("ArcEnd", u"0.25"));
    ellipse.Render(canvas);
    ASSERT_EQ(canvas.Calls().size(), 1u);
    const std::vector<float>& points = canvas.Calls()[0].points;
    // Fifteen angles from 0 while below 1.57075 (the sixteenth step lands on it), then the end angle.
    ASSERT_EQ(points.size(), 2u * 16);
    EXPECT_FLOAT_EQ(points[0], 40.0f);
    EXPECT_FLOAT_EQ(points[1], 20.0f);
    // One sixtieth of the turn of 6.283 used by the ellipse.
    const float step = 0.104716666f;
    EXPECT_NEAR(points[2], 20.0f * (std::cos(step) + 1.0f), 1e-4f);
    EXPECT_NEAR(points[3], 20.0f * (std::sin(step) + 1.0f), 1e-4f);
    const float end = 0.25f * 6.283f;
    // The sixteenth point is at indexes 30 and 31. It is computed from the end angle itself, so
    // the arc does not stop one step short.
    EXPECT_NEAR(points[30], 20.0f * (std::cos(end) + 1.0f), 1e-4f);
    EXPECT_NEAR(points[31], 40.0f, 1e-4f); // the bottom point

    canvas.Clear();
    ASSERT_TRUE(ellipse.SetProperty("ArcBegin", u"0.25")); // begin not below end: nothing
    ellipse.Render(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(UIShapesTest, RingQuadsJoinInnerAndOuterPointsWithTheirAlphas)
{
    auto& ellipse = Make<UIEllipse>({40, 40});
    ASSERT_TRUE(ellipse.SetProperty("Thickness", u"30")); // inner radius 20 - 30 becomes 0: a filled disc
    ellipse.Render(canvas);
    const auto quads = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_EQ(quads.size(), 60u); // 61 angle pairs (the last at the end angle)
    for (const RecordedCall& quad : quads) {
        // Corners 0 and 2 lie on the inner edge and 1 and 3 on the outer one. With an inner radius
        // of 0 the inner corners all fall on the centre.
        EXPECT_EQ(quad.corners[0], (UIFloatPoint{20, 20}));
        EXPECT_EQ(quad.corners[2], (UIFloatPoint{20, 20}));
        for (const UIColor& color : quad.colors)
            EXPECT_EQ(color.a, 255);
    }
    // Angle 0 points right, so the first outer point is 20 + 20 = 40 across at the height of the
    // centre.
    EXPECT_EQ(quads[0].corners[1], (UIFloatPoint{40, 20}));

    // Widget opacity 0.5 drawn on a canvas at 0.5, inner opacity 0: the ring fades to its inner edge.
    canvas.Clear();
    ellipse.SetOpacity(0.5f);
    ASSERT_TRUE(ellipse.SetProperty("InnerRadiusOpacity", u"0"));
    canvas.SetOpacity(0.5f);
    ellipse.Render(canvas);
    const auto faded = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_FALSE(faded.empty());
    EXPECT_EQ(faded[0].colors[0].a, 0);
    // The outer alpha is 0.5 * 255 = 127.5, rounded to 128. It holds the widget's opacity alone;
    // with the canvas's half multiplied in as well it would be near 64.
    EXPECT_EQ(faded[0].colors[1].a, 128);

    // Opacity 0 draws nothing instead of dividing by it.
    canvas.Clear();
    ellipse.SetOpacity(0.0f);
    ellipse.Render(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(UIShapesTest, ColourChangesRecolourBothEdgesOfTheRing)
{
    auto& ellipse = Make<UIEllipse>({20, 20});
    ASSERT_TRUE(ellipse.SetProperty("Thickness", u"4"));
    ASSERT_TRUE(ellipse.SetProperty("InnerRadiusColor", u"#00FF00"));
    // A text that is not a colour is refused, and the green set before it survives, as the next
    // render shows.
    EXPECT_FALSE(ellipse.SetProperty("InnerRadiusColor", u"green"));
    ellipse.Render(canvas);
    // Colour 0 belongs to the inner edge and colour 1 to the outer, which keeps its default white.
    EXPECT_EQ(canvas.CallsOf(RecordedCall::QuadColored)[0].colors[0], (UIColor{0, 255, 0, 255}));
    EXPECT_EQ(canvas.CallsOf(RecordedCall::QuadColored)[0].colors[1], (UIColor{255, 255, 255, 255}));

    canvas.Clear();
    // Setting Color overwrites the inner edge too, so a separate inner colour has to be set after
    // it.
    ASSERT_TRUE(ellipse.SetProperty("Color", u"#FF0000")); // what a colour effector does
    ellipse.Render(canvas);
    const auto quads = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_FALSE(quads.empty());
    for (const UIColor& color : quads[0].colors)
        EXPECT_EQ(color, UIColor::red);
}

TEST_F(UIShapesTest, PolyLineDrawsAStripOrOneQuadPerSegmentOfNonZeroLength)
{
    auto& line = Make<UIPolyLine>({20, 20});
    line.AddPoint({0, 0});
    line.Render(canvas);
    EXPECT_TRUE(canvas.Calls().empty()); // one point draws nothing

    // The point (10, 0) comes twice, which makes a segment of no length. The strip keeps both
    // points, while the band below skips that segment and draws two quads from four points.
    line.AddPoints({{10, 0}, {10, 0}, {10, 10}});
    line.Render(canvas);
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].kind, RecordedCall::LineStrip);
    EXPECT_EQ(canvas.Calls()[0].points, (std::vector<float>{0, 0, 10, 0, 10, 0, 10, 10}));

    canvas.Clear();
    // A thickness of 2 switches the drawing from the strip to one quad per segment.
    ASSERT_TRUE(line.SetProperty("Thickness", u"2"));
    line.SetOpacity(0.5f);
    canvas.Translate(100, 50);
    line.Render(canvas);
    const auto quads = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_EQ(quads.size(), 2u);
    // Corners 0 and 1 are the start and end on one side, 2 and 3 those on the other, each half the
    // thickness away. For the segment from (0, 0) to (10, 0), moved by (100, 50), this gives y 51
    // and 49. The corners therefore already include the canvas translation.
    EXPECT_EQ(quads[0].corners, (UIQuadPoints{{{100, 51}, {110, 51}, {100, 49}, {110, 49}}}));
    // The downward segment at x 10 is widened sideways, to 109 and 111.
    EXPECT_EQ(quads[1].corners, (UIQuadPoints{{{109, 50}, {109, 60}, {111, 50}, {111, 60}}}));
    EXPECT_EQ(quads[0].colors[3], (UIColor{255, 255, 255, 128}));
    EXPECT_EQ(quads[0].image, nullptr);

    canvas.Clear();
    line.InsertPoint(0, {-10, 0}); // a new first segment
    line.Render(canvas);
    EXPECT_EQ(canvas.CallsOf(RecordedCall::QuadColored).size(), 3u);
}

TEST_F(UIShapesTest, PolyLineBandMapsEachFragmentOfTheCurrentFrameOverEveryQuad)
{
    auto* wide = new FakeTextureCanvas("wide", 64, 32);
    auto* strip = new FakeTextureCanvas("strip", 100, 50);
    // A width of 0 cannot be divided by, so this source has no usable texture coordinates.
    auto* empty = new FakeTextureCanvas("empty", 0, 16);
    // Two frames over one second: the plain first frame at tick 0, the composed second one from tick 30.
    auto* style = new UIImageStyle;
    style->AddChild(MakeFragment(new UIImageFrame, wide, {0, 0, 32, 16}));
    auto* composed = new UIImageFrame;
    // This frame has no source of its own and holds four fragments, of which two can be drawn.
    // Their order is the drawing order checked below.
    composed->AddChild(MakeFragment(new UIImageFragment, strip, {10, 5, 60, 25}));
    composed->AddChild(MakeFragment(new UIImageFragment, nullptr, {0, 0, 8, 8}));
    composed->AddChild(MakeFragment(new UIImageFragment, empty, {0, 0, 8, 8}));
    composed->AddChild(MakeFragment(new UIImageFragment, wide, {32, 16, 64, 32}));
    style->AddChild(composed);

    auto& line = Make<UIPolyLine>({20, 20});
    line.SetStyle(style);
    line.AddPoints({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_TRUE(line.SetProperty("Thickness", u"2"));
    line.SetColor(UIColor::red);
    line.Render(canvas);
    auto quads = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_EQ(quads.size(), 2u);
    for (const RecordedCall& quad : quads) {
        EXPECT_EQ(quad.image, wide);
        // Texture coordinates are the source rectangle divided by the canvas size: 32 / 64 and 16
        // / 32 both give 0.5.
        EXPECT_EQ(quad.texCoords, (UIQuadPoints{{{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}}));
        // The line's colour is kept on a textured band, where it tints the image.
        EXPECT_EQ(quad.colors[0], UIColor::red);
    }

    // The sourceless and the empty fragment are skipped; the other two draw the whole band in turn.
    canvas.Clear();
    // 40 ticks is past the change at 30, so the composed frame is current.
    UIClock::Instance().Advance(40);
    line.Render(canvas);
    quads = canvas.CallsOf(RecordedCall::QuadColored);
    // Two drawable fragments times two segments. Quads 0 and 1 are the strip over the whole band,
    // and 2 and 3 are wide over the same band.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].image, strip);
    EXPECT_EQ(quads[1].image, strip);
    // Here 10 / 100 and 5 / 50 give 0.1, 60 / 100 gives 0.6, and 25 / 50 gives 0.5.
    EXPECT_EQ(quads[1].texCoords, (UIQuadPoints{{{0.1f, 0.1f}, {0.6f, 0.1f}, {0.1f, 0.5f}, {0.6f, 0.5f}}}));
    // Both are the second segment, each drawn for a different fragment.
    EXPECT_EQ(quads[1].corners, quads[3].corners);
    EXPECT_EQ(quads[3].image, wide);
    EXPECT_EQ(quads[3].texCoords, (UIQuadPoints{{{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}, {1, 1}}}));

    // A style without frames leaves the band untextured.
    canvas.Clear();
    line.SetStyle(new UIImageStyle);
    line.Render(canvas);
    quads = canvas.CallsOf(RecordedCall::QuadColored);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].image, nullptr);
}
