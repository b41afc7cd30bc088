// Boxes and labels of a map: the border's eight pieces with their placement, colours, flips and texture cut
// on a recording engine, and labels laid out with a monospace font, clipped to their rectangles.
#include "vlclient/map/OHI_UIOverlayBox.h"
#include "vlclient/map/OHI_UIOverlayText.h"

#include "game_engine/core/MyThunk.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/Texture.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QuadThunk final : public MyThunk {
public:
    struct Quad {
        EngineHandle* material;
        ScreenVertex corners[4];
    };
    void DrawScreenQuad(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                        const ScreenVertex& third, const ScreenVertex& fourth, bool) override
    {
        quads.push_back({material, {first, second, third, fourth}});
    }
    std::vector<Quad> quads;
};

// A 200 x 200 map of the world (0, 0) to (200, 200), a unit a pixel: world (x, y) is pixel (x, 200 - y).
class OverlayBoxTest : public ::testing::Test {
protected:
    OverlayBoxTest()
    {
        map.worldCenterX = 100.0f;
        map.worldCenterY = 100.0f;
        map.SetScreenRect({0, 0, 200, 200});
        texture.width = texture.height = 16;
        texture.flags = Texture::kLoadAttempted;
        border.stages[0].SetTexture(InternedName("frame"), &texture);
    }
    ~OverlayBoxTest() override { border.stages[0].SetNone(); }

    // A box between the pixels (x0, y0) and (x1, y1).
    OHI_UIOverlayBox* Box(float x0, float y0, float x1, float y1)
    {
        auto* box = new OHI_UIOverlayBox(&root);
        box->corner0 = {x0, 200.0f - y0};
        box->corner1 = {x1, 200.0f - y1};
        return box;
    }

    testkit::TestEngine engine;
    QuadThunk thunk;
    Texture texture;
    Material border;
    Material fill;
    testkit::RecordingCanvas canvas;
    OverlayContext map;
    OHI_UIOverlayObject root;
};

TEST_F(OverlayBoxTest, WithoutABorderMaterialOnlyTheFillIsDrawnAndWithoutEitherNothing)
{
    OHI_UIOverlayBox* box = Box(50, 50, 90, 90);
    box->fillMaterial = fill.GetHandle();
    box->fillColor = 0x80FFFFFF;
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 1u);
    EXPECT_EQ(thunk.quads[0].material, fill.GetHandle());
    EXPECT_EQ(thunk.quads[0].corners[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(thunk.quads[0].corners[2].x, 90.0f);
    EXPECT_EQ(thunk.quads[0].corners[2].v, 1.0f);

    box->fillMaterial = nullptr;
    thunk.quads.clear();
    root.Draw(canvas, map);
    EXPECT_TRUE(thunk.quads.empty());
}

// The top-left piece runs from the outer rectangle's corner to the inner one's, the bottom-right piece from
// the inner one's to the outer one's.
TEST_F(OverlayBoxTest, ThePlacementSplitsTheBorderWidthOutsideAndInside)
{
    struct Case {
        int32_t placement;
        float width;
        OverlayRect outer, inner;
    } cases[] = {
        {0, 3, {50, 50, 56, 60}, {53, 53, 53, 57}},
        {2, 3, {47, 47, 59, 63}, {50, 50, 56, 60}},
        {1, 3, {48.5f, 48.5f, 57.5f, 61.5f}, {51.5f, 51.5f, 54.5f, 58.5f}},
        {7, 3, {48.5f, 48.5f, 57.5f, 61.5f}, {51.5f, 51.5f, 54.5f, 58.5f}},
        // A 4-pixel border inside a box 6 wide meets itself: the inner edges collapse to the middle.
        {0, 4, {50, 50, 56, 60}, {53, 54, 53, 56}},
    };
    OHI_UIOverlayBox* box = Box(56, 60, 50, 50);
    box->borderMaterial = border.GetHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placement " << c.placement << " width " << c.width);
        box->borderPlacement = c.placement;
        box->borderWidth = c.width;
        thunk.quads.clear();
        root.Draw(canvas, map);
        // Pieces without area (the edges between collapsed inner corners) are not drawn.
        ASSERT_GE(thunk.quads.size(), 6u);
        const ScreenVertex* topLeft = thunk.quads.front().corners;
        const ScreenVertex* bottomRight = thunk.quads.back().corners;
        EXPECT_EQ(topLeft[0].x, c.outer.x0);
        EXPECT_EQ(topLeft[0].y, c.outer.y0);
        EXPECT_EQ(topLeft[2].x, c.inner.x0);
        EXPECT_EQ(topLeft[2].y, c.inner.y0);
        EXPECT_EQ(bottomRight[0].x, c.inner.x1);
        EXPECT_EQ(bottomRight[0].y, c.inner.y1);
        EXPECT_EQ(bottomRight[2].x, c.outer.x1);
        EXPECT_EQ(bottomRight[2].y, c.outer.y1);
    }
}

TEST_F(OverlayBoxTest, EachPieceShadesFromOuterToInnerWithItsFlipAndTextureCut)
{
    OHI_UIOverlayBox* box = Box(50, 50, 90, 90);
    box->borderMaterial = border.GetHandle();
    box->borderWidth = 4;
    box->outerColor = 0xFFFF0000;
    box->innerColor = 0xFF00FF00;
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 8u);
    const char* expected[8] = {"OOIO", "OOII", "OOOI", "OIIO", "IOOI", "OIOO", "IIOO", "IOOO"};
    // A border of 4 texels of the 16-texel picture: the cut lies at a quarter from each edge.
    const float cuts[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    const int cells[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int piece = 0; piece < 8; ++piece) {
        SCOPED_TRACE(piece);
        // The two corner pieces of the other diagonal are handed over starting at their second corner.
        const int first = piece == 2 || piece == 5 ? 1 : 0;
        const OverlayPoint uv[4] = {{cuts[cells[piece][0]], cuts[cells[piece][1]]},
                                    {cuts[cells[piece][0] + 1], cuts[cells[piece][1]]},
                                    {cuts[cells[piece][0] + 1], cuts[cells[piece][1] + 1]},
                                    {cuts[cells[piece][0]], cuts[cells[piece][1] + 1]}};
        std::string shading;
        for (int i = 0; i < 4; ++i) {
            const ScreenVertex& v = thunk.quads[size_t(piece)].corners[(i - first + 4) % 4];
            shading += v.colour == 0xFFFF0000 ? 'O' : v.colour == 0xFF00FF00 ? 'I' : '?';
            EXPECT_EQ(v.u, uv[i].x) << i;
            EXPECT_EQ(v.v, uv[i].y) << i;
        }
        EXPECT_EQ(shading, expected[piece]);
    }
}

TEST_F(OverlayBoxTest, TheShadowBorderComesFirstInBlackAndMoved)
{
    OHI_UIOverlayBox* box = Box(50, 50, 90, 90);
    box->borderMaterial = border.GetHandle();
    box->hasShadow = true;
    box->shadowOffsetX = 2;
    box->shadowOffsetY = 3;
    root.Draw(canvas, map);
    ASSERT_EQ(thunk.quads.size(), 16u);
    EXPECT_EQ(thunk.quads[0].corners[0].colour, 0xFF000000u);
    EXPECT_EQ(thunk.quads[0].corners[0].x, 52.0f);
    EXPECT_EQ(thunk.quads[0].corners[0].y, 53.0f);
    EXPECT_EQ(thunk.quads[8].corners[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(thunk.quads[8].corners[0].x, 50.0f);
}

// Labels use a font of 10-pixel advances, 8-pixel glyphs and 12-pixel lines.
class OverlayTextTest : public OverlayBoxTest {
protected:
    OverlayTextTest() : style(testkit::MakeMonoTextStyle()) { style->Attach(nullptr); }
    ~OverlayTextTest() override { style->Detach(nullptr); }

    OHI_UIOverlayText* Label(const char16_t* text, float x, float y)
    {
        auto* label = new OHI_UIOverlayText(&root);
        label->textStyle = style;
        label->text = text;
        label->SetPosition({x, 200.0f - y});
        return label;
    }

    testkit::FreshUIManager fresh;
    UITextStyle* style;
};

TEST_F(OverlayTextTest, BoundsTakeTheWiderOfPictureAndTextAndTheSameLayoutIsNotRepeated)
{
    OHI_UIOverlayText* label = Label(u"A", 100, 100);
    label->UpdateBounds();
    // The picture (16 x 16 without one) is wider and taller than one glyph.
    EXPECT_EQ(label->boundsX0, -8.0f);
    EXPECT_EQ(label->boundsY1, 8.0f);
    label->text = u"ABC";
    label->UpdateBounds();
    EXPECT_EQ(label->textWidth, 30);
    EXPECT_EQ(label->boundsX0, -15.0f);
    EXPECT_EQ(label->boundsX1, 15.0f);
    EXPECT_EQ(label->boundsY1, 8.0f);
    EXPECT_EQ(label->GetLayoutCount(), 2);
    label->UpdateBounds();
    EXPECT_EQ(label->GetLayoutCount(), 2);
    label->UpdateBoundsForWidth(20);
    EXPECT_EQ(label->GetLayoutCount(), 3);
    EXPECT_EQ(label->textHeight, 24);
}

TEST_F(OverlayTextTest, TheLabelIsAlignedInItsRectangleAndClippedToIt)
{
    OHI_UIOverlayText* label = Label(u"AB", 100, 100);
    label->SetBounds(-20, -20, 20, 20);
    struct Case {
        int32_t vertical;
        int32_t top;
    } cases[] = {{0, 80}, {2, 108}, {1, 94}, {5, 94}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        label->verticalAlign = c.vertical;
        label->horizontalAlign = 0;
        canvas.Clear();
        root.Draw(canvas, map);
        const std::vector<testkit::MonoGlyph> glyphs = testkit::DrawnMonoGlyphs(canvas);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].at.x, 80);
        EXPECT_EQ(glyphs[0].at.y, c.top);
    }
    const std::vector<testkit::RecordedCall> clips = canvas.CallsOf(testkit::RecordedCall::SetClipRect);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].rect.left, 80);
    EXPECT_EQ(clips[0].rect.top, 80);
    EXPECT_EQ(clips[0].rect.right, 120);
    EXPECT_EQ(clips[0].rect.bottom, 120);
    // The previous clip comes back afterwards.
    EXPECT_EQ(clips[1].rect.right, 800);
    EXPECT_FALSE(canvas.IsClipEnabled());

    // Right alignment ends the text at the right edge: two advances of 10 pixels.
    label->horizontalAlign = 2;
    canvas.Clear();
    root.Draw(canvas, map);
    EXPECT_EQ(testkit::DrawnMonoGlyphs(canvas).at(0).at.x, 120 - 20);
}

TEST_F(OverlayTextTest, ALabelWhollyOffTheMapIsNotDrawnAndOnePartlyOnIsClipped)
{
    OHI_UIOverlayText* label = Label(u"ABCDEFGH", 300, 100);
    label->UpdateBounds();
    root.Draw(canvas, map);
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::SetClipRect).empty());
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "");

    label->SetPosition({195, 100});
    canvas.Clear();
    root.Draw(canvas, map);
    const std::vector<testkit::RecordedCall> clips = canvas.CallsOf(testkit::RecordedCall::SetClipRect);
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips[0].rect.left, 195 - 40);
    EXPECT_EQ(clips[0].rect.right, 195 + 40);
    EXPECT_EQ(testkit::DrawnMonoText(canvas), "ABCDEFGH");
}

} // namespace
