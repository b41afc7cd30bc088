// Overlay icons, clamped icons and map tiles: their screen quads, spin and scale on a game clock the test
// moves, the engine quads they draw, the clamped places on the map's edge, tile corners, and the lifetime
// timer.
#include "vlclient/map/OHI_UIOverlayClampedImage.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayMapTile.h"

#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/widgets/UIImageFrame.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Keeps the engine quads drawn.
class QuadThunk final : public MyThunk {
public:
    // One recorded draw call. The corners are copies and stay readable after the draw; the
    // material is a bare pointer, kept to compare its address.
    struct Quad {
        EngineHandle* material;
        ScreenVertex corners[4];
        bool clip;
    };
    // Takes the place of the engine's quad drawing and appends in call order, so tests can check
    // what was drawn as well as what came first, such as a shadow before its icon.
    void DrawScreenQuad(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                        const ScreenVertex& third, const ScreenVertex& fourth, bool clip) override
    {
        quads.push_back({material, {first, second, third, fourth}, clip});
    }
    std::vector<Quad> quads;
};

// Shared setting for icons and tiles: a map where world (x, y) is pixel (x, 200 - y), a root to
// hang items on, and time starting at 10000 ms.
class OverlayImageTest : public ::testing::Test {
protected:
    OverlayImageTest()
    {
        // Same order as in the destructor's reverse: the fake clock is in place before the timer
        // instance used by the test exists.
        Timer::SetInstanceClock(&clock);
        Timer::Destroy();
        At(10000);
        // A 200 x 200 map showing the world from (0, 0) to (200, 200), one unit a pixel.
        map.worldCenterX = 100.0f;
        map.worldCenterY = 100.0f;
        map.SetScreenRect({0, 0, 200, 200});
    }
    ~OverlayImageTest() override
    {
        // The timer is dropped while the clock member still lives, and the pointer is cleared so
        // that later tests do not read a dead clock.
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    static void At(uint32_t milliseconds) { Timer::Instance()->SetMilliseconds(milliseconds); }

    // The top-most image hit at a point, picked with the map's context.
    OHI_UIOverlayObject* PickAt(const OverlayPoint& point)
    {
        // Stays null when nothing is hit, which is what the tests compare against for a miss.
        OHI_UIOverlayObject* best = nullptr;
        float distance = 0.0f;
        root.FindAt(map, point, false, true, OHI_UIOverlayImage::ClassName(), best, distance);
        return best;
    }

    // The item's quad as the draw walk places it below the root.
    OverlayQuad Placed(OHI_UIOverlayImage& image, OverlayContext context)
    {
        // The context is passed by value, so the item's transform lands on a copy. The fixture's
        // map stays unchanged and can be used for the next placement.
        image.ApplyTransform(context);
        OverlayQuad quad;
        image.GetScreenQuad(context, quad);
        return quad;
    }

    testkit::FakeTimerClock clock;
    // No test hands this object to the canvas or the root; having it constructed is enough for the
    // draws to reach it.
    QuadThunk thunk;
    // The handle holds its own address as a non-null payload. The tests compare the handle's
    // address and do not look inside it.
    EngineHandle material{&material, EHT_MATERIAL};
    testkit::RecordingCanvas canvas;
    OverlayContext map;
    OHI_UIOverlayObject root;
};

// Compares corners in ring order: top-left, top-right, bottom-right, bottom-left. A turned quad
// covering the same rectangle fails, since its corners start elsewhere.
void ExpectQuad(const OverlayQuad& quad, const OverlayRect& rect, float tolerance = 1e-3f)
{
    const OverlayPoint corners[4] = {
        {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.corners[i].x, corners[i].x, tolerance) << "corner " << i;
        EXPECT_NEAR(quad.corners[i].y, corners[i].y, tolerance) << "corner " << i;
    }
}

TEST_F(OverlayImageTest, AnIconHasNoSizeUntilItsBoundsAreSetThenSixteenPixels)
{
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->material = &material;
    icon->SetPosition({50, 150});
    // World y 150 is pixel row 50, and with empty bounds all four corners fall on that point.
    ExpectQuad(Placed(*icon, map), {50, 50, 50, 50});
    root.Draw(canvas, map);
    EXPECT_TRUE(thunk.quads.empty()) << "a quad without area draws nothing";
    EXPECT_EQ(PickAt({50, 50}), nullptr) << "and picks nothing";

    // With no picture to take a size from, the bounds become 8 pixels each side of the position:
    // 50 - 8 = 42 to 50 + 8 = 58.
    icon->UpdateBounds();
    ExpectQuad(Placed(*icon, map), {42, 42, 58, 58});
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 1u);
    const QuadThunk::Quad& quad = thunk.quads[0];
    EXPECT_EQ(quad.material, &material);
    EXPECT_FALSE(quad.clip);
    // Corner 2 is the bottom-right one, at the far end of the texture.
    EXPECT_EQ(quad.corners[2].x, 58.0f);
    EXPECT_EQ(quad.corners[2].u, 1.0f);
    EXPECT_EQ(quad.corners[0].z, OHI_UIOverlayRenderedObject::kQuadDepth);
    EXPECT_EQ(quad.corners[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(PickAt({57, 57}), icon);
    EXPECT_EQ(PickAt({59, 50}), nullptr);

    // Off the map: no call. Across its edge: clipped.
    thunk.quads.clear();
    // The quad spans x -28 to -12, wholly left of the map. At x 2, further down, it spans -6 to 10
    // and crosses the edge.
    icon->SetPosition({-20, 150});
    root.Draw(canvas, map);
    EXPECT_TRUE(thunk.quads.empty());
    icon->SetPosition({2, 150});
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 1u);
    EXPECT_TRUE(thunk.quads[0].clip);
}

// A quad wholly inside the map rectangle is still clipped when it leaves the engine's render target.
TEST(OverlayImageClipTest, AQuadPastTheRenderTargetIsClippedThoughInsideTheMap)
{
    // This test stands outside the fixture because it needs an engine with a screen size. The
    // target is 100 x 100, half the map's width and height.
    testkit::TestEngine engine;
    engine->SetScreenWidth(100.0f);
    engine->SetScreenHeight(100.0f);
    QuadThunk thunk;
    EngineHandle material{&material, EHT_MATERIAL};
    testkit::RecordingCanvas canvas;
    OverlayContext map;
    map.worldCenterX = 100.0f;
    map.worldCenterY = 100.0f;
    map.SetScreenRect({0, 0, 200, 200});
    OHI_UIOverlayObject root;
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->material = &material;
    icon->UpdateBounds();
    // At x 50 the quad ends at 58, within the target. At x 150 it spans 142 to 158, inside the
    // map's 200 pixels but past the target's 100.
    for (const float x : {50.0f, 150.0f}) {
        icon->SetPosition({x, 150});
        root.Draw(canvas, map);
    }
    ASSERT_EQ(thunk.quads.size(), 2u);
    EXPECT_FALSE(thunk.quads[0].clip);
    EXPECT_TRUE(thunk.quads[1].clip);
}

// A picture made of pieces (an arrow of one-pixel rows, say) draws each piece where it lies in its frame: a
// frame of 16 x 8 whose two pieces are its left and right halves, on an icon 16 x 8 pixels about (100, 100).
TEST_F(OverlayImageTest, APictureOfPiecesDrawsEachPieceWhereItLiesInTheFrame)
{
    auto* texture = new testkit::FakeTextureCanvas("pieces", 32, 32);
    // The icon borrows its picture, as the map's templates lend theirs: the test holds it.
    const std::unique_ptr<UIImageStyle, void (*)(UIImageStyle*)> style(new UIImageStyle, [](UIImageStyle* held) {
        // The style is let go by Detach, the counterpart of the Attach below, in place of a plain
        // delete.
        held->Detach(nullptr);
    });
    style->Attach(nullptr);
    auto* frame = new UIImageFrame;
    frame->SetSourceRect({0, 0, 16, 8});
    for (const int32_t x : {0, 8}) {
        auto* piece = new UIImageFragment;
        piece->SetSource(texture);
        piece->SetSourceRect({0, 0, 8, 8});
        // Both pieces use the same 8 x 8 part of the texture and differ just in their offset
        // within the frame.
        piece->SetOffset({x, 0});
        frame->AddChild(piece);
    }
    style->AddChild(frame);
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->styleImage = style.get();
    icon->SetPosition({100, 100});
    // The size now comes from the picture's frame, 16 x 8, so the icon covers x 92 to 108 and y 96
    // to 104.
    icon->UpdateBounds();
    root.Draw(canvas, map);
    // A picture from a style is drawn through the canvas, so the calls are read there and not from
    // the thunk.
    const auto quads = canvas.CallsOf(testkit::RecordedCall::QuadColored);
    ASSERT_EQ(quads.size(), 2u);
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right.
    EXPECT_EQ(quads[0].corners, (UIQuadPoints{{{92, 96}, {100, 96}, {92, 104}, {100, 104}}}));
    EXPECT_EQ(quads[1].corners, (UIQuadPoints{{{100, 96}, {108, 96}, {100, 104}, {108, 104}}}));
    // 8 of 32 texels is 0.25. The second piece starts at 0 again because its offset moves it on
    // the screen, not in the texture.
    EXPECT_EQ(quads[1].texCoords, (UIQuadPoints{{{0, 0}, {0.25f, 0}, {0, 0.25f}, {0.25f, 0.25f}}}));
}

TEST_F(OverlayImageTest, AShadowIsDrawnFirstInBlackAndMovedByItsOffset)
{
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->material = &material;
    icon->SetPosition({100, 100});
    icon->UpdateBounds();
    icon->hasShadow = true;
    icon->shadowOffsetX = 3.0f;
    icon->SetColor(0x80FFFFFF);
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 2u);
    // The icon's alpha 0x80 is kept while its white is replaced by black.
    EXPECT_EQ(thunk.quads[0].corners[0].colour, 0x80000000u) << "black at the icon's opacity";
    EXPECT_EQ(thunk.quads[0].corners[0].x, 95.0f);
    // The icon's top is at 92. The test leaves the vertical offset alone, so the 93 shows a
    // default of one pixel down.
    EXPECT_EQ(thunk.quads[0].corners[0].y, 93.0f);
    EXPECT_EQ(thunk.quads[1].corners[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(thunk.quads[1].corners[0].x, 92.0f);
}

TEST_F(OverlayImageTest, IconsSpinAtTheirSpeedAndStayUprightOnATurnedMap)
{
    auto* icon = new OHI_UIOverlayImage(&root);
    icon->SetPosition({100, 100});
    icon->SetBounds(-10, -10, 10, 10);
    // The speed is in turns a second: 0.5 over the 1000 ms to 11000 gives half a turn.
    icon->SetSpinSpeed(0.5f);
    At(11000);
    OverlayQuad quad = Placed(*icon, map);
    EXPECT_NEAR(icon->spinAngle, 0.5f, 1e-6f);
    EXPECT_NEAR(quad.corners[0].x, 110.0f, 1e-3f) << "half a turn: the top-left corner is bottom-right";
    icon->SetSpinSpeed(-0.25f);
    At(12000);
    // The quad is not needed; placing the icon brings spinAngle up to the clock. From 0.5, one
    // second at -0.25 leaves 0.25.
    Placed(*icon, map);
    EXPECT_NEAR(icon->spinAngle, 0.25f, 1e-6f);

    // The map turned a quarter about its centre: an upright icon's corners stay axis-aligned, a tile's turn.
    icon->SetSpinSpeed(0.0f);
    icon->SetSpinAngle(0.0f);
    icon->SetPosition({150, 100});
    OverlayContext turned = map;
    // The quarter turn carries the icon's place from (150, 100), right of the centre, to (100,
    // 150), below it.
    turned.RotateAbout({100, 100}, 0.25f);
    quad = Placed(*icon, turned);
    ExpectQuad(quad, {90, 140, 110, 160});
    icon->rotatesWithMap = true;
    quad = Placed(*icon, turned);
    // The top-left corner, at (-10, -10) from the place, turns clockwise to (10, -10), which is
    // pixel (110, 140).
    EXPECT_NEAR(quad.corners[0].x, 110.0f, 1e-3f) << "turned with the map";
    EXPECT_NEAR(quad.corners[0].y, 140.0f, 1e-3f);
}

TEST_F(OverlayImageTest, ScaleKeysAnimateAndAZeroScaleIsKeptAwayFromZero)
{
    OHI_UIOverlayImage icon;
    // Scales nearer to zero than 1e-7 are moved out to that size with their sign kept. Negative
    // zero counts as positive, so it gives 1e-7 as well.
    icon.SetScale(0.0f);
    EXPECT_EQ(icon.GetScale(), 1e-7f);
    icon.SetScale(-0.0f);
    EXPECT_EQ(icon.GetScale(), 1e-7f);
    icon.SetScale(-1e-9f);
    EXPECT_EQ(icon.GetScale(), -1e-7f);
    const OHI_UIOverlayImage::ScaleStep grow[] = {{0, 1.0f}, {1000, 3.0f}};
    icon.SetScaleKeys(grow, 2, 2);
    // Half of the 1000 ms span has run, so the value is halfway from 1 to 3.
    At(10500);
    EXPECT_FLOAT_EQ(icon.GetScale(), 2.0f);
    // Had this call restarted the keys, the scale would be back at 1.
    icon.SetScaleKeys(grow, 2, 2);
    EXPECT_FLOAT_EQ(icon.GetScale(), 2.0f) << "the same keys keep running";
    At(12000);
    // Two loops of 1000 ms from 10000 end exactly at 12000.
    EXPECT_EQ(icon.GetScale(), 3.0f) << "two loops end on the last value";
    EXPECT_EQ(icon.GetScaleAnimation(), nullptr);
}

TEST_F(OverlayImageTest, ClampedIconsStayOnTheEdgeByTheirMode)
{
    auto* icon = new OHI_UIOverlayClampedImage(&root);
    icon->SetBounds(-5, -5, 5, 5);
    // Leaves x and y from 10 to 190 for the clamped places, or a radius of 100 - 10 = 90 for the
    // round mode.
    icon->edgeInset = 10.0f;
    // Without the turn towards the target the box stays axis-aligned, so its width can be checked
    // as exactly 10.
    icon->pointsToTarget = false;
    // In mode 2, world (400, 400) is pixel (400, -200), an offset of (300, -300) from the centre.
    // Scaled by 90 / 300 it becomes (90, -90), which is (190, 10). For (400, 130) that mode would
    // give row 91, while mode 3 moves x alone and keeps row 70.
    const struct {
        int32_t mode;
        OverlayPoint world, expected;
    } cases[] = {
        {2, {400, 400}, {190, 10}},        // north-east along the line to the centre, inset 10
        {2, {400, 100}, {190, 100}},       // due east
        {2, {150, 150}, {150, 50}},        // inside: unclamped
        {3, {400, 130}, {190, 70}},        // x alone
        {1, {100 + 300, 100}, {190, 100}}, // round: radius 90
        {1, {100 + 300, 100 + 300}, {100 + 90 * 0.70710678f, 100 - 90 * 0.70710678f}},
        {9, {400, 400}, {400, -200}}, // no clamping
    };
    for (const auto& c : cases) {
        icon->clampMode = c.mode;
        icon->SetPosition(c.world);
        const OverlayQuad quad = Placed(*icon, map);
        // The middle of the bounding box stands for the place, since the bounds are even about it.
        const OverlayRect box = QuadBounds(quad);
        EXPECT_NEAR((box.x0 + box.x1) * 0.5f, c.expected.x, 1e-3f)
            << c.mode << " " << c.world.x << "," << c.world.y;
        EXPECT_NEAR((box.y0 + box.y1) * 0.5f, c.expected.y, 1e-3f)
            << c.mode << " " << c.world.x << "," << c.world.y;
        EXPECT_NEAR(box.x1 - box.x0, 10.0f, 1e-3f);
    }

    // Pointing at the target: the picture's bottom edge turns towards it, north-east of the clamped place.
    icon->clampMode = 2;
    icon->pointsToTarget = true;
    // Taller than wide, with the top edge 10 pixels from the place, so the direction can be read
    // from that edge's middle.
    icon->SetBounds(-5, -10, 5, 10);
    icon->SetPosition({400, 400});
    const OverlayQuad quad = Placed(*icon, map);
    const OverlayPoint top{(quad.corners[0].x + quad.corners[1].x) * 0.5f,
                           (quad.corners[0].y + quad.corners[1].y) * 0.5f};
    // The target lies up and to the right, so the top edge points down and to the left: 10 x 0.707
    // = 7.07 pixels on both axes.
    EXPECT_NEAR(top.x - 190.0f, -10.0f * 0.70710678f, 1e-3f);
    EXPECT_NEAR(top.y - 10.0f, 10.0f * 0.70710678f, 1e-3f);
}

TEST_F(OverlayImageTest, MapTilesFadeTheirOuterCornersAndFlipTheOddCornerTiles)
{
    OHI_UIOverlayMapTile tile;
    // The same colour opaque and with zero alpha: a faded corner loses its opacity and keeps its
    // red, green and blue.
    const uint32_t c = 0xFF102030, t = 0x00102030;
    const struct {
        // Edge 0 is the first column or row, 2 the last and 1 neither. The colours run top-left,
        // top-right, bottom-right, bottom-left, so (0, 0) keeps just its bottom-right corner
        // opaque.
        int32_t column, row;
        uint32_t colors[4];
        bool flip;
    } cases[] = {{1, 1, {c, c, c, c}, false}, {0, 0, {t, t, c, t}, false}, {2, 0, {t, t, t, c}, true},
                 {0, 2, {t, c, t, t}, true},  {2, 2, {c, t, t, t}, false}, {1, 0, {t, t, c, c}, false}};
    for (const auto& tc : cases) {
        tile.columnEdge = tc.column;
        tile.rowEdge = tc.row;
        uint32_t colors[4];
        tile.CornerColors(c, colors);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colors[i], tc.colors[i]) << tc.column << "," << tc.row << " corner " << i;
        // A flip is due where the one opaque corner has index 1 or 3. Starting the ring one corner
        // later puts it in first or third place, as on the other two corner tiles.
        EXPECT_EQ(tile.FlipsDiagonal(), tc.flip) << tc.column << "," << tc.row;
    }

    auto* corner = new OHI_UIOverlayMapTile(&root);
    corner->material = &material;
    // Extents are in world units from the position, here left at the origin, so the tile covers
    // pixels (0, 100) to (100, 200).
    corner->SetExtents(0, 0, 100, 100);
    corner->columnEdge = 2;
    corner->rowEdge = 0;
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 1u) << "no shadow";
    const QuadThunk::Quad& quad = thunk.quads[0];
    EXPECT_EQ(quad.corners[0].x, 100.0f) << "flipped: the ring starts at the top-right corner";
    EXPECT_EQ(quad.corners[0].y, 100.0f);
    // The top-right corner takes the far texel across and the inset one down, so the texture
    // coordinates moved round the ring together with the corner.
    EXPECT_EQ(quad.corners[0].u, OHI_UIOverlayMapTile::kTexelFar);
    EXPECT_EQ(quad.corners[0].v, OHI_UIOverlayMapTile::kTexelInset);
    EXPECT_EQ(quad.corners[0].colour >> 24, 0u);
    EXPECT_EQ(quad.corners[3].colour >> 24, 0u) << "the top-left corner";
}

TEST_F(OverlayImageTest, AnExpiredLifetimeDeletesTheItemAndAStoppedOneKeepsIt)
{
    auto* doomed = new OHI_UIOverlayImage(&root);
    auto* kept = new OHI_UIOverlayImage(&root);
    // Both lifetimes start at 10000 and are due at 10500.
    doomed->Start(500);
    kept->Start(500);
    kept->Stop();
    At(10600);
    // Passing the deadline is not enough: the item is deleted within this call. From here on
    // doomed points to freed memory, which is why the checks go through the root.
    DeadlineTimer::ProcessExpired();
    EXPECT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetFirstChild(), kept);
}

} // namespace
