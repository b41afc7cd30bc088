// List: the selection rules of clicks and SelectRow, keys clamped to the items, hover selection and release
// inside, data source changes, drawing of lines, and rows without height.
#include "ui/widgets/UIList.h"

#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIMessage.h"
#include "ui/core/UINamespace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testkit::Key;
using testkit::Message;

struct SelectionEvents : UIEventCallback {
    void OnSelectionChanged(UIWidget*) override { ++count; }
    int count = 0;
};

// Three items in rows 18 high, in a list 100 by 200.
class UIListTest : public ::testing::Test {
protected:
    // The source and the style are named and placed under root before the list looks them up by
    // name. The lookups are checked here, since without them the tests would run on an empty list.
    UIListTest()
    {
        source = new UIDataSource;
        source->SetName("Items");
        root.AddChild(source);
        for (int i = 0; i < 3; ++i)
            AddItem();
        style = new UIListStyle;
        style->SetName("Look");
        root.AddChild(style);
        list = new UIList;
        list->Attach(nullptr);
        list->SetParent(&root);
        list->SetSize({100, 200});
        EXPECT_TRUE(list->SetProperty("DataSource", u"Items"));
        EXPECT_TRUE(list->SetProperty("Style", u"Look"));
        // Added last, so the events of the setup are not counted.
        list->AddCallback(&events);
    }
    ~UIListTest() override
    {
        // events is destroyed before the other members, so the list must forget it first.
        list->RemoveCallback(&events);
        list->SetParent(nullptr);
        list->Detach(nullptr);
    }

    void AddItem()
    {
        auto* item = new UIData;
        item->SetProperty("Text", u"item");
        source->AddChild(item);
    }
    // Presses 5 below the top of the row: row 2 gives y = 41, inside 36..54. The result is that of
    // the press, saved before the leave message is sent. A row past the items gives a point below
    // the content.
    bool Click(int row, bool control = false)
    {
        UIMessage press = Message(UIMessageLeftDown, 50, row * 18 + 5);
        press.leftControl = control ? 1 : 0;
        const bool handled = list->ProcessMessage(press);
        list->ProcessMessage(Message(UIMessageMouseLeave));
        return handled;
    }
    std::vector<int32_t> Selected() const { return list->GetSelection().GetRows(); }

    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UINamespace root;
    UIDataSource* source = nullptr;
    UIListStyle* style = nullptr;
    UIList* list = nullptr;
    SelectionEvents events;
};

} // namespace

TEST_F(UIListTest, ClickingASelectedRowKeepsTheSelection)
{
    EXPECT_EQ(list->GetContentSize(), (UIPoint{100, 54}));
    Click(0);
    Click(2, true);
    // The count is reset after building the selection {0, 2}, so what follows measures the plain
    // clicks alone.
    events.count = 0;
    Click(2);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(events.count, 0);
    // Row 1 is not selected, so a plain click replaces both rows, with a single event.
    Click(1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    EXPECT_EQ(events.count, 1);
    // Below the items: outside the content, not handled.
    EXPECT_FALSE(Click(5));

    // Single-row: a selection holding only the row stays; -1 on an empty one fires nothing.
    list->SetSelectionAllowedMultiRow(false);
    events.count = 0;
    list->SelectRow(1);
    list->SelectRow(-1);
    list->SelectRow(-1);
    // The one event comes from the first -1, which clears row 1. Selecting the row already held
    // and clearing an empty selection are silent.
    EXPECT_EQ(events.count, 1);
    EXPECT_FALSE(list->SetProperty("SelectedRow", u"one"));
}

TEST_F(UIListTest, EndThenDownSelectsTheLastRow)
{
    Click(0);
    events.count = 0;
    EXPECT_TRUE(list->ProcessMessage(Key(UIMessage::End)));
    // End moves anchor and cursor to the last row but leaves row 0 selected. Down cannot go
    // further, so it stays at row 2 and selects it, which is the single event counted.
    EXPECT_EQ(list->GetSelection().anchor, 2);
    EXPECT_EQ(list->GetSelection().cursor, 2);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(list->ProcessMessage(Key(UIMessage::Down)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    EXPECT_EQ(events.count, 1);
    // Home is not an arrow: at the cursor already it is not handled.
    list->ProcessMessage(Key(UIMessage::Home));
    EXPECT_FALSE(list->ProcessMessage(Key(UIMessage::Home)));
}

TEST_F(UIListTest, HoverSelectsAndOnlyAHoverListFiresOnRelease)
{
    // The list does not select on hover yet, so a release over a row fires nothing and is not
    // noted as inside.
    EXPECT_FALSE(list->ProcessMessage(Message(UIMessageLeftUp, 50, 5)));
    EXPECT_EQ(events.count, 0);
    EXPECT_FALSE(list->IsReleasedInside());

    list->SetSelectionAllowedMultiRow(false);
    list->SetSelectOnHover(true);
    // y = 23 falls in row 1, which covers 18..36.
    EXPECT_TRUE(list->ProcessMessage(Message(UIMessageMouseMove, 50, 18 + 5)));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    events.count = 0;
    EXPECT_FALSE(list->ProcessMessage(Message(UIMessageLeftUp, 50, 20)));
    EXPECT_TRUE(list->IsReleasedInside());
    // The release leaves row 1 selected and is reported as not handled, yet it fires the event: a
    // listener cannot take an event as proof of a changed selection.
    EXPECT_EQ(events.count, 1);

    // The wheel moves the selection and suspends hover selection.
    UIMessage wheel = Message(UIMessageWheel);
    // A negative step goes down the list, from row 1 to row 2.
    wheel.wheel = -1;
    EXPECT_TRUE(list->ProcessMessage(wheel));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    // The pointer is over row 0, which hovering would have selected before the wheel was used.
    EXPECT_FALSE(list->ProcessMessage(Message(UIMessageMouseMove, 50, 5)));
}

TEST_F(UIListTest, DataChangesEmptyTheSelection)
{
    AddItem();
    // Nothing was selected, so emptying the selection is no change and stays silent. The second
    // item arrives while row 1 is selected and fires one event.
    EXPECT_EQ(events.count, 0);
    Click(1);
    events.count = 0;
    AddItem();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(list->GetContentSize().y, 5 * 18);
}

// Three rows have four boundaries, at 0, 18, 36 and 54. The selected row 1 lies between the second
// and the third, and those two take the selection colour.
TEST_F(UIListTest, LinesOnEveryRowBoundaryOnlyWithVerticalPadding)
{
    Click(1);
    testkit::RecordingCanvas canvas;
    list->Render(canvas);
    const auto lines = canvas.CallsOf(testkit::RecordedCall::Lines);
    ASSERT_EQ(lines.size(), 4u);
    const UIColor grid{0, 0, 0, 255};
    const UIColor selected{255, 85, 204, 255};
    EXPECT_EQ(lines[0].color, grid);
    EXPECT_EQ(lines[1].color, selected);
    EXPECT_EQ(lines[2].color, selected);
    EXPECT_EQ(lines[3].color, grid);
    EXPECT_EQ(lines[3].points[1], 54.0f);

    canvas.Clear();
    style->SetCellPadding({0, 0});
    list->Render(canvas);
    EXPECT_TRUE(canvas.CallsOf(testkit::RecordedCall::Lines).empty());
}

// With a row height of zero, no y belongs to a row and no number of rows fills a page, so both the
// click and PageDown must go unhandled and select nothing.
TEST_F(UIListTest, RowsWithoutHeightSelectNothing)
{
    style->SetCellHeight(0);
    style->SetCellPadding({0, 0});
    EXPECT_FALSE(Click(0));
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(list->ProcessMessage(Key(UIMessage::PageDown)));
}
