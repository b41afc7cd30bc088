// Grid style: parts as properties with the Selected fallback, and the cell board drawing.
#include "ui/widgets/UIGridStyle.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using testkit::Read;

using TestImage = testkit::RecordingImageStyle;

std::vector<std::pair<int, int>> Offsets(const TestImage& image)
{
    std::vector<std::pair<int, int>> offsets;
    for (const auto& draw : image.draws)
        offsets.emplace_back(draw.offset.x, draw.offset.y);
    return offsets;
}

class UIGridStyleTest : public ::testing::Test {
protected:
    // Each image is held by the test as well, so it outlives the style.
    TestImage* Image(UIPoint size)
    {
        auto* image = new TestImage(size);
        image->Attach(nullptr);
        m_images.push_back(image);
        return image;
    }
    ~UIGridStyleTest() override
    {
        for (auto* image : m_images)
            image->Detach(nullptr);
    }

    testkit::FreshUIManager fresh;
    testkit::RecordingCanvas canvas;
    UIGridStyle style;

private:
    std::vector<TestImage*> m_images;
};

} // namespace

TEST_F(UIGridStyleTest, PartsResolveByPathAndSelectedPartsFallBack)
{
    UINamespace root;
    auto* cell = new TestImage({8, 8});
    cell->SetName("Cell");
    root.AddChild(cell);
    auto* grid = new UIGridStyle;
    root.AddChild(grid);

    EXPECT_EQ(UIGridStyle::GetPartIndex("selected.hendcap"), UIGridStyle::SelectedHEndCap);
    EXPECT_EQ(UIGridStyle::GetPartIndex("Background"), UIGridStyle::PartCount);

    ASSERT_TRUE(grid->SetProperty("normal.background", u"Cell"));
    EXPECT_EQ(grid->GetImage(UIGridStyle::NormalBackground), cell);
    EXPECT_EQ(grid->GetImage(UIGridStyle::SelectedBackground), cell);
    EXPECT_EQ(Read(*grid, "Normal.Background"), "/Cell");
    EXPECT_EQ(Read(*grid, "Selected.Background"), "<none>");

    // An unresolved path waits as text for Link and leaves the part as it was.
    ASSERT_TRUE(grid->SetProperty("Selected.Background", u"Later"));
    EXPECT_EQ(Read(*grid, "Selected.Background"), "Later");
    auto* later = new TestImage({8, 8});
    later->SetName("Later");
    root.AddChild(later);
    grid->Link();
    EXPECT_EQ(grid->GetImage(UIGridStyle::SelectedBackground), later);

    ASSERT_TRUE(grid->SetProperty("Normal.Background", u""));
    EXPECT_EQ(grid->GetImage(UIGridStyle::NormalBackground), nullptr);
    EXPECT_EQ(grid->GetImage(UIGridStyle::PartCount), nullptr);

    UIPropertyNameSet names;
    grid->GetPropertyNames(names);
    EXPECT_TRUE(names.count("Selected.VBackground"));
}

TEST_F(UIGridStyleTest, BackgroundsTileEachCellAndSelectedCellsUseTheirOwnImage)
{
    TestImage* normal = Image({4, 4});
    style.SetImage(UIGridStyle::NormalBackground, normal);
    const uint8_t map[4] = {0, 1, 0, 0};

    // Without a Selected image every cell, selected or not, is drawn with the Normal one: 3 x 3 tiles of
    // 4 x 4 cover each 10 x 10 cell.
    style.Draw(0, canvas, {10, 10}, {2, 2}, map);
    EXPECT_EQ(normal->draws.size(), 4u * 9u);

    normal->draws.clear();
    TestImage* selected = Image({5, 5});
    style.SetImage(UIGridStyle::SelectedBackground, selected);
    style.Draw(7, canvas, {10, 10}, {2, 2}, map);
    EXPECT_EQ(normal->draws.size(), 3u * 9u);
    const std::vector<std::pair<int, int>> expected = {{10, 0}, {15, 0}, {10, 5}, {15, 5}};
    EXPECT_EQ(Offsets(*selected), expected);
    EXPECT_EQ(selected->draws[0].ticks, 7);
    EXPECT_EQ(canvas.GetStateDepth(), 0);
}

TEST_F(UIGridStyleTest, NothingIsDrawnForEmptyCellsOrImagesWithoutArea)
{
    TestImage* flat = Image({0, 4});
    style.SetImage(UIGridStyle::NormalBackground, flat);
    // A background without width would never cover its cell: it is skipped, and drawing ends.
    style.Draw(0, canvas, {10, 10}, {3, 3}, nullptr);
    EXPECT_TRUE(flat->draws.empty());

    TestImage* junction = Image({2, 2});
    style.SetImage(UIGridStyle::NormalJunction, junction);
    style.Draw(0, canvas, {0, 10}, {3, 3}, nullptr);
    style.Draw(0, canvas, {10, -1}, {3, 3}, nullptr);
    EXPECT_TRUE(junction->draws.empty());
}

TEST_F(UIGridStyleTest, SeparatorsCapsAndJunctionsSitOnTheBoundaries)
{
    TestImage* junction = Image({2, 2});
    TestImage* hStart = Image({3, 1});
    TestImage* hMiddle = Image({4, 1});
    TestImage* hEnd = Image({2, 1});
    TestImage* vEnd = Image({1, 3});
    style.SetImage(UIGridStyle::NormalJunction, junction);
    style.SetImage(UIGridStyle::NormalHStartCap, hStart);
    style.SetImage(UIGridStyle::NormalHBackground, hMiddle);
    style.SetImage(UIGridStyle::NormalHEndCap, hEnd);
    style.SetImage(UIGridStyle::NormalVEndCap, vEnd);

    // One row of two 20 x 10 cells.
    style.Draw(0, canvas, {20, 10}, {2, 1}, nullptr);

    const std::vector<std::pair<int, int>> junctions = {{0, 0},  {20, 0},  {40, 0},
                                                        {0, 10}, {20, 10}, {40, 10}};
    EXPECT_EQ(Offsets(*junction), junctions);
    const std::vector<std::pair<int, int>> starts = {{2, 0}, {2, 10}, {22, 0}, {22, 10}};
    EXPECT_EQ(Offsets(*hStart), starts);
    const std::vector<std::pair<int, int>> ends = {{18, 0}, {18, 10}, {38, 0}, {38, 10}};
    EXPECT_EQ(Offsets(*hEnd), ends);
    // From after the junction and start cap up to the end cap: 5, 9, 13, 17 in the first cell.
    const auto middleOffsets = Offsets(*hMiddle);
    const std::set<std::pair<int, int>> middles(middleOffsets.begin(), middleOffsets.end());
    EXPECT_TRUE(middles.count({5, 0}) && middles.count({17, 10}) && middles.count({25, 0}));
    EXPECT_FALSE(middles.count({21, 0}));
    const std::vector<std::pair<int, int>> vEnds = {{0, 7}, {20, 7}, {40, 7}};
    EXPECT_EQ(Offsets(*vEnd), vEnds);
}

TEST_F(UIGridStyleTest, OnlyCellsInsideTheClipAreDrawn)
{
    TestImage* background = Image({10, 10});
    style.SetImage(UIGridStyle::NormalBackground, background);
    canvas.Translate(100, 50);
    // The clip shows the cell in column 2, row 1 of a large board, and a sliver of its neighbours.
    ASSERT_TRUE(canvas.ClipIntersect(21, 11, 29, 19));
    style.Draw(0, canvas, {10, 10}, {1000, 1000}, nullptr);
    const std::vector<std::pair<int, int>> drawn = {{20, 10}};
    EXPECT_EQ(Offsets(*background), drawn);
}
