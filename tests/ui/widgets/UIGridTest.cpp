// Grid: item cells and hits, mouse and key selection, the cell count's limits, the selection map as drawn,
// instances built from item templates, reports of incomplete items, and the selected item's properties.
#include "ui/widgets/UIGrid.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UIValueCodec.h"

#include <gtest/gtest.h>

namespace {

using TestImage = testkit::RecordingImageStyle;

// Counts the events, so a test can tell a change that was reported from one that happened
// silently.
struct SelectionCounter : UIEventCallback {
    void OnGridSelectionChanged(UIWidget*) override { ++changes; }
    int changes = 0;
};

// The type is a parameter so that one helper makes both left and right presses; fields not set
// here keep the defaults of UIMessage.
UIMessage Click(int32_t type, int32_t x, int32_t y, bool shift = false)
{
    UIMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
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

// The board is 5 by 4 cells of 32, so the content is 160 by 128 while the grid is 160 by 64. Two
// of the four rows fit the view, which is what gives the arrow test something to scroll.
class UIGridTest : public ::testing::Test {
protected:
    UIGridTest()
    {
        source = new UIDataSource;
        source->SetName("Items");
        root.AddChild(source);
        auto* cell = new UITemplate;
        cell->SetName("Cell");
        cell->SetProperty("Template", u"<Page name='Icon' Location='1,2' Size='30,30'/>");
        root.AddChild(cell);
        grid = new UIGrid;
        grid->Attach(nullptr);
        // The grid joins root before DataSource is set, because that property takes a name and the
        // source called Items is a child of root.
        grid->SetParent(&root);
        grid->SetProperty("CellSize", u"32,32");
        grid->SetProperty("CellCount", u"5,4");
        grid->SetProperty("DataSource", u"Items");
        grid->SetSize({160, 64});
        grid->AddCallback(&counter);
    }
    ~UIGridTest() override
    {
        // counter is the last member and so is destroyed first. The destructor body runs before
        // that, and removing the callback here keeps the grid from holding a pointer to a dead
        // counter.
        grid->RemoveCallback(&counter);
        grid->SetParent(nullptr);
        grid->Detach(nullptr);
    }

    // location is "column,row" and extent is "columns,rows", both in cells. A null argument leaves
    // that tag off the item, which is how the test of incomplete items makes its broken ones.
    UIData* Item(const char* name, const char16_t* location, const char16_t* extent,
                 const char16_t* tmpl = u"Cell")
    {
        auto* item = new UIData;
        item->SetName(name);
        if (location != nullptr)
            item->SetProperty("L", location);
        if (extent != nullptr)
            item->SetProperty("E", extent);
        if (tmpl != nullptr)
            item->SetProperty("T", tmpl);
        // The tags are set before the item joins the source, so the source receives it in its
        // final form.
        source->AddChild(item);
        return item;
    }
    std::vector<UIData*> Selection() const
    {
        std::vector<UIData*> selection;
        grid->GetSelection(selection);
        return selection;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testkit::FreshUIManager fresh;
    testkit::CapturingUILog log;
    UINamespace root;
    UIDataSource* source = nullptr;
    UIGrid* grid = nullptr;
    SelectionCounter counter;
};

} // namespace

// A covers x 64 to 128 and y 32 to 96, B covers x 128 to 160 and y 64 to 96. Several clicks lie
// below the 64-high grid; they still select, because the messages go straight to ProcessMessage.
TEST_F(UIGridTest, ClicksSelectTheItemUnderThePointerEdgesIncluded)
{
    UIData* a = Item("A", u"2,1", u"2,2");
    UIData* b = Item("B", u"4,2", u"1,1");

    UIRect rect;
    ASSERT_TRUE(grid->GetItemRect(a, rect));
    EXPECT_EQ(rect, (UIRect{64, 32, 128, 96}));
    // Both items hold the corner (128, 96); the earlier one wins.
    grid->ProcessMessage(Click(UIMessageLeftDown, 128, 96));
    EXPECT_EQ(Selection(), std::vector<UIData*>{a});
    EXPECT_EQ(counter.changes, 1);

    // Single selection: Shift replaces like a plain click. A right click selects too.
    grid->ProcessMessage(Click(UIMessageLeftDown, 150, 80, true));
    EXPECT_EQ(Selection(), std::vector<UIData*>{b});
    grid->ProcessMessage(Click(UIMessageRightDown, 70, 40));
    EXPECT_EQ(Selection(), std::vector<UIData*>{a});
    // One event from the corner click and one from each of the two clicks since.
    EXPECT_EQ(counter.changes, 3);

    // Empty space clears once; clicking it again changes nothing and fires nothing.
    grid->ProcessMessage(Click(UIMessageLeftDown, 5, 5));
    grid->ProcessMessage(Click(UIMessageLeftDown, 5, 5));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(counter.changes, 4);

    // With single selection off, Shift adds; switching it back on keeps the first.
    grid->SetSingleSelection(false);
    grid->ProcessMessage(Click(UIMessageLeftDown, 70, 40));
    grid->ProcessMessage(Click(UIMessageLeftDown, 150, 80, true));
    EXPECT_EQ(Selection(), (std::vector<UIData*>{a, b}));
    grid->SetSingleSelection(true);
    // The selection keeps the order of adding, so A, selected first, is the one that stays.
    EXPECT_EQ(Selection(), std::vector<UIData*>{a});

    // The scroll location moves the content under the pointer.
    grid->SetScrollLocation({64, 0});
    // With the scroll added, (70, 80) becomes (134, 80), which is in B. Unscrolled, the same point
    // would hit A, so the result proves that the offset is applied.
    grid->ProcessMessage(Click(UIMessageLeftDown, 70, 80));
    EXPECT_EQ(Selection(), std::vector<UIData*>{b});
}

// In the two rightmost columns, Corner is at (3,0), Top at (4,0), Tall covers (3,1) and (3,2), and
// Low is at (4,2). The cell (4,1) stays empty so that Down from Top has nowhere to go.
TEST_F(UIGridTest, ArrowsMoveToTheItemCoveringTheNextCellAndScrollItIntoView)
{
    UIData* top = Item("Top", u"4,0", u"1,1");
    UIData* tall = Item("Tall", u"3,1", u"1,2");
    UIData* low = Item("Low", u"4,2", u"1,1");
    UIData* corner = Item("Corner", u"3,0", u"1,1");
    grid->AddToSelection(top);

    grid->ProcessMessage(Key(UIMessage::Right)); // last column
    EXPECT_EQ(grid->GetSelectedItem(), top);
    grid->ProcessMessage(Key(UIMessage::Down)); // (4,1) is empty
    EXPECT_EQ(grid->GetSelectedItem(), top);

    grid->ClearSelection();
    grid->AddToSelection(low);
    // (3,2) is the lower half of Tall; the view scrolls just enough to show it below the 64-high view.
    grid->ProcessMessage(Key(UIMessage::Left));
    EXPECT_EQ(Selection(), std::vector<UIData*>{tall});
    // Tall ends at y = 96 and the view is 64 high, so the smallest scroll that shows its end is 96
    // - 64 = 32.
    EXPECT_EQ(grid->GetScrollLocation(), (UIPoint{0, 32}));
    // Keys start from the item's first cell: Up from (3,1) reaches (3,0) and scrolls back.
    grid->ProcessMessage(Key(UIMessage::Up));
    EXPECT_EQ(grid->GetSelectedItem(), corner);
    EXPECT_EQ(grid->GetScrollLocation(), (UIPoint{0, 0}));
    // Neither the calls to AddToSelection and ClearSelection nor the arrow keys raise the event,
    // unlike the clicks in the test above.
    EXPECT_EQ(counter.changes, 0);
}

// The limit is on the product: 1024 x 1024 = 1048576 cells pass and 1025 x 1024 = 1049600 do not.
// The last two cases overflow 32 bits: 65536 x 65536 would wrap to 0 and look like an empty board,
// and 2147483647 x 2 would wrap to a negative number. A count of zero is allowed.
TEST_F(UIGridTest, CellCountRefusesNegativeAndHugeBoards)
{
    const struct {
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"0,5", true},        {u"-1,4", false},        {u"1024,1024", true},
        {u"1025,1024", false}, {u"65536,65536", false}, {u"2147483647,2", false},
    };
    for (const auto& c : cases) {
        // Going back to 5,4 before each case shows that a refused value leaves the old count in
        // place.
        grid->SetProperty("CellCount", u"5,4");
        EXPECT_EQ(grid->SetProperty("CellCount", c.text), c.accepted) << UIWideToNarrow(c.text);
        UIPoint expected{5, 4};
        if (c.accepted)
            UIParsePoint(c.text, expected);
        EXPECT_EQ(grid->GetCellCount(), expected) << UIWideToNarrow(c.text);
    }
    // The last case was refused, so the grid is at 5,4 again and its extent is 5 x 32 by 4 x 32.
    UIString value;
    ASSERT_TRUE(grid->GetProperty("CellCount", value));
    EXPECT_EQ(UIWideToNarrow(value), "5,4");
    EXPECT_EQ(grid->GetScrollExtent(), (UIPoint{160, 128}));
}

TEST_F(UIGridTest, DrawingMarksTheCellsOfSelectedItemsOnly)
{
    // The test keeps these pointers after handing the images to the style, to read which
    // background was drawn and how often.
    auto* normal = new TestImage({32, 32});
    auto* selected = new TestImage({32, 32});
    auto* style = new UIGridStyle;
    style->SetImage(UIGridStyle::NormalBackground, normal);
    style->SetImage(UIGridStyle::SelectedBackground, selected);
    grid->SetStyle(style);
    UIData* a = Item("A", u"0,0", u"2,2");
    UIData* b = Item("B", u"3,0", u"1,1");
    // Starts in the last column and is two cells wide, so it reaches past the board. It is not
    // selected and must not disturb the counts.
    Item("Outside", u"4,3", u"2,1");
    testkit::RecordingCanvas canvas;

    grid->AddToSelection(a);
    grid->AddToSelection(b);
    grid->Render(canvas);
    // A marks 2 x 2 cells and B one, which makes 5; the other 15 of the 20 cells get the normal
    // background. The sum shows that rows below the 64-high view are drawn as well.
    EXPECT_EQ(selected->draws.size(), 5u);
    EXPECT_EQ(normal->draws.size(), 15u);

    // A removed item leaves the selection and its cells are no longer marked.
    source->RemoveChild(a);
    EXPECT_EQ(Selection(), std::vector<UIData*>{b});
    // The recorded draws add up over renders, so they are cleared to count the second one alone.
    selected->draws.clear();
    grid->Render(canvas);
    EXPECT_EQ(selected->draws.size(), 1u);
}

TEST_F(UIGridTest, InstancesSitOnTheirCellsAndTakeHits)
{
    UIData* a = Item("A", u"2,1", u"1,1");
    testkit::RecordingCanvas canvas;
    grid->Render(canvas);

    const UIObjectList* widgets = grid->GetItemWidgets(a);
    ASSERT_NE(widgets, nullptr);
    ASSERT_EQ(widgets->size(), 1u);
    auto* icon = static_cast<UIWidget*>(widgets->front());
    // The template's own location plus the item's cell origin.
    EXPECT_EQ(icon->GetLocation(), (UIPoint{65, 34}));
    EXPECT_EQ(grid->FindItemOfWidget(icon), a);
    // Icon is 30 by 30 and spans x 65 to 95 and y 34 to 64, so (70, 40) hits it. At (10, 10) there
    // is no instance and the grid itself answers.
    EXPECT_EQ(grid->GetWidgetFromPoint({70, 40}, false), icon);
    EXPECT_EQ(grid->GetWidgetFromPoint({10, 10}, false), grid);
}

// Three items lack one tag each, and the fourth names a template that root does not hold.
TEST_F(UIGridTest, IncompleteItemsAreReportedAtEveryDrawing)
{
    Item("NoL", nullptr, u"1,1");
    Item("NoE", u"0,0", nullptr);
    Item("NoT", u"1,0", u"1,1", nullptr);
    Item("Lost", u"2,0", u"1,1", u"Nowhere");
    testkit::RecordingCanvas canvas;

    grid->Render(canvas);
    // A reference, not a copy: after the second render it shows the grown log.
    const std::string& text = log.Text();
    EXPECT_NE(text.find("Encountered a data item without a location tag (L)"), std::string::npos);
    EXPECT_NE(text.find("Encountered a data item without an extent tag (E)"), std::string::npos);
    EXPECT_NE(text.find("Encountered a data item without a template tag (T)"), std::string::npos);
    EXPECT_NE(text.find("Encountered a data item which specified an undefined template"), std::string::npos);
    EXPECT_NE(text.find("\tT = Nowhere\n"), std::string::npos);
    const size_t first = text.size();
    grid->Render(canvas);
    // Exactly twice the length means that the second drawing repeated the same reports, with none
    // suppressed and none added. It also relies on nothing having been logged before the first
    // drawing.
    EXPECT_EQ(text.size(), 2 * first);
}

TEST_F(UIGridTest, SelectedItemPropertiesGoThroughTheDataSource)
{
    UIData* a = Item("A", u"0,0", u"1,1");
    // With nothing selected there is no item to write to, so the property is refused.
    EXPECT_FALSE(grid->SetProperty("SelectedItem.Count", u"3"));
    grid->AddToSelection(a);
    // The prefix is matched without regard to case.
    EXPECT_TRUE(grid->SetProperty("selecteditem.Count", u"3"));
    UIString value;
    ASSERT_TRUE(grid->GetProperty("SelectedItem.Count", value));
    EXPECT_EQ(UIWideToNarrow(value), "3");
    EXPECT_EQ(grid->GetSelectedItem(), a);

    // A new data source keeps only the selected items it lists.
    auto* other = new UIDataSource;
    other->SetName("Other");
    root.AddChild(other);
    // The new source is empty, so A cannot stay selected.
    ASSERT_TRUE(grid->SetProperty("DataSource", u"Other"));
    EXPECT_EQ(grid->GetDataSource(), other);
    EXPECT_TRUE(Selection().empty());
}
