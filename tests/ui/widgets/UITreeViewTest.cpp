// Tree view: row numbering with collapsed nodes, expansion and the selection it moves, clicks with control
// and shift, keys that skip hidden rows, wheel, release, rebuilding on container changes, drawing of fills
// and lines, and rows without height.
#include "ui/widgets/UITreeView.h"

#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testkit::Read;

using testkit::Key;
using testkit::Message;

// Drives a tree view over a small container tree and checks which row numbers end up selected and
// how many selection events that raised. The fixture links containers, style and view under one
// namespace; helpers then send mouse and key messages, and the tests read the selection back in
// its stored order. Row numbers count hidden nodes, while clicks are aimed at visible positions,
// so the same click hits different rows before and after expansion. Event counts are reset just
// before the step under test.
struct SelectionEvents : UIEventCallback {
    void OnSelectionChanged(UIWidget*) override { ++count; }
    int count = 0;
};

// The text is set before the node joins its parent, so a view already watching the tree rebuilds
// with the label in place.
UIDataSourceContainer* Branch(UIDataSourceContainer& parent, const char* text)
{
    auto* branch = new UIDataSourceContainer;
    branch->SetProperty("Text", UINarrowToWide(text));
    parent.AddChild(branch);
    return branch;
}

// Rows: A 0, A1 1, A2 2, B 3; each row is 16 + 2 = 18 high and starts 1 below its slot.
class UITreeViewTest : public ::testing::Test {
protected:
    // Containers and style are named and placed under the root before the view gets its two paths,
    // which are looked up from the view's parent. The callback comes last, so setup raises no
    // counted events.
    UITreeViewTest()
    {
        tree = new UIDataSourceContainer;
        tree->SetName("Tree");
        root.AddChild(tree);
        a = Branch(*tree, "A");
        Branch(*a, "A1");
        Branch(*a, "A2");
        Branch(*tree, "B");
        style = new UITreeViewStyle;
        style->SetName("Look");
        root.AddChild(style);

        view = new UITreeView;
        view->Attach(nullptr);
        view->SetParent(&root);
        view->SetSize({100, 200});
        EXPECT_TRUE(view->SetProperty("DataSourceContainer", u"Tree"));
        EXPECT_TRUE(view->SetProperty("Style", u"Look"));
        view->AddCallback(&events);
    }
    // The view lets go of the callback and the root while both still exist; Detach pairs with the
    // Attach in the constructor.
    ~UITreeViewTest() override
    {
        view->RemoveCallback(&events);
        view->SetParent(nullptr);
        view->Detach(nullptr);
    }

    // A click in the label area of the n-th visible row.
    bool Click(int visibleRow, bool control = false, bool shift = false)
    {
        // Visible row 2 gives y = 2 * 18 + 5 = 41, inside its slot from 36 to 54. An x of 50 lies
        // to the right of the indentation.
        UIMessage press = Message(UIMessageLeftDown, 50, visibleRow * 18 + 5);
        press.leftControl = control ? 1 : 0;
        press.leftShift = shift ? 1 : 0;
        const bool handled = view->ProcessMessage(press);
        view->ProcessMessage(Message(UIMessageMouseLeave));
        return handled;
    }
    // This toggles, so a second call collapses A again. The node is looked up on each call because
    // a rebuild replaces the nodes.
    void ExpandA() { view->ToggleExpanded(0, view->GetNodeAtRow(0)); }
    // Rows come in selection order, not sorted, so expectations such as {3, 0} also check the
    // order.
    std::vector<int32_t> Selected() const { return view->GetSelection().GetRows(); }

    // Declared first, so it is set up before the UI objects below and torn down after them.
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UINamespace root;
    UIDataSourceContainer* tree = nullptr;
    UIDataSourceContainer* a = nullptr;
    UITreeViewStyle* style = nullptr;
    UITreeView* view = nullptr;
    SelectionEvents events;
};

} // namespace

TEST_F(UITreeViewTest, RowsCountHiddenNodesAndKeepTheirNumbers)
{
    EXPECT_EQ(view->GetRowCount(), 4);
    EXPECT_EQ(view->GetNodeAtRow(2)->label, u"A2");
    EXPECT_EQ(view->GetNodeAtRow(3)->label, u"B");
    EXPECT_EQ(view->GetNodeAtRow(4), nullptr);
    EXPECT_EQ(view->GetContainerAtRow(1), a->GetDataSourceAt(0));
    // Only A and B are visible: 2 * 18 = 36. With A expanded the height becomes 4 * 18 = 72.
    EXPECT_EQ(view->GetContentSize(), (UIPoint{100, 36}));

    // Collapsed, the second visible row is B, still row 3.
    Click(1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
    ExpandA();
    EXPECT_EQ(view->GetContentSize(), (UIPoint{100, 72}));
    Click(1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
}

TEST_F(UITreeViewTest, IndentClicksAndDoubleClicksToggleWithoutSelecting)
{
    // An x of 10 falls in the indentation of row 0, where a press toggles the node instead of
    // selecting it.
    EXPECT_TRUE(view->ProcessMessage(Message(UIMessageLeftDown, 10, 5)));
    EXPECT_TRUE(view->GetNodeAtRow(0)->expanded);
    EXPECT_EQ(events.count, 0);
    EXPECT_TRUE(view->ProcessMessage(Message(UIMessageLeftDoubleClick, 50, 5)));
    EXPECT_FALSE(view->GetNodeAtRow(0)->expanded);
    EXPECT_EQ(view->GetContentSize().y, 36);
}

TEST_F(UITreeViewTest, CollapsingMovesTheSelectionToTheNode)
{
    ExpandA();
    Click(2);
    Click(3, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
    events.count = 0;
    ExpandA();
    // Row 2 is hidden by the collapse and leaves, B stays, and A is appended: one event for the
    // removal and one for the addition.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(events.count, 2);

    // Single-row: the whole selection goes, then the node is selected.
    ExpandA();
    view->SetSelectionAllowedMultiRow(false);
    view->SelectRow(1);
    ExpandA();
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0}));
}

TEST_F(UITreeViewTest, ControlShiftAndPlainClicks)
{
    ExpandA();
    Click(3, true);
    Click(1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    // Writing the property replaces the selection with {0}; had row 1 stayed selected, the next
    // control click would have removed it.
    EXPECT_TRUE(view->SetProperty("SelectedRow", u"0"));
    Click(1, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1}));
    // The first click removes row 0 and the second appends it, which moves it behind row 1. The
    // same pair on row 1 restores {0, 1} and leaves 1 as the start for the shift click.
    Click(0, true);
    Click(0, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 0}));
    Click(1, true);
    Click(1, true);
    events.count = 0;
    // From "SelectedRow" 1 to row 3: one event per row, earlier rows kept.
    Click(3, false, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(events.count, 3);
    EXPECT_EQ(Read(*view, "SelectedRowCount"), "4");

    view->SetProperty("SelectionAllowedMultiRow", u"false");
    // Without multi-row selection shift is ignored, so no range is built. Control still toggles,
    // and on the only selected row it leaves nothing.
    Click(1, false, true);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    Click(1, true);
    EXPECT_TRUE(Selected().empty());

    // Below the last row: emptied with one event.
    Click(2);
    events.count = 0;
    // y = 8 * 18 + 5 = 149 is below the 72 high content but still inside the 200 high view, so the
    // press is handled.
    EXPECT_TRUE(Click(8));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(events.count, 1);
}

TEST_F(UITreeViewTest, PropertiesRefuseBadWrites)
{
    EXPECT_EQ(Read(*view, "SelectedRow"), "-1");
    EXPECT_FALSE(view->SetProperty("SelectedRow", u"x"));
    EXPECT_FALSE(view->SetProperty("SelectedRowCount", u"2"));
    EXPECT_EQ(Read(*view, "Style"), "/Look");
    // The number is not checked against the four rows. The single event also shows that the
    // refused writes above raised none.
    EXPECT_TRUE(view->SetProperty("SelectedRow", u"9"));
    EXPECT_EQ(Read(*view, "SelectedRow"), "9");
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(Read(*style, "CellPadding"), "2,2");
    EXPECT_TRUE(style->SetProperty("Indentation", u"20"));
    EXPECT_EQ(Read(*style, "Indentation"), "20");
}

TEST_F(UITreeViewTest, KeysSkipHiddenRows)
{
    Click(0);
    // With A collapsed, Down goes from row 0 straight to row 3. A further Down has no visible row
    // to go to and is left unhandled.
    EXPECT_TRUE(view->ProcessMessage(Key(UIMessage::Down)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
    EXPECT_FALSE(view->ProcessMessage(Key(UIMessage::Down)));
    EXPECT_TRUE(view->ProcessMessage(Key(UIMessage::Up)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0}));

    ExpandA();
    view->ProcessMessage(Key(UIMessage::Down));
    view->ProcessMessage(Key(UIMessage::Down));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    events.count = 0;
    // Home and End move only the anchor; the selection stays at row 2 and no event is raised.
    EXPECT_TRUE(view->ProcessMessage(Key(UIMessage::Home)));
    EXPECT_TRUE(view->ProcessMessage(Key(UIMessage::End)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    EXPECT_EQ(events.count, 0);
    // Shift extends from the anchor (now 3) to the target.
    EXPECT_TRUE(view->ProcessMessage(Key(UIMessage::Up, true)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 2}));
}

TEST_F(UITreeViewTest, WheelMovesTheCursorAndSuspendsHover)
{
    ExpandA();
    view->SetSelectOnHover(true);
    UIMessage wheel = Message(UIMessageWheel);
    wheel.wheel = -1;
    // One wheel step of -1 with nothing selected lands on row 1.
    EXPECT_TRUE(view->ProcessMessage(wheel));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    // Hover selection is suspended until a press.
    EXPECT_FALSE(view->ProcessMessage(Message(UIMessageMouseMove, 50, 3 * 18 + 5)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    // Switching hover selection on again also lifts the suspension. The next move then extends
    // from the wheel's row 1 to row 3.
    view->SetSelectOnHover(true);
    EXPECT_TRUE(view->ProcessMessage(Message(UIMessageMouseMove, 50, 3 * 18 + 5)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(UITreeViewTest, DragSelectsARangeAndReleaseInsideFires)
{
    ExpandA();
    // The press is sent directly, since Click would follow it with a mouse leave.
    view->ProcessMessage(Message(UIMessageLeftDown, 50, 5));
    EXPECT_TRUE(view->ProcessMessage(Message(UIMessageMouseMove, 50, 2 * 18 + 5)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(view->ProcessMessage(Message(UIMessageMouseMove, 50, 18 + 5)));
    // Moving back shrinks the range: it is rebuilt from the pressed row 0 to the row under the
    // mouse.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1}));
    events.count = 0;
    // The release raises an event although the message is reported as unhandled.
    EXPECT_FALSE(view->ProcessMessage(Message(UIMessageLeftUp, 50, 20)));
    EXPECT_TRUE(view->IsReleasedInside());
    EXPECT_EQ(events.count, 1);
    // No drag any more: moves select nothing.
    EXPECT_FALSE(view->ProcessMessage(Message(UIMessageMouseMove, 50, 3 * 18 + 5)));
}

TEST_F(UITreeViewTest, ContainerChangesRebuildCollapsedAndClearTheSelection)
{
    ExpandA();
    Click(2);
    events.count = 0;
    // Adding a node rebuilds the tree, so the expansion of A and the selected row 2 are both lost,
    // with one event for the selection.
    Branch(*tree, "C");
    EXPECT_EQ(view->GetRowCount(), 5);
    EXPECT_FALSE(view->GetNodeAtRow(0)->expanded);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(events.count, 1);
}

TEST_F(UITreeViewTest, RowsWithoutHeightSelectNothing)
{
    // Both height and padding must go, as a row is as high as their sum. With 0 no row can be
    // derived from a mouse position or a page size.
    style->SetCellHeight(0);
    style->SetCellPadding({0, 0});
    EXPECT_FALSE(view->ProcessMessage(Message(UIMessageLeftDown, 50, 5)));
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(view->ProcessMessage(Key(UIMessage::PageDown)));
    testkit::RecordingCanvas canvas;
    // Nothing is asserted about the drawing; it only has to return.
    view->Render(canvas);
}

TEST_F(UITreeViewTest, DrawsFillsAndLinesOnlyWithVerticalPadding)
{
    ExpandA();
    Click(1);
    a->GetDataSourceAt(0)->SetProperty("Underline", u"true");
    // Setting the property rebuilt the tree.
    ExpandA();
    Click(1);
    testkit::RecordingCanvas canvas;
    view->Render(canvas);
    // Lines above row 1 and row 2 in the selection colour; the rest have no underline.
    const auto lines = canvas.CallsOf(testkit::RecordedCall::Lines);
    ASSERT_EQ(lines.size(), 2u);
    // The second coordinate is the y of the line's first point: row 1 spans 1 * 18 = 18 to 2 * 18
    // = 36.
    EXPECT_EQ(lines[0].points[1], 18.0f);
    EXPECT_EQ(lines[1].points[1], 36.0f);
    EXPECT_EQ(lines[0].color, (UIColor{255, 85, 204, 255}));

    canvas.Clear();
    // Clearing the selection leaves only A1's own underline, drawn in black.
    view->SelectRow(-1);
    view->Render(canvas);
    const auto underline = canvas.CallsOf(testkit::RecordedCall::Lines);
    ASSERT_EQ(underline.size(), 1u);
    EXPECT_EQ(underline[0].color, (UIColor{0, 0, 0, 255}));

    canvas.Clear();
    view->SelectRow(1);
    // Row 1 is selected and underlined again, so the missing lines can only come from the padding.
    style->SetCellPadding({0, 0});
    view->Render(canvas);
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::Lines).empty());
}
