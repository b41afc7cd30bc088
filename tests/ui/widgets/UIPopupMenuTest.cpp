// Popup menu tests: items built from the data source, the column layout, rebuilding on changes, and the
// report of the chosen item.
#include "ui/widgets/UIPopupMenu.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

namespace {

// Checks how a popup menu turns data items into a column of buttons and how it reports a pressed
// one. The fixture puts the styles and the menu into an attached page; tests then add items,
// directly or through a data source, and read the buttons back with GetItem. SelectionCounter is
// registered on the menu and keeps the number of reports and the widget that sent the last one.
class SelectionCounter : public UIEventCallback {
public:
    void OnPopupMenuItemSelected(UIWidget* widget) override
    {
        ++selections;
        from = widget;
    }
    int selections = 0;
    UIWidget* from = nullptr;
};

// The page and the menu live on the heap and are held by reference. Attach in the constructor and
// Detach in the destructor bracket the page's life, and fresh is declared before both, so it is in
// place when they are created.
class UIPopupMenuTest : public ::testing::Test {
protected:
    UIPopupMenuTest() : root(*new UIPage), menu(*new UIPopupMenu)
    {
        root.Attach(nullptr);
        // The styles live in the page, as a loaded file keeps them.
        auto* buttonStyle = new UIButtonStyle;
        buttonStyle->SetTextStyle(UIButtonStyle::Normal,
                                  testkit::MakeMonoTextStyle()); // 10 per glyph, 12 high
        root.AddChild(buttonStyle);
        style = new UIPopupMenuStyle;
        style->SetButtonStyle(buttonStyle);
        root.AddChild(style);
        root.AddChild(&menu);
        menu.SetStyle(style);
    }
    ~UIPopupMenuTest() override { root.Detach(nullptr); }

    std::vector<std::string> ItemNames() const
    {
        std::vector<std::string> names;
        // GetItem answers null past the last item, which ends the loop.
        for (int i = 0; menu.GetItem(i) != nullptr; ++i)
            names.push_back(menu.GetItem(i)->GetName());
        return names;
    }

    testkit::FreshUIManager fresh;
    UIPage& root;
    UIPopupMenu& menu;
    UIPopupMenuStyle* style = nullptr;
};

} // namespace

TEST_F(UIPopupMenuTest, ItemsStackInOneColumnAsWideAsTheWidestLabel)
{
    menu.AddItem("a", "four");
    menu.AddItem("b", "sixsix");
    menu.AddItem("c", "fivee");
    ASSERT_NE(menu.GetDataSource(), nullptr);
    // No source was set, so adding the first item made the menu create one under this name.
    EXPECT_EQ(menu.GetDataSource()->GetName(), "DefaultDataSource");
    // The widest label, "sixsix", has 6 * 10 = 60 and a margin of 12 on both sides. Three items of
    // 16 make the height of 48.
    EXPECT_EQ(menu.GetSize(), (UIPoint{84, 48})); // 60 + 2 * 12
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.GetItem(i)->GetLocation(), (UIPoint{0, 16 * i}));
        EXPECT_EQ(menu.GetItem(i)->GetSize(), (UIPoint{84, 16}));
        EXPECT_TRUE(menu.GetItem(i)->IsMenuItemMode());
    }
    menu.SetMinimumItemWidth(120);
    // The minimum widens the column at once and leaves the height alone.
    EXPECT_EQ(menu.GetSize(), (UIPoint{120, 48}));
}

TEST_F(UIPopupMenuTest, DataChangesRebuildButAResortWaitsForTheNextRebuild)
{
    auto* source = new UIDataSource;
    source->SetName("Items");
    root.AddChild(source);
    for (const char* name : {"b", "a"}) {
        auto* item = new UIData;
        item->SetName(name);
        source->AddChild(item);
    }
    ASSERT_TRUE(menu.SetProperty("DataSource", u"/Items"));
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"b", "a"}));
    // An item without a "Text" property gets this label.
    EXPECT_EQ(menu.GetItem(0)->GetText(), u"UNNAMED");

    auto* off = new UIData;
    off->SetName("c");
    off->SetProperty("Enabled", u"false");
    // Adding to the source is enough to rebuild the menu; no call on the menu is needed.
    source->AddChild(off);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_FALSE(menu.GetItem(2)->IsEnabled());
    EXPECT_TRUE(menu.GetItem(0)->IsEnabled());

    source->SetSort(UISortAscending, UISortText, "Name");
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"b", "a", "c"}));
    // Link builds the items again and so picks up the sorted order.
    menu.Link();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"a", "b", "c"}));

    // Without a button style in the style the menu has no items, and keeps its size.
    const UIPoint size = menu.GetSize();
    style->SetButtonStyle(nullptr);
    menu.Rebuild();
    EXPECT_EQ(menu.GetItem(0), nullptr);
    EXPECT_EQ(menu.GetSize(), size);
}

TEST_F(UIPopupMenuTest, PressingAnItemRecordsItAndTellsTheCallbacksOnce)
{
    SelectionCounter counter;
    menu.AddCallback(&counter);
    menu.AddItem("first", "one");
    menu.AddItem("second", "two");
    menu.GetItem(1)->Press();
    EXPECT_EQ(counter.selections, 1);
    // The sender is the menu, not the button that was pressed.
    EXPECT_EQ(counter.from, &menu);
    EXPECT_EQ(menu.GetLastSelectedIndex(), 1);
    EXPECT_EQ(menu.GetLastSelectedName(), "second");
    // The counter is local and dies before the menu does, so it must be taken off.
    menu.RemoveCallback(&counter);
}
