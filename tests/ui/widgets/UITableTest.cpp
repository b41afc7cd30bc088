// Table: proportional column layout and border moves, selection operations and their events, keys, wheel,
// clicks and drag selection, re-mapping after sorts, a zero row height, and drawing of bands and lines.
#include "ui/widgets/UITable.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIClock.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UITableModelDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::Read;

using testkit::Key;
using testkit::Message;

struct SelectionEvents : UIEventCallback {
    void OnSelectionChanged(UIWidget*) override { ++changes; }
    int changes = 0;
};

class UITableTest : public ::testing::Test {
protected:
    UITableTest()
    {
        container = new UIDataSourceContainer;
        container->SetName("Data");
        root.AddChild(container);
        model = new UITableModelDefault;
        model->SetName("Model");
        root.AddChild(model);
        table = new UITable;
        table->Attach(static_cast<UIBaseObject*>(nullptr));
        // The table is given root as its parent without being added as a child, so the fixture
        // holds the table's reference itself and the destructor has to undo both steps.
        table->SetParent(&root);
        table->AddCallback(&events);
    }
    ~UITableTest() override
    {
        // Undoes the constructor's steps in reverse: the callback and the parent go while the
        // table surely exists, and the Detach that may destroy it comes last.
        table->RemoveCallback(&events);
        table->SetParent(nullptr);
        table->Detach(static_cast<UIBaseObject*>(nullptr));
    }

    // Columns of text cells named "c0", "c1", ... with the given values, bound through the properties.
    void Build(int32_t columns, int32_t rows, UIPoint size = {103, 40})
    {
        for (int32_t c = 0; c < columns; ++c) {
            auto* column = new UIDataSource;
            column->SetName("c" + std::to_string(c));
            column->SetProperty("Type", u"text");
            for (int32_t r = 0; r < rows; ++r) {
                auto* item = new UIData;
                // Steps of 7 modulo 10 give unsorted values without repeats for up to ten rows:
                // column 0 reads 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Sorting therefore really moves
                // rows.
                item->SetProperty("Value", UINarrowToWide(std::to_string((r * 7 + c) % 10)));
                column->AddChild(item);
            }
            container->AddChild(column);
        }
        // A failed ASSERT leaves just this helper, not the test that called it, so the test would
        // carry on with a table that has no model.
        ASSERT_TRUE(model->SetProperty("DataSourceContainer", u"Data"));
        table->SetSize(size);
        ASSERT_TRUE(table->SetProperty("TableModel", u"Model"));
    }

    testkit::FreshUIManager fresh;
    UINamespace root;
    UIDataSourceContainer* container = nullptr;
    UITableModelDefault* model = nullptr;
    UITable* table = nullptr;
    SelectionEvents events;
};

TEST_F(UITableTest, ColumnsShareTheAvailableWidthAndKeepProportions)
{
    Build(4, 2);
    // One pixel of padding per column leaves 103 - 4 = 99 pixels. A quarter is 24.75 and rounds to
    // 25, but four of those make 100, so one column gives a pixel back.
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{24, 25, 25, 25}));

    std::vector<float> proportions;
    table->GetColumnProportions(proportions);
    ASSERT_EQ(proportions.size(), 4u);
    table->SetColumnProportions({0.5f, 0.5f}); // wrong length: ignored
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{24, 25, 25, 25}));
    // 99 available pixels: 35, 35, 30 rounded, the extra unit taken back from the last column.
    container->RemoveChild(container->GetDataSourceAt(3));
    // Three columns need just three pixels of padding, so a width of 102 keeps the available space
    // at 99.
    table->SetSize({102, 40});
    table->SetColumnProportions({0.35f, 0.35f, 0.30f});
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{35, 35, 29}));
    int32_t left = 0;
    int32_t padded = 0;
    ASSERT_TRUE(table->GetColumnBounds(2, left, padded));
    // The left edge is the sum of the earlier columns with their padding: (35 + 1) + (35 + 1) =
    // 72. The padded width is 29 + 1 = 30, and 72 + 30 ends exactly at the table's width of 102.
    EXPECT_EQ(left, 72);
    EXPECT_EQ(padded, 30);
    EXPECT_FALSE(table->GetColumnBounds(3, left, padded));
}

TEST_F(UITableTest, ResizingAColumnBorderKeepsThePairsSumAndMinimums)
{
    Build(3, 1, {93, 40});
    ASSERT_EQ(table->GetColumnWidths(), (std::vector<int32_t>{30, 30, 30}));
    // The column index names the border on that column's left, and dx moves it. With {1, 10},
    // column 0 grows to 40 and column 1 shrinks to 20. A pair keeps its sum and neither side goes
    // below 4, so {1, -1000} ends at 4 and 56. Column 0 has no left neighbour, a dx of 0 moves
    // nothing and column 3 doesn't exist, so these answer false.
    const struct {
        int32_t column, dx;
        std::vector<int32_t> widths;
        bool answer;
    } cases[] = {
        {1, 10, {40, 20, 30}, true}, {1, -1000, {4, 56, 30}, true}, {2, 1000, {4, 82, 4}, true},
        {0, 5, {4, 82, 4}, false},   {1, 0, {4, 82, 4}, false},     {3, 5, {4, 82, 4}, false},
    };
    // The cases share one table, and each starts from the widths the one before left behind, so
    // their order matters.
    for (const auto& c : cases) {
        EXPECT_EQ(table->ResizeColumn(c.column, c.dx), c.answer) << c.column << "," << c.dx;
        EXPECT_EQ(table->GetColumnWidths(), c.widths) << c.column << "," << c.dx;
    }
}

TEST_F(UITableTest, SelectionOperationsFireOncePerChange)
{
    // Five rows of 17 take 85 pixels and fit the height of 100, so the click positions below need
    // no allowance for scrolling.
    Build(1, 5, {103, 100});
    // Row 9 is past the end and is ignored. Clearing an empty selection changes nothing either, so
    // neither set reports.
    table->SetProperty("SelectedRow", u"9");
    EXPECT_EQ(events.changes, 0);
    table->SetProperty("SelectedRow", u"-1");
    EXPECT_EQ(events.changes, 0);

    for (int32_t row : {0, 2, 4}) {
        // Rows are 17 pixels apart, and the extra 3 puts the click inside the row: row 2 is hit at
        // y 37.
        UIMessage click = Message(UIMessageLeftDown, 5, row * 17 + 3);
        click.leftControl = 1;
        EXPECT_TRUE(table->ProcessMessage(click));
        // Ends the press, so that the next click starts afresh and is not taken as part of a drag.
        table->ProcessMessage(Message(UIMessageLeftUp));
    }
    EXPECT_EQ(Read(*table, "SelectedRowCount"), "3");
    // The count can be read but not set.
    EXPECT_FALSE(table->SetProperty("SelectedRowCount", u"1"));
    EXPECT_EQ(Read(*table, "SelectedRow"), "4");
    EXPECT_EQ(events.changes, 3);
    // A control-click on a selected row removes it.
    UIMessage click = Message(UIMessageLeftDown, 5, 2 * 17 + 3);
    click.rightControl = 1;
    table->ProcessMessage(click);
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{0, 4}));
    table->SetProperty("SelectedRow", u"-1");
    // Three additions, one removal, and one report for clearing rows 0 and 4 together.
    EXPECT_EQ(events.changes, 5);
}

TEST_F(UITableTest, KeysMoveTheCurrentRowAndExtendWithShift)
{
    Build(1, 10, {103, 68}); // four rows of 17 in view, a page of two rows
    table->ProcessMessage(Key(UIMessage::Down));
    // Down lands on row 1 although nothing was selected before, so the current row starts out as
    // 0.
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{1}));
    table->ProcessMessage(Key(UIMessage::PageDown));
    EXPECT_EQ(table->GetCurrentRow(), 3);
    // PageDown moved the current row from 1 to 3 but left the selection behind, unlike Down.
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{1}));
    table->ProcessMessage(Key(UIMessage::End));
    EXPECT_EQ(table->GetScrollLocation().y, 10 * 17 - 68);
    // Home with Shift selects from the current row, which End had put on the last row, up to row
    // 0: all ten rows.
    table->ProcessMessage(Key(UIMessage::Home, true));
    EXPECT_EQ(static_cast<int32_t>(table->GetSelectedRows().size()), 10);
    EXPECT_FALSE(table->ProcessMessage(Key(UIMessage::Left)));

    table->SetProperty("SelectionAllowedMultiRow", u"false");
    table->SelectRow(0);
    // Taken after SelectRow, whose own report must not be counted.
    const int before = events.changes;
    table->ProcessMessage(Key(UIMessage::Down, true));
    // Without multi-row selection, Down with Shift neither extends the selection nor moves it.
    EXPECT_EQ(events.changes, before);
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{0}));
}

TEST_F(UITableTest, WheelMovesTheSelectionAndClampsAtTheEnd)
{
    Build(1, 3);
    table->MoveCurrentRow(2, false, false);
    UIMessage wheel = Message(UIMessageWheel);
    // Negative steps go towards the last row. Row 2 is already the last, so the message is handled
    // but the selection stays put.
    wheel.wheel = -1;
    EXPECT_TRUE(table->ProcessMessage(wheel));
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{2}));
    wheel.wheel = 1;
    table->ProcessMessage(wheel);
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{1}));
}

TEST_F(UITableTest, DragSelectsARangeAndAutoScrollsWithTheClock)
{
    // A height of 34 shows exactly two rows, so y 3 is in row 0 and y 30 in row 1.
    Build(1, 10, {103, 34});
    table->ProcessMessage(Message(UIMessageLeftDown, 5, 3));
    table->ProcessMessage(Message(UIMessageMouseMove, 5, 30));
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{0, 1}));
    table->ProcessMessage(Message(UIMessageMouseMove, 5, 44)); // 10 below the bottom
    // Scrolling happens as the clock advances, by the distance the pointer is outside: 44 - 34 =
    // 10 pixels.
    UIClock::Instance().Advance(1);
    EXPECT_EQ(table->GetScrollLocation().y, 10);
    table->ProcessMessage(Message(UIMessageLeftUp, 5, 44));
    // A second tick would scroll further if the release had not ended the drag.
    UIClock::Instance().Advance(1);
    EXPECT_EQ(table->GetScrollLocation().y, 10);
}

TEST_F(UITableTest, SortingRemapsTheSelectionToItsModelRow)
{
    Build(1, 4); // values 0, 7, 4, 1
    table->SelectRow(1);
    model->SortByColumn(0, 0); // 0, 1, 4, 7
    // Row 1 held 7, the largest value, which the sort puts last at row 3. Its model row is still
    // 1, because that number refers to the unsorted data.
    EXPECT_EQ(table->GetSelectedRows(), (std::vector<int32_t>{3}));
    EXPECT_EQ(table->GetSelectedModelRows(), (std::vector<int32_t>{1}));
}

TEST_F(UITableTest, ZeroRowHeightSelectsNothing)
{
    Build(1, 3);
    table->SetProperty("CellHeight", u"0");
    // The padding has to go as well, or it would still give the rows some height.
    table->SetProperty("CellPadding", u"0,0");
    int32_t row = 0;
    int32_t column = 0;
    // With rows of no height a point can't be turned into a row number, so the lookup must answer
    // false instead of dividing by zero.
    EXPECT_FALSE(table->GetRowAtPoint({5, 5}, row, column));
    EXPECT_FALSE(table->ProcessMessage(Message(UIMessageLeftDown, 5, 5)));
    table->ProcessMessage(Key(UIMessage::PageDown));
    EXPECT_EQ(static_cast<int32_t>(table->GetSelectedRows().size()), 0);
}

TEST_F(UITableTest, DrawsBandsAndLinesOnlyWithPadding)
{
    Build(2, 2, {52, 40});
    table->SelectRow(1);
    testkit::RecordingCanvas canvas;
    table->Render(canvas);
    // Boundaries at 0, 17 and 34; the selected row's band and its two red lines.
    const auto lines = canvas.CallsOf(testkit::RecordedCall::Lines);
    // Two rows give three boundary lines, and the selected row adds two of its own. Asserting the
    // count first keeps the indexed checks below in range.
    ASSERT_EQ(lines.size(), 3u + 2u);
    EXPECT_EQ(lines[0].color, (UIColor{0, 0, 0, 255}));
    EXPECT_EQ(lines[1].color, (UIColor{255, 0, 0, 255}));
    EXPECT_EQ(lines[2].color, (UIColor{255, 0, 0, 255}));
    // The band may be any of the quads drawn, so the test looks for its colour and not for a
    // position in the list.
    bool band = false;
    for (const auto& quad : canvas.CallsOf(testkit::RecordedCall::Quad))
        band = band || quad.color == UIColor{0, 255, 255, 255};
    EXPECT_TRUE(band);

    table->SetCellPadding({0, 0});
    // Drops the calls of the first render, whose lines would otherwise still be found.
    canvas.Clear();
    table->Render(canvas);
    // Row 1 is still selected, so this also shows that the selection's red lines disappear with
    // the padding.
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::Lines).empty());
}

} // namespace
