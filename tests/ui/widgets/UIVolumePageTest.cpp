// Volume page tests: the cell layout, selection by clicks with modifiers and by arrow keys, the cell limit,
// and drawing the selection.
#include "ui/widgets/UIVolumePage.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/TestWidgets.h"

#include <gtest/gtest.h>

#include <vector>

using testkit::RecordedCall;
using testkit::TestWidget;

namespace {

// Lays out plain test widgets as cells of a volume page and checks their positions, their
// activated flags and the number of selection events. The fixture builds a page three cells wide;
// AddCells fills and packs it, so that the pixel positions used by the clicks are known. Clicks
// and arrow keys then go through ProcessMessage, and the results are read from the cells as well
// as from the page.
class SelectionCounter : public UIEventCallback {
public:
    void OnVolumePageSelectionChanged(UIWidget*) override { ++changes; }
    int changes = 0;
};

// Control is sent as the right key and shift as the left one, so the page has to look at more than
// one side of the keyboard.
UIMessage Click(int32_t x, int32_t y, bool control = false, bool shift = false)
{
    UIMessage message;
    message.type = UIMessageLeftDown;
    message.x = x;
    message.y = y;
    message.leftButton = 1;
    message.rightControl = control ? 1 : 0;
    message.leftShift = shift ? 1 : 0;
    return message;
}

UIMessage Key(uint16_t key)
{
    UIMessage message;
    message.type = UIMessageKeyDown;
    message.key = key;
    return message;
}

class UIVolumePageTest : public ::testing::Test {
protected:
    UIVolumePageTest() : page(*new UIVolumePage)
    {
        page.Attach(nullptr);
        // Cells are 32 wide with gaps of 2, so three need 2 + 3 * 34 = 104 and fit in 108, while a
        // fourth would need 138.
        page.SetSize({108, 60});
        page.AddCallback(&counter);
    }
    ~UIVolumePageTest() override
    {
        // The counter is taken off before the page is detached, so events raised while the page
        // goes away do not reach it.
        page.RemoveCallback(&counter);
        page.Detach(nullptr);
    }

    std::vector<TestWidget*> AddCells(int count)
    {
        std::vector<TestWidget*> cells;
        for (int i = 0; i < count; ++i) {
            auto* cell = new TestWidget;
            cell->SetSize({32, 32});
            // The count must stay within the page's cell limit, or this expectation fails.
            EXPECT_TRUE(page.AddChild(cell));
            cells.push_back(cell);
        }
        // Packing places the cells; without it the locations and click positions in the tests
        // would not hold.
        page.Pack();
        return cells;
    }

    // Reads the flag on each cell, in the order the cells were added, and so checks that the page
    // passes its selection on to them.
    std::vector<bool> Selected(const std::vector<TestWidget*>& cells) const
    {
        std::vector<bool> selected;
        for (const TestWidget* cell : cells)
            selected.push_back(cell->IsActivated());
        return selected;
    }

    testkit::FreshUIManager fresh;
    SelectionCounter counter;
    UIVolumePage& page;
};

} // namespace

TEST_F(UIVolumePageTest, CellsWrapAtTheRowLimitAndSetCountAndScrollExtent)
{
    const auto cells = AddCells(7);
    EXPECT_EQ(cells[0]->GetLocation(), (UIPoint{2, 2}));
    EXPECT_EQ(cells[2]->GetLocation(), (UIPoint{70, 2}));
    // Cell 3 starts the second row at y = 2 + 34 = 36, and cell 6 the third at 2 + 2 * 34 = 70.
    EXPECT_EQ(cells[3]->GetLocation(), (UIPoint{2, 36}));
    EXPECT_EQ(cells[6]->GetLocation(), (UIPoint{2, 70}));
    UIString value;
    ASSERT_TRUE(page.GetProperty("CellCount", value));
    // Seven cells at three per row need three rows, the last one holding a single cell.
    EXPECT_EQ(value, u"3,3");
    EXPECT_EQ(page.GetScrollExtent(), (UIPoint{108, 104})); // 104 wide, but never below the page's size
    EXPECT_EQ(page.GetMinimumScrollExtent(), (UIPoint{104, 104}));
    // Column 5 % 3 = 2 and row 5 / 3 = 1.
    EXPECT_EQ(page.GetCellCoordinates(5), (UIPoint{2, 1}));
}

TEST_F(UIVolumePageTest, FixedColumnsDeriveTheCellWidthAndBottomAlignmentMovesCellsDown)
{
    page.SetSize({142, 200});
    ASSERT_TRUE(page.SetProperty("CellCountFixed", u"4,0"));
    ASSERT_TRUE(page.SetProperty("CellAlignmentV", u"Bottom"));
    // The refused word leaves the earlier value in force, as the bottom-aligned location below
    // shows.
    EXPECT_FALSE(page.SetProperty("CellAlignmentV", u"middle"));
    const auto cells = AddCells(2);
    EXPECT_EQ(page.GetCellSize().x, 33); // (142 - 5 * 2) / 4
    // x = 2 + 33 + 2 = 37. One row takes 2 + 32 + 2 = 36 of the 200, so the cells move down by
    // 164.
    EXPECT_EQ(cells[1]->GetLocation(), (UIPoint{37, 2 + 200 - 36}));
}

TEST_F(UIVolumePageTest, ClicksSelectToggleAndAddByModifier)
{
    const auto cells = AddCells(4);
    page.ProcessMessage(Click(40, 10)); // cell 1
    EXPECT_EQ(Selected(cells), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(counter.changes, 1);
    page.ProcessMessage(Click(40, 10)); // again: nothing changes, no event
    EXPECT_EQ(counter.changes, 1);

    page.ProcessMessage(Click(5, 40, false, true)); // Shift adds cell 3
    page.ProcessMessage(Click(75, 10, true));       // Control toggles cell 2 on
    EXPECT_EQ(Selected(cells), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(page.GetSelectedCell(), cells[2]);
    page.ProcessMessage(Click(75, 10, true)); // and off: the last selected cell in child order takes over
    EXPECT_EQ(Selected(cells), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(page.GetSelectedCell(), cells[3]);
    // One event each for the first click, the shift click and the two control clicks; the repeated
    // click added none.
    EXPECT_EQ(counter.changes, 4);

    // Without multi-selection only the selected cell stays, and Control on another cell is a plain click.
    page.SetMultiSelection(false);
    EXPECT_EQ(Selected(cells), (std::vector<bool>{false, false, false, true}));
    page.ProcessMessage(Click(5, 10, true));
    EXPECT_EQ(Selected(cells), (std::vector<bool>{true, false, false, false}));
    page.ProcessMessage(Click(5, 10, false, true)); // Shift without multi-selection: plain
    EXPECT_EQ(Selected(cells), (std::vector<bool>{true, false, false, false}));
}

TEST_F(UIVolumePageTest, ArrowKeysMoveBetweenCellsAndStopAtTheEnds)
{
    const auto cells = AddCells(5);                          // rows of 3: 0 1 2 / 3 4
    // Must run before the steps: it gives them their starting cell 0.
    EXPECT_TRUE(page.ProcessMessage(Key(UIMessage::Right))); // nothing selected: the first cell
    EXPECT_EQ(page.GetSelectedIndex(), 0);
    struct Step {
        uint16_t key;
        int expected;
    };
    // The steps are chained, each starting where the previous one ended. With three columns Down
    // adds 3 and Up subtracts 3, so Up from cell 4 gives 1.
    const Step steps[] = {
        {UIMessage::Up, 0}, // first row of several: stays
        {UIMessage::Down, 3},  {UIMessage::Right, 4},
        {UIMessage::Right, 4}, // the position past the last cell holds nothing
        {UIMessage::Down, 4},  // last row: stays
        {UIMessage::Up, 1},    {UIMessage::Left, 0},
        {UIMessage::Left, 0},
    };
    for (const Step& step : steps) {
        page.ProcessMessage(Key(step.key));
        EXPECT_EQ(page.GetSelectedIndex(), step.expected) << step.key;
    }
    EXPECT_FALSE(page.ProcessMessage(Key('a')));
}

TEST_F(UIVolumePageTest, CellMaxRefusesChildrenOnceReachedAndRemovingASelectedCellFires)
{
    ASSERT_TRUE(page.SetProperty("CellMax", u"2"));
    const auto cells = AddCells(2);
    auto* refused = new TestWidget;
    EXPECT_FALSE(page.AddChild(refused));
    // The page did not take the child, so the test still has to dispose of it.
    refused->Destroy();
    page.SelectIndex(1);
    const int before = counter.changes;
    // Holds a reference, so the cell outlives its removal and can still be inspected; the Detach
    // at the end gives it back.
    cells[1]->Attach(nullptr);
    EXPECT_TRUE(page.RemoveChild(cells[1]));
    EXPECT_FALSE(cells[1]->IsActivated());
    // The page also takes itself off the cell's callbacks, so later events of the cell no longer
    // reach it.
    EXPECT_FALSE(cells[1]->HasCallback(&page));
    EXPECT_EQ(page.GetSelectedCell(), nullptr);
    EXPECT_EQ(counter.changes, before + 1);
    cells[1]->Detach(nullptr);
}

TEST_F(UIVolumePageTest, SelectedCellsGetTheOverlayOrAYellowOutline)
{
    const auto cells = AddCells(2);
    cells[0]->SetSize({10, 10}); // drawing forces the cell size back
    page.SelectIndex(0);
    testkit::RecordingCanvas canvas;
    page.Render(canvas);
    EXPECT_EQ(cells[0]->GetSize(), (UIPoint{32, 32}));
    const auto strips = canvas.CallsOf(RecordedCall::LineStrip);
    ASSERT_EQ(strips.size(), 1u);
    // A closed outline of five points: it starts at the cell's corner (2, 2), reaches 2 + 32 = 34
    // on both axes and returns to the start.
    EXPECT_EQ(strips[0].points, (std::vector<float>{2, 2, 2, 34, 34, 34, 34, 2, 2, 2}));
    EXPECT_EQ(strips[0].color, UIColor::yellow);
    EXPECT_EQ(canvas.GetState().colorB, 255); // the colour is restored

    auto* overlay = new testkit::RecordingRectangleStyle;
    overlay->SetName("Overlay");
    page.AddChild(overlay); // not a widget: not a cell
    ASSERT_TRUE(page.SetProperty("CellSelectionOverlay", u"Overlay"));
    // Drops the recorded outline, so the check below sees only the second drawing.
    canvas.Clear();
    page.Render(canvas);
    EXPECT_TRUE(canvas.CallsOf(RecordedCall::LineStrip).empty());
    ASSERT_EQ(overlay->renders.size(), 1u);
    EXPECT_EQ(overlay->renders[0].size, (UIPoint{32, 32}));
    UIString path;
    ASSERT_TRUE(page.GetProperty("CellSelectionOverlay", path));
    // The name was given relative to the page and reads back as a full path, with the page as its
    // root.
    EXPECT_EQ(path, u"/Overlay");
}
