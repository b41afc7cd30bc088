// List box: properties, selection validation, keys and wheel, clicks and drag selection with auto-scroll,
// data source changes, scrolling to a row, drawing and mouse messages for the selected row.
#include "ui/widgets/UIListbox.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/ReadProperty.h"
#include "testkit/ui/RecordingCanvas.h"
#include "testkit/ui/UIMessages.h"
#include "ui/core/UIClock.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UITemplate.h"
#include "ui/widgets/UITooltipStyle.h"

#include <gtest/gtest.h>

namespace {

using testkit::Read;

using testkit::Key;
using testkit::Message;

using TestImage = testkit::RecordingImageStyle;

// Drives a list box through messages, properties, data changes and clock ticks, and checks its
// selected index, its scroll offset and the callbacks it fires. ListEvents counts those callbacks;
// the fixture registers it on the list, so a test acts first and compares the counters afterwards.
// Items come from a data source that AddItems fills, and a template gives a row its size of 100 by
// 20. The view is 100 by 80, so four rows fit, row i starts at 20 * i, and ten items scroll by at
// most 200 - 80 = 120.
struct ListEvents : UIEventCallback {
    void OnListboxSelectionChanged(UIWidget*) override { ++selects; }
    void OnListboxDataChanged(UIWidget*) override { ++dataChanges; }
    void OnListboxDoubleClick(UIWidget*) override { ++doubleClicks; }
    int selects = 0;
    int dataChanges = 0;
    int doubleClicks = 0;
};

// The data source, the row template and the style enter root before the list is given their names,
// so the names already exist when the list looks them up.
class UIListboxTest : public ::testing::Test {
protected:
    UIListboxTest()
    {
        // The cell's OnHoverIn text ends up in scripts.runs, which is how the drawing test sees
        // that a mouse message reached a row.
        UIManager::Instance().SetScriptEngine(&scripts);
        source = new UIDataSource;
        source->SetName("Items");
        root.AddChild(source);
        auto* row = new UITemplate;
        row->SetName("Row");
        row->SetProperty("Size", u"100,20");
        row->SetProperty("Template", u"<Page name='Cell' Size='100,20' OnHoverIn='hover'/>");
        root.AddChild(row);
        style = new UIListboxStyle;
        style->SetName("Look");
        root.AddChild(style);

        list = new UIListbox;
        // The list gets its parent through SetParent and is not added as a child of root, so the
        // test takes its own reference here and gives it back with Detach in the destructor.
        list->Attach(nullptr);
        list->SetParent(&root);
        list->SetSize({100, 80});
        EXPECT_TRUE(list->SetProperty("DataSource", u"Items"));
        EXPECT_TRUE(list->SetProperty("RowTemplate", u"Row"));
        EXPECT_TRUE(list->SetProperty("Style", u"Look"));
        list->AddCallback(&events);
    }
    ~UIListboxTest() override
    {
        // The callback goes first, because events is a member of the fixture and the list must not
        // call it once the fixture is gone.
        list->RemoveCallback(&events);
        list->SetParent(nullptr);
        list->Detach(nullptr);
    }

    // Numbers continue from the current child count, so a second call does not repeat names. The
    // text is the bare number, which lets a test sort the items as integers.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new UIData;
            item->SetName("Item" + std::to_string(source->GetChildCount()));
            item->SetProperty("Text", UINarrowToWide(std::to_string(source->GetChildCount())));
            source->AddChild(item);
        }
    }
    int32_t ScrollY() const { return list->GetScrollLocation().y; }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    testkit::FakeScriptEngine scripts;
    UINamespace root;
    UIDataSource* source = nullptr;
    UIListboxStyle* style = nullptr;
    UIListbox* list = nullptr;
    ListEvents events;
};

} // namespace

TEST_F(UIListboxTest, PropertiesAndTheSelectedItem)
{
    AddItems(3);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(Read(*list, "AutoScrollSpeed"), "10.000");
    // The template was set as "Row" and reads back as a path from the root.
    EXPECT_EQ(Read(*list, "RowTemplate"), "/Row");
    EXPECT_EQ(Read(*style, "Layout"), "Vertical");
    EXPECT_FALSE(style->SetProperty("Layout", u"Sideways"));
    // Property names and layout values match in any case, while reading gives the one fixed
    // spelling.
    EXPECT_TRUE(style->SetProperty("layout", u"HORIZONTAL"));
    EXPECT_EQ(Read(*style, "Layout"), "Horizontal");
    style->SetLayout(UIListboxStyle::LayoutVertical);

    // With nothing selected a write to the selected item answers true and changes nothing.
    EXPECT_TRUE(list->SetProperty("SelectedItem.Text", u"x"));
    EXPECT_EQ(Read(*list, "SelectedItem.Text"), "<none>");

    // Text that is not a number is refused before any selection happens, so no event is counted.
    EXPECT_FALSE(list->SetProperty("SelectedItemIndex", u"one"));
    EXPECT_EQ(events.selects, 0);
    // Validated to the last item; fired even when the value does not change.
    EXPECT_TRUE(list->SetProperty("SelectedItemIndex", u"7"));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // The index is 2 already, yet this write counts as the second event after the one for "7".
    EXPECT_TRUE(list->SetProperty("SelectedItemIndex", u"2"));
    EXPECT_EQ(events.selects, 2);
    EXPECT_TRUE(list->SetProperty("selecteditem.Text", u"changed"));
    EXPECT_EQ(Read(*list, "SelectedItem.Text"), "changed");
    // The write through the list lands in the data item itself, not in a copy held by the list.
    EXPECT_EQ(Read(*source->GetDataAt(2), "Text"), "changed");

    // SetSelectedIndex fires only when validation leaves a different index.
    list->SetSelectedIndex(9);
    // 9 is cut to the last index 2, which is already selected, so the count stays at 2. The -5
    // below becomes -1, a real change, and brings it to 3.
    EXPECT_EQ(events.selects, 2);
    list->SetSelectedIndex(-5);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(events.selects, 3);
}

TEST_F(UIListboxTest, ArrowsAndWheelStepThroughTheItemsAndScrollThemIntoView)
{
    AddItems(10);
    // With nothing selected an arrow key has no row to start from and leaves the index at -1.
    list->ProcessMessage(Key(UIMessage::Down));
    EXPECT_EQ(list->GetSelectedIndex(), -1);

    list->SetSelectedIndex(0);
    list->ProcessMessage(Key(UIMessage::Up));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    for (int i = 0; i < 4; ++i)
        list->ProcessMessage(Key(UIMessage::Down));
    // Row 4 ends at 100: its bottom moves to the list's bottom edge at 80.
    EXPECT_EQ(list->GetSelectedIndex(), 4);
    // Row 4 covers 80 to 100 and the view is 80 high, so the smallest scroll that shows it whole
    // is 100 - 80 = 20.
    EXPECT_EQ(ScrollY(), 20);
    UIMessage wheel = Message(UIMessageWheel);
    // A positive wheel value steps towards the first item, one row per message, so four messages
    // lead from row 4 back to row 0 and its top at offset 0.
    wheel.wheel = 1;
    for (int i = 0; i < 4; ++i)
        list->ProcessMessage(wheel);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(ScrollY(), 0);

    list->SetSelectedIndex(9);
    // Stepping stops at the last item instead of wrapping round to the first.
    list->ProcessMessage(Key(UIMessage::Down));
    EXPECT_EQ(list->GetSelectedIndex(), 9);

    // Horizontal rows take Left and Right instead.
    style->SetLayout(UIListboxStyle::LayoutHorizontal);
    list->ProcessMessage(Key(UIMessage::Left));
    EXPECT_EQ(list->GetSelectedIndex(), 8);
    // Up belongs to the vertical layout and is ignored now, so the index stays at 8.
    list->ProcessMessage(Key(UIMessage::Up));
    EXPECT_EQ(list->GetSelectedIndex(), 8);
}

TEST_F(UIListboxTest, ClicksSelectTheRowUnderThePointer)
{
    // An empty list has no last row to fall back on, so the click leaves the index at -1.
    list->ProcessMessage(Message(UIMessageLeftDown, 10, 30));
    list->ProcessMessage(Message(UIMessageLeftUp, 10, 30));
    EXPECT_EQ(list->GetSelectedIndex(), -1);

    AddItems(3);
    list->ProcessMessage(Message(UIMessageLeftDown, 10, 30));
    list->ProcessMessage(Message(UIMessageLeftUp, 10, 30));
    // The row is the y position divided by the row height: 30 / 20 gives row 1.
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // Below the last row: the last row, and the event again although it was already selected.
    list->SetSelectedIndex(2);
    // Read after SetSelectedIndex, which fired an event of its own when the index went from 1 to
    // 2.
    const int before = events.selects;
    // 75 / 20 would be row 3, one past the end, and is cut to row 2.
    list->ProcessMessage(Message(UIMessageLeftDown, 10, 75));
    list->ProcessMessage(Message(UIMessageLeftUp, 10, 75));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(events.selects, before + 1);

    EXPECT_TRUE(list->ProcessMessage(Message(UIMessageLeftDoubleClick, 10, 75)));
    EXPECT_EQ(events.doubleClicks, 1);

    // Moving over a row tells the tooltip which item to show.
    auto* tooltip = new UITooltipStyle;
    list->SetTooltipStyle(tooltip);
    list->ProcessMessage(Message(UIMessageMouseMove, 10, 25));
    EXPECT_EQ(tooltip->GetDataIndex(), 1);
}

TEST_F(UIListboxTest, DraggingPastTheEndAutoScrollsUntilRelease)
{
    AddItems(10);
    list->ProcessMessage(Message(UIMessageLeftDown, 10, 10));
    // The press alone selects the row; the release is not needed for it.
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // The pointer is 25 below the bottom edge at 80, which gives a step of 3 per tick at the
    // default speed. The row under it is 105 / 20 = 5, even though it lies outside the view.
    UIMessage drag = Message(UIMessageMouseMove, 10, 105);
    drag.leftButton = 1;
    EXPECT_TRUE(list->ProcessMessage(drag));
    EXPECT_EQ(list->GetAutoScrollStep(), 3);
    EXPECT_EQ(list->GetSelectedIndex(), 5);

    // A tick adds the step to the offset and selects again under the resting pointer: (3 + 105) /
    // 20 is still row 5, and after ten more ticks (33 + 105) / 20 is row 6.
    UIClock::Instance().Advance(1);
    EXPECT_EQ(ScrollY(), 3);
    EXPECT_EQ(list->GetSelectedIndex(), 5);
    UIClock::Instance().Advance(10);
    EXPECT_EQ(ScrollY(), 33);
    EXPECT_EQ(list->GetSelectedIndex(), 6);
    // A hundred more steps would lead to 333, but the offset stops at 120. There (120 + 105) / 20
    // = 11 is cut to the last row, 9.
    UIClock::Instance().Advance(100);
    EXPECT_EQ(ScrollY(), 120); // the end of the extent
    EXPECT_EQ(list->GetSelectedIndex(), 9);
    // Held at the end, the validated selection stays and is not reported again.
    const int selects = events.selects;
    UIClock::Instance().Advance(3);
    EXPECT_EQ(events.selects, selects);

    list->ProcessMessage(Message(UIMessageLeftUp, 10, 105));
    // An offset away from both ends shows that the release ended the scrolling: a step still
    // active would move it during the next five ticks.
    list->SetScrollLocation({0, 50});
    UIClock::Instance().Advance(5);
    EXPECT_EQ(ScrollY(), 50);
}

TEST_F(UIListboxTest, ScrollToRowKeepsTheLastPageFull)
{
    AddItems(10);
    // Row 9 starts at 180, but a view from there would be mostly empty, so the offset is held at
    // 120. Row 2 fits at the top and gives exactly 2 * 20 = 40.
    list->ScrollToRow(9);
    EXPECT_EQ(ScrollY(), 120);
    list->ScrollToRow(2);
    EXPECT_EQ(ScrollY(), 40);
    list->ScrollToRow(-3);
    EXPECT_EQ(ScrollY(), 0);
    EXPECT_EQ(list->GetScrollExtent(), (UIPoint{100, 200}));
}

TEST_F(UIListboxTest, DataSourceChangesMoveOrKeepTheSelection)
{
    AddItems(4);
    list->SetSelectedIndex(1);
    // Both pointers are fetched up front, since indices shift as soon as an item is removed.
    UIData* second = source->GetDataAt(1);
    UIData* third = source->GetDataAt(2);
    // Clears the event that selecting index 1 has just fired. The list keeps its registration,
    // because the object stays at the same address.
    events = {};

    // Removing the selected item selects the one taking its index.
    source->RemoveChild(second);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(list->GetSelectedData(), third);
    // The index is 1 before and after, but it now means another item, so the change is reported.
    EXPECT_EQ(events.selects, 1);
    EXPECT_EQ(events.dataChanges, 1);

    // Removing another item keeps the selected one at its new index.
    source->RemoveChild(source->GetDataAt(0));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetSelectedData(), third);
    EXPECT_EQ(events.selects, 2);

    // A re-sort keeps the item, at its new place, without an event.
    source->SetSort(UISortDescending, UISortInteger, "Text");
    EXPECT_EQ(list->GetSelectedData(), third);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(events.selects, 2);

    source->Clear();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
}

TEST_F(UIListboxTest, DrawsTheVisibleRowsOverTheGridCellsAndForwardsMouseToTheSelectedRow)
{
    AddItems(10);
    auto* grid = new UIGridStyle;
    auto* normal = new TestImage({100, 20});
    auto* selected = new TestImage({100, 20});
    grid->SetImage(UIGridStyle::NormalBackground, normal);
    grid->SetImage(UIGridStyle::SelectedBackground, selected);
    style->SetGridStyle(grid);
    list->SetSelectedIndex(2);
    testkit::RecordingCanvas canvas;
    ASSERT_TRUE(canvas.ClipIntersect(0, 0, 100, 80));

    list->Render(canvas);
    // Rows 0 to 3 fit in the clip height of 80. Row 2 takes the selected picture at y 40, which
    // leaves three rows for the normal one.
    EXPECT_EQ(normal->draws.size(), 3u);
    ASSERT_EQ(selected->draws.size(), 1u);
    EXPECT_EQ(selected->draws[0].offset, (UIPoint{0, 40}));

    // The pointer over row 2, which is selected, reaches the row's instance in its own coordinates.
    list->ProcessMessage(Message(UIMessageMouseMove, 10, 45));
    ASSERT_EQ(scripts.runs.size(), 1u);
    EXPECT_EQ(scripts.runs[0].first, "hover");
    // The script ran on a widget made from the template, whose parent is the list.
    EXPECT_EQ(scripts.runs[0].second->GetParent(), list);
    // Over row 1 nothing of row 2 is hit.
    scripts.runs.clear();
    list->SetSelectedIndex(1);
    list->Render(canvas);
    // Row 1 covers 20 to 40, so a pointer at y 45 misses the selected row and no script runs.
    list->ProcessMessage(Message(UIMessageMouseMove, 10, 45));
    EXPECT_TRUE(scripts.runs.empty());
}

TEST_F(UIListboxTest, RowsWithoutLengthSelectAndScrollNothing)
{
    AddItems(3);
    // Changes the template after the list has taken it, so the list has to work with the new size.
    // With a height of 0 no pointer position maps to a row.
    static_cast<UITemplate*>(root.GetChild("Row"))->SetSize({100, 0});
    list->ProcessMessage(Message(UIMessageLeftDown, 10, 30));
    list->ProcessMessage(Message(UIMessageLeftUp, 10, 30));
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    list->ScrollToRow(2);
    EXPECT_EQ(ScrollY(), 0);
    testkit::RecordingCanvas canvas;
    // Nothing is compared here; the check is that drawing rows without height comes to an end.
    list->Render(canvas);
}
