// The overlay draw context and its 2D transform: world to pixels, exact quarter turns, scaling after a move,
// icons kept upright on a turned map, quads against the screen, and the hit-area tests.
#include "vlclient/map/OverlayContext.h"

#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the path from world coordinates to pixels: the context scales about its centre and flips
// y, its transform turns and moves the result, and quads built from it are tested against the
// screen and against points. Most expected values are worked out by hand from round numbers. This
// helper compares a point by coordinate, and its default tolerance of zero demands exact equality,
// so callers pass a tolerance where sines, cosines or round trips leave rounding errors.
void ExpectPoint(const OverlayPoint& actual, float x, float y, float tolerance = 0.0f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(OverlayContextTest, AFreshContextMapsTheWorldOriginToPixelOneOne)
{
    OverlayContext context;
    ExpectPoint(context.WorldToScreen({0, 0}), 1, 1);
    ExpectPoint(context.WorldToScreen({1, 0}), 2, 1);
    ExpectPoint(context.WorldToScreen({0, 1}), 1, 0); // north is up
}

TEST(OverlayContextTest, AScreenRectangleCentresTheWorldAndSpansItAtTheZoom)
{
    OverlayContext context;
    context.zoom = 4.0f;
    context.pixelsPerUnit = 0.25f;
    context.worldCenterX = 1000.0f;
    context.worldCenterY = 2000.0f;
    // Zoom and centre are set before this call because worldRect is read straight after it. Half
    // the 200-pixel width at 4 units a pixel is 400 units, so the left edge is 1000 - 400 = 600
    // and the top edge 2000 + 400 = 2400.
    context.SetScreenRect({100, 50, 300, 250});
    EXPECT_EQ(context.screenCenterX, 200.0f);
    EXPECT_EQ(context.screenCenterY, 150.0f);
    EXPECT_EQ(context.worldRect.x0, 600.0f);
    EXPECT_EQ(context.worldRect.y1, 2400.0f);
    ExpectPoint(context.WorldToScreen({1000, 2000}), 200, 150);
    // Map pixels count from the rectangle's own corner: 40 units east is 10 pixels, added to the
    // half width of 100. On the screen the same point would be at x 210.
    ExpectPoint(context.WorldToMapPixel({1040, 1960}), 110, 110);
    // Margins in world orientation: the south margin moves the bottom edge down when negative.
    const OverlayRect screen = context.WorldRectToScreen({1000, 2000, 1000, 2000}, {-8, -8, 8, 8});
    // The world rectangle is a single point at pixel (200, 150), so the margins alone give the
    // 16-pixel square around it.
    EXPECT_EQ(screen.x0, 192.0f);
    EXPECT_EQ(screen.y0, 142.0f);
    EXPECT_EQ(screen.x1, 208.0f);
    EXPECT_EQ(screen.y1, 158.0f);
    // The passed rectangle replaces the context's own: its middle (100, 100) stands for the world
    // centre, though the context has that at (200, 150).
    const OverlayRect whole{0, 0, 200, 200};
    ExpectPoint(context.ScreenToWorldIn(whole, {100, 100}), 1000, 2000);
    ExpectPoint(context.WorldToScreenIn(whole, context.ScreenToWorldIn(whole, {30, 170})), 30, 170, 1e-3f);
}

TEST(OverlayTransformTest, QuarterTurnsAreExactAndTurnsAddUpWithinOneTurn)
{
    // unitX is where (1, 0) lands. The results are compared exactly, so a quarter turn may not
    // carry the tiny remainder a computed cosine of 90 degrees would leave.
    const struct {
        float turns, rotation;
        OverlayPoint unitX;
    } cases[] = {
        {1.25f, 0.25f, {0, 1}}, {-0.25f, 0.75f, {0, -1}}, {0.5f, 0.5f, {-1, 0}}, {2.0f, 0.0f, {1, 0}}};
    for (const auto& c : cases) {
        OverlayTransform transform;
        transform.Rotate(c.turns);
        EXPECT_EQ(transform.GetRotation(), c.rotation) << c.turns;
        EXPECT_EQ(transform.IsRotated(), c.rotation != 0.0f) << c.turns;
        const OverlayPoint p = transform.Apply({1, 0});
        EXPECT_EQ(p.x, c.unitX.x) << c.turns;
        EXPECT_EQ(p.y, c.unitX.y) << c.turns << ": clockwise on the screen";
    }
    OverlayTransform eighth;
    eighth.Rotate(0.125f);
    ExpectPoint(eighth.Apply({1, 0}), std::sqrt(0.5f), std::sqrt(0.5f), 1e-6f);
}

TEST(OverlayTransformTest, ScalingAfterAMoveKeepsThePositionAndInvertingUndoesAll)
{
    OverlayTransform transform;
    transform.Translate(10, 20);
    // The scale acts in the moved system: (1, 1) becomes (2, 3) and is then moved by (10, 20),
    // giving (12, 23). Scaling the move as well would put the origin at (20, 60).
    transform.Scale(2, 3);
    ExpectPoint(transform.Apply({0, 0}), 10, 20);
    ExpectPoint(transform.Apply({1, 1}), 12, 23);
    EXPECT_EQ(transform.GetScaleX() * transform.GetScaleY(), 6.0f);
    transform.Rotate(0.1f);
    OverlayTransform inverse = transform;
    inverse.Invert();
    ExpectPoint(inverse.Apply(transform.Apply({5, -7})), 5, -7, 1e-4f);

    OverlayTransform untouched;
    // The indices 3 and -1 lie outside the 3 x 3 matrix, and both writes must leave the identity
    // as it was.
    untouched.SetElement(3, 0, 9.0f);
    untouched.SetElement(0, -1, 9.0f);
    float matrix[9];
    untouched.CopyMatrix(matrix);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix[i], identity[i]) << i;
}

// A map turned by a tenth of a turn about its centre: an upright icon's pivot follows the map, its corners
// do not turn.
TEST(OverlayContextTest, KeepUprightCancelsTheTurnAroundThePivot)
{
    OverlayContext context;
    context.transform.Translate(100, 100);
    context.transform.Rotate(0.1f);
    // The step added last acts on a point first: the centre goes to the origin, the turn happens
    // there, and the first move brings it back.
    context.transform.Translate(-100, -100);
    const OverlayPoint pivot{150, 100};
    // Taken before KeepUpright changes the transform. The pivot, 50 pixels right of the centre,
    // turns by 36 degrees to about (140.5, 129.4).
    const OverlayPoint turnedPivot = context.transform.Apply(pivot);
    context.KeepUpright(pivot);
    ExpectPoint(context.transform.Apply(pivot), turnedPivot.x, turnedPivot.y, 1e-4f);
    // This corner is 8 right of and 8 above the pivot, and must keep that offset from the turned
    // pivot.
    const OverlayPoint corner = context.transform.Apply({158, 92});
    ExpectPoint(corner, turnedPivot.x + 8, turnedPivot.y - 8, 1e-4f);

    OverlayContext flat;
    flat.KeepUpright(pivot);
    ExpectPoint(flat.transform.Apply({3, 4}), 3, 4);
    // A scale of 1 and a turn of 0 must leave the transform unrotated.
    flat.ScaleRotateAbout(pivot, 0.0f, 1.0f);
    flat.RotateAbout(pivot, 0.0f);
    EXPECT_FALSE(flat.transform.IsRotated());
    flat.ScaleRotateAbout(pivot, 0.25f, 2.0f);
    ExpectPoint(flat.transform.Apply(pivot), 150, 100, 1e-4f);
    // One pixel right of the pivot is doubled to two, and the clockwise quarter turn points it
    // down: (150, 102).
    ExpectPoint(flat.transform.Apply({151, 100}), 150, 102, 1e-4f);
}

TEST(OverlayContextTest, QuadsAreClassifiedByTheirBoundingBoxEdgesIncluded)
{
    OverlayContext context;
    context.SetScreenRect({0, 0, 100, 100});
    const struct {
        // The expected class is 2 for a quad wholly on the screen, 1 for one partly on it and 0
        // for one outside. Touching counts: a right edge at x 0 gives 1, at -0.5 it gives 0.
        OverlayRect rect;
        int expected;
    } cases[] = {{{10, 10, 20, 20}, 2},   {{0, 0, 100, 100}, 2},     {{-10, 10, 0, 20}, 1},
                 {{90, 90, 110, 110}, 1}, {{-10, 10, -0.5f, 20}, 0}, {{10, 101, 20, 120}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(context.ClassifyQuad(context.RectToQuad(c.rect)), c.expected)
            << c.rect.x0 << "," << c.rect.y0 << " " << c.rect.x1 << "," << c.rect.y1;
    EXPECT_TRUE(context.RectOnScreen({100, 100, 120, 120})) << "touching a corner";
}

TEST(OverlayGeometryTest, PointsOnAQuadsEdgeAreInsideInEitherWinding)
{
    const OverlayQuad clockwise{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const OverlayQuad counter{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
    const struct {
        OverlayPoint p;
        bool inside;
    } cases[] = {{{5, 5}, true}, {{0, 5}, true}, {{10, 10}, true}, {{10.01f, 5}, false}, {{-1, -1}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointInQuad(c.p, clockwise), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PointInQuad(c.p, counter), c.inside) << c.p.x << "," << c.p.y;
    }
    const OverlayQuad point{{{3, 3}, {3, 3}, {3, 3}, {3, 3}}};
    EXPECT_FALSE(PointInQuad({3, 3}, point)) << "a quad without area holds nothing";
    EXPECT_EQ(QuadArea(point), 0.0f);
    // The area comes out positive for this winding too.
    EXPECT_EQ(QuadArea(counter), 100.0f);
    // The round area of a 10 x 10 square: radius 5 about its middle.
    EXPECT_TRUE(PointInQuadCircle({5, 0}, clockwise));
    // The point is 4.5 x 1.414 = 6.4 from the middle, beyond the radius of 5.
    EXPECT_FALSE(PointInQuadCircle({0.5f, 0.5f}, clockwise)) << "a corner lies outside the circle";
    EXPECT_TRUE(QuadIntersectsRect(clockwise, {20, 20, 10, 10})) << "corners in either order, edges touching";
    EXPECT_FALSE(QuadIntersectsRect(clockwise, {11, 0, 20, 5}));
}

TEST(OverlayContextTest, TheCanvasTakesTheTransformAndGivesItsColour)
{
    testkit::RecordingCanvas canvas;
    OverlayContext context;
    context.transform.Translate(10.6f, -3.2f);
    context.transform.Rotate(0.25f);
    context.ApplyToCanvas(canvas);
    const UICanvasState& state = canvas.GetState();
    // Element 1 is the weight of y in the new x, exactly -1 after a clockwise quarter turn.
    EXPECT_EQ(state.transform[1], -1.0f);
    EXPECT_TRUE(state.clipOff);
    canvas.GetState().colorR = 0x12;
    canvas.GetState().colorG = 0x34;
    canvas.GetState().colorB = 0x56;
    canvas.SetOpacity(0.5f);
    // Opacity 0.5 x 255 = 127.5 becomes 0x80, so it is rounded here, where MultiplyColors
    // truncates.
    EXPECT_EQ(CanvasColor(canvas), 0x80123456u);
}

} // namespace
