// Rectangle styles: the nine-part layout, tiling, stretching and squeezing, the tint, and the properties.
#include "ui/widgets/UIRectangleStyle.h"
#include "testkit/ui/BlitRecorder.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/widgets/UIImageStyle.h"

#include <gtest/gtest.h>

#include <map>

using R = UIRectangleStyle;
using Lines = std::vector<std::string>;

namespace {

// Each part's picture sits in its own 32-pixel column of the atlas, so a blit's source x names the part.
constexpr int32_t kColumn = 32;

// Renders a nine-part rectangle style on a canvas that records its blits and checks which area a
// part covered, in what order and at what scale. Picture cuts a part's image from a column of the
// atlas given by the part number, and Covered and Order divide a blit's source x by the column
// width to get the part back. Blits pile up over several renders, so tests clear them before they
// measure again. The later tests cover tint, property text and references by path.
class UIRectangleStyleTest : public ::testing::Test {
protected:
    UIRectangleStyleTest()
    {
        // The atlas is wide enough for a column of 32 for all nine parts: 9 * 32 = 288 of 512.
        factory.AddImage("atlas", 512, 64);
        UIManager::Instance().AddCanvasFactory(&factory);
        style.Attach(nullptr);
    }

    // The width must stay within the 32 of a column; a wider picture would reach into the next
    // part's column and its blits could be counted for the wrong part.
    UIImageStyle* Picture(int part, int32_t width, int32_t height)
    {
        auto* frame = new UIImageFrame;
        frame->SetSourceByName(u"atlas");
        // The rectangle is given as left, top, right and bottom, so part 6 with a size of 8 by 8
        // takes 192,0,200,8.
        frame->SetSourceRect({part * kColumn, 0, part * kColumn + width, height});
        auto* image = new UIImageStyle;
        image->AddChild(frame);
        return image;
    }

    void SetPart(int part, int32_t width, int32_t height)
    {
        style.SetPart(part, Picture(part, width, height));
    }

    // The rectangle each part covered, from its blits.
    std::map<int, UIRect> Covered() const
    {
        std::map<int, UIRect> covered;
        for (const auto& blit : canvas.blits) {
            const UIRect rect{blit.at.x, blit.at.y, blit.at.x + blit.size.x, blit.at.y + blit.size.y};
            // The first blit of a part stores its rectangle, and later ones widen it to the box
            // around both. The result is an outer box, so a gap between two tiles does not show in
            // it.
            const auto [it, fresh] = covered.emplace(blit.sourcePoint.x / kColumn, rect);
            if (!fresh)
                it->second = {std::min(it->second.left, rect.left), std::min(it->second.top, rect.top),
                              std::max(it->second.right, rect.right),
                              std::max(it->second.bottom, rect.bottom)};
        }
        return covered;
    }

    // The parts in the order they were first drawn.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const auto& blit : canvas.blits) {
            const int part = blit.sourcePoint.x / kColumn;
            // Tiles of one part in a row count once. A part drawn again after another one would be
            // listed a second time, so a split drawing order shows up.
            if (order.empty() || order.back() != part)
                order.push_back(part);
        }
        return order;
    }

    testkit::FreshUIManager fresh;
    testkit::FakeCanvasFactory factory;
    testkit::BlitRecorder canvas;
    UIRectangleStyle style;
};

} // namespace

TEST_F(UIRectangleStyleTest, NinePartsAroundAndInside)
{
    for (int part : {R::North, R::South})
        SetPart(part, 8, 8);
    for (int part : {R::East, R::West})
        SetPart(part, 8, 8);
    for (int part : {R::Center, R::NorthEast, R::NorthWest, R::SouthEast, R::SouthWest})
        SetPart(part, 8, 8);
    style.Render(0, canvas, {100, 40});
    // The corners take 8 at both ends, which leaves the edges 100 - 16 = 84 across and 40 - 16 =
    // 24 down.
    EXPECT_EQ(Covered(), (std::map<int, UIRect>{
                             {R::North, {8, 0, 92, 8}},
                             {R::South, {8, 32, 92, 40}},
                             {R::East, {92, 8, 100, 32}},
                             {R::West, {0, 8, 8, 32}},
                             {R::Center, {8, 8, 92, 32}},
                             {R::NorthEast, {92, 0, 100, 8}},
                             {R::NorthWest, {0, 0, 8, 8}},
                             {R::SouthEast, {92, 32, 100, 40}},
                             {R::SouthWest, {0, 32, 8, 40}},
                         }));
    // The centre comes first and the edges last, after the corners.
    EXPECT_EQ(Order(), (std::vector<int>{R::Center, R::NorthEast, R::NorthWest, R::SouthEast, R::SouthWest,
                                         R::West, R::East, R::North, R::South}));
    EXPECT_EQ(canvas.GetStateDepth(), 0);
    EXPECT_FALSE(canvas.GetState().transformActive);

    // Without the north-east corner the north and east edges reach into its box.
    style.SetPart(R::NorthEast, nullptr);
    canvas.blits.clear();
    style.Render(0, canvas, {100, 40});
    const auto covered = Covered();
    // Both edges now cover the free box of 8 by 8, north up to x 100 and east from y 0.
    EXPECT_EQ(covered.at(R::North), (UIRect{8, 0, 100, 8}));
    EXPECT_EQ(covered.at(R::East), (UIRect{92, 0, 100, 32}));
    EXPECT_EQ(covered.count(R::NorthEast), 0u);
}

TEST_F(UIRectangleStyleTest, EdgesTileStretchAndSqueeze)
{
    SetPart(R::West, 8, 8);
    SetPart(R::East, 8, 8);
    SetPart(R::NorthWest, 8, 8);
    SetPart(R::NorthEast, 8, 8);
    // North is part 0, so its blits are the ones whose source x is 0; the side parts and corners
    // drawn along with it are dropped.
    auto north = [&] {
        Lines lines;
        for (const std::string& line : canvas.BlitTranscript())
            if (line.find("src(0,") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    // A width of 30 does not divide the 84 between the corners, so the last tile has 84 - 60 = 24
    // left. Plain tiling cuts it there, and shrinking squeezes the whole picture by 24 / 30 = 0.8.
    SetPart(R::North, 30, 8);
    const struct {
        bool stretch;
        bool shrink;
        Lines expected;
    } cases[] = {
        {false,
         false,
         {"atlas src(0,0) at(8,0) size(30,8)", "atlas src(0,0) at(38,0) size(30,8)",
          "atlas src(0,0) at(68,0) size(24,8)"}},
        {false,
         true,
         {"atlas src(0,0) at(8,0) size(30,8)", "atlas src(0,0) at(38,0) size(30,8)",
          "atlas src(0,0) at(68,0) size(24,8) scale(0.8,1)"}},
        {true, true, {"atlas src(0,0) at(8,0) size(84,8) scale(2.8,1)"}},
        {true, false, {"atlas src(0,0) at(8,0) size(30,8)"}},
    };
    for (const auto& c : cases) {
        // Both flags are set in each round, so nothing carries over from the case before.
        style.SetStretch(R::FlagNorth, c.stretch);
        style.SetShrink(R::FlagNorth, c.shrink);
        canvas.blits.clear();
        style.Render(0, canvas, {100, 40});
        EXPECT_EQ(north(), c.expected) << "stretch " << c.stretch << " shrink " << c.shrink;
    }
    // The scale set for a tile must not remain on the canvas for whatever is drawn next.
    EXPECT_EQ(canvas.GetScale().x, 1.0f);
}

TEST_F(UIRectangleStyleTest, CornersScaleToTheirBoxes)
{
    SetPart(R::North, 8, 8);
    SetPart(R::West, 8, 8);
    // The corner's box comes from its neighbours: 8 wide from the west edge and 8 high from the
    // north one. The picture of 16 is therefore scaled by 8 / 16 = 0.5.
    SetPart(R::NorthWest, 16, 16);
    style.Render(0, canvas, {40, 40});
    // Source x 192 is column 6 of the atlas, the north-west part. It is the first blit because
    // there is no centre and corners come before edges.
    EXPECT_EQ(canvas.BlitTranscript().front(), "atlas src(192,0) at(0,0) size(8,8) scale(0.5,0.5)");
}

TEST_F(UIRectangleStyleTest, NothingForEmptyPartsOrAreasAndOnlyTheVisibleTiles)
{
    style.Render(0, canvas, {100, 40});
    SetPart(R::Center, 0, 8); // no width: would tile forever
    style.Render(0, canvas, {100, 40});
    SetPart(R::Center, 1, 1);
    // The part can be drawn now, so it is the negative width here and the zero height below that
    // keep the canvas empty.
    style.Render(0, canvas, {-5, 40});
    style.Render(0, canvas, {100, 0});
    EXPECT_TRUE(canvas.blits.empty());

    // A corner picture without height is not drawn, and the edges reach into its box.
    SetPart(R::North, 8, 8);
    SetPart(R::West, 8, 8);
    SetPart(R::NorthWest, 8, 0);
    style.SetPart(R::Center, nullptr);
    style.Render(0, canvas, {16, 16});
    // Comparing the whole map also shows that the corner itself left no blit.
    EXPECT_EQ(Covered(), (std::map<int, UIRect>{{R::North, {0, 0, 16, 8}}, {R::West, {0, 0, 8, 16}}}));
    // The other parts go away, so the counts below belong to the centre's tiles alone.
    for (int part : {R::North, R::West, R::NorthWest})
        style.SetPart(part, nullptr);
    SetPart(R::Center, 1, 1);
    canvas.blits.clear();
    // The blits and the recorded calls are emptied separately, and both are counted below.
    canvas.Clear();

    // A huge area of one-pixel tiles costs only what the clip shows.
    canvas.PushState();
    // The clip covers 3 to 13 across and 3 to 8 down, which is 10 * 5 = 50 tiles. Going through
    // all tiles of the area would mean 2 to the power of 60 steps.
    canvas.ClipIntersect(3, 3, 13, 8);
    style.Render(0, canvas, {1 << 30, 1 << 30});
    canvas.PopState();
    EXPECT_EQ(canvas.blits.size(), 50u);
    EXPECT_EQ(canvas.CallsOf(testkit::RecordedCall::Quad).size(), 50u);
}

TEST_F(UIRectangleStyleTest, TintAndOpacityHoldForTheStyleOnly)
{
    SetPart(R::Center, 8, 8);
    ASSERT_TRUE(style.SetProperty("Opacity", u"0.5"));
    ASSERT_TRUE(style.SetProperty("Color", u"#808080"));
    canvas.SetOpacity(0.8f);
    // The area has the size of the picture, so one tile and therefore one quad is expected.
    style.Render(0, canvas, {8, 8});
    const auto quads = canvas.CallsOf(testkit::RecordedCall::Quad);
    ASSERT_EQ(quads.size(), 1u);
    // The style's opacity multiplies the canvas's: 0.8 * 0.5 = 0.4, and 0.4 * 255 = 102 as alpha.
    EXPECT_EQ(quads[0].color, (UIColor{128, 128, 128, 102}));
    const UICanvasState& after = canvas.GetState();
    // The canvas has its own opacity back, with alpha 0.8 * 255 = 204 and an untinted colour.
    EXPECT_EQ(after.opacity, 0.8f);
    EXPECT_EQ((UIColor{after.colorR, after.colorG, after.colorB, after.colorA}),
              (UIColor{255, 255, 255, 204}));

    UIString value;
    style.GetProperty("Opacity", value);
    EXPECT_EQ(value, u"0.500");
    // Refused text leaves the earlier value in place, as the colour read below shows.
    EXPECT_FALSE(style.SetProperty("Opacity", u"half"));
    EXPECT_FALSE(style.SetProperty("Color", u"grey"));
    style.GetProperty("color", value);
    EXPECT_EQ(value, u"#808080");
}

TEST_F(UIRectangleStyleTest, PartsByPathAndFlagsAsText)
{
    UINamespace root;
    root.Attach(nullptr);
    auto* frame = new UIRectangleStyle;
    root.AddChild(frame);
    // No object has this name yet. The write still succeeds, and the part stays null until Link
    // finds the object.
    EXPECT_TRUE(frame->SetProperty("center", u"Fill"));
    EXPECT_EQ(frame->GetPart(R::Center), nullptr);
    UIImageStyle* fill = Picture(R::Center, 4, 4);
    fill->SetName("Fill");
    root.AddChild(fill);
    frame->Link();
    EXPECT_EQ(frame->GetPart(R::Center), fill);
    // One reference is held by root as the parent and one by the frame for its part.
    EXPECT_EQ(fill->GetReferenceCount(), 2);
    UIString value;
    frame->GetProperty("Center", value);
    // The name was given as "Fill" and reads back as a path from the root.
    EXPECT_EQ(value, u"/Fill");
    EXPECT_TRUE(frame->SetProperty("Center", u""));
    EXPECT_EQ(fill->GetReferenceCount(), 1);
    EXPECT_FALSE(frame->GetProperty("Center", value));
    frame->Link(); // the path once kept for Link is gone with the part
    EXPECT_EQ(frame->GetPart(R::Center), nullptr);

    EXPECT_TRUE(frame->SetProperty("NorthStretch", u"true"));
    EXPECT_TRUE(frame->GetStretch(R::FlagNorth));
    // Unparsable flags become dynamic text and leave the flag.
    EXPECT_TRUE(frame->SetProperty("CenterShrinkV", u"yes"));
    EXPECT_FALSE(frame->GetShrink(R::FlagCenterV));
    frame->GetProperty("CenterShrinkV", value);
    EXPECT_EQ(value, u"false");

    UIPropertyNameSet names;
    frame->GetPropertyNames(names);
    EXPECT_EQ(names.size(), 24u); // its own 23 and "Name"
}
