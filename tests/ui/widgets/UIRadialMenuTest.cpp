// Radial menu tests: the compass layout for odd, even and single counts, and the timing and placement of
// the item popups.
#include "ui/widgets/UIRadialMenu.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "ui/core/UIClock.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

namespace {

// Checks where a radial menu puts its items and when the popup of an item opens, moves and hides.
// Hover builds the enter and leave messages, which tests send straight to an item's button; Tick
// then advances the clock that the popup delays are counted on. The menu sits in a page of 300 by
// 300, and that page also becomes the parent of the popup and the limit for its position.
UIMessage Hover(int32_t type)
{
    UIMessage message;
    message.type = type;
    return message;
}

// The eight compass positions get a button style of their own, so comparing style pointers tells
// which position an item was given. The popup style borrows the one for N.
class UIRadialMenuTest : public ::testing::Test {
protected:
    UIRadialMenuTest() : root(*new UIPage), menu(*new UIRadialMenu)
    {
        root.Attach(nullptr);
        root.SetSize({300, 300});
        style = new UIRadialMenuStyle;
        root.AddChild(style);
        for (int position = 0; position < 8; ++position) {
            auto* buttonStyle = new UIButtonStyle;
            buttonStyle->SetTextStyle(UIButtonStyle::Normal, testkit::MakeMonoTextStyle());
            root.AddChild(buttonStyle);
            style->SetButtonStyle(position, buttonStyle);
        }
        auto* popupStyle = new UIPopupMenuStyle;
        popupStyle->SetButtonStyle(style->GetButtonStyle(UIRadialMenuStyle::N));
        root.AddChild(popupStyle);
        style->SetItemPopupMenuStyle(popupStyle);
        root.AddChild(&menu);
        menu.SetStyle(style);
    }
    ~UIRadialMenuTest() override { root.Detach(nullptr); }

    // Items labelled with four glyphs: 40 x 12, so 64 wide with the margins of twice the text height.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i)
            menu.AddItem("item" + std::to_string(i), "four");
    }

    void Tick(int n)
    {
        for (int i = 0; i < n; ++i)
            UIClock::Instance().Advance(1);
    }

    testkit::FreshUIManager fresh;
    UIPage& root;
    UIRadialMenu& menu;
    UIRadialMenuStyle* style = nullptr;
};

} // namespace

TEST_F(UIRadialMenuTest, ItemsSitOnTopInRowsAndAtTheBottomWithTheirCompassStyles)
{
    AddItems(5);
    // Two columns of 64 with a gap of 16 make 144. Three rows, 20 apart and 16 high, make 40 + 16
    // = 56.
    EXPECT_EQ(menu.GetSize(), (UIPoint{144, 56}));
    // The first item is centred above the columns at (144 - 64) / 2 = 40; the others fill the rows
    // from left to right.
    const UIPoint at[] = {{40, 0}, {0, 20}, {80, 20}, {0, 40}, {80, 40}};
    const int positions[] = {UIRadialMenuStyle::N, UIRadialMenuStyle::NW, UIRadialMenuStyle::NE,
                             UIRadialMenuStyle::SW, UIRadialMenuStyle::SE};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.GetItem(i)->GetLocation(), at[i]) << i;
        EXPECT_EQ(menu.GetItem(i)->GetStyle(), style->GetButtonStyle(positions[i])) << i;
    }
    EXPECT_EQ(menu.GetItem(0)->GetSize(), (UIPoint{64, 16}));

    menu.ClearItems();
    // With an even count the last item is left over from the rows and goes to the bottom centre,
    // one row further down at y 60.
    AddItems(6);
    EXPECT_EQ(menu.GetSize(), (UIPoint{144, 76}));
    EXPECT_EQ(menu.GetItem(5)->GetLocation(), (UIPoint{40, 60}));
    EXPECT_EQ(menu.GetItem(5)->GetStyle(), style->GetButtonStyle(UIRadialMenuStyle::S));

    menu.ClearItems();
    AddItems(1);
    EXPECT_EQ(menu.GetSize().y, 16);
}

TEST_F(UIRadialMenuTest, HoveringOpensSwitchesAndHidesTheItemPopup)
{
    menu.SetLocation(100, 100);
    AddItems(5);
    // Items 0 and 3 get sub-items and item 1 stays without, which the last part of the test relies
    // on.
    for (int index : {0, 3})
        menu.AddPopupItem(menu.GetItemPopupDataSource(index, true), "sub", "ab");
    ASSERT_NE(menu.GetPopupDataNamespace(), nullptr);
    EXPECT_EQ(menu.GetPopupDataNamespace()->GetName(), "MyPopupDataNamespace");

    menu.GetItem(0)->ProcessMessage(Hover(UIMessageMouseEnter));
    // The popup opens on the 15th tick of hovering, so after 14 it does not exist yet.
    Tick(14);
    EXPECT_EQ(menu.GetItemPopup(), nullptr);
    Tick(1);
    UIPopupMenu* popup = menu.GetItemPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetParent(), &root);
    EXPECT_TRUE(popup->IsVisible());
    // Above item 0, centred: 56 wide (the item less 8), so 4 in from the item's left edge.
    EXPECT_EQ(popup->GetSize(), (UIPoint{56, 16}));
    // Item 0 is at 140,100 in the page. Adding 4 gives x 144, and the popup's height of 16 taken
    // off gives y 84.
    EXPECT_EQ(popup->GetLocation(), (UIPoint{144, 84}));

    menu.GetItem(0)->ProcessMessage(Hover(UIMessageMouseLeave));
    menu.GetItem(3)->ProcessMessage(Hover(UIMessageMouseEnter));
    Tick(1); // a popup is showing: the next tick switches it
    EXPECT_EQ(menu.GetOpenItem(), 3);
    // Item 3 is at 100,140 and belongs to the lower row, so the popup goes under it at 140 + 16 =
    // 156. The same popup object is moved, not a new one.
    EXPECT_EQ(popup->GetLocation(), (UIPoint{104, 156})); // below item 3

    menu.GetItem(3)->ProcessMessage(Hover(UIMessageMouseLeave));
    // After the pointer has left, the popup stays for 29 ticks and hides on the 30th.
    Tick(29);
    EXPECT_TRUE(popup->IsVisible());
    Tick(1);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(menu.GetOpenItem(), -1);

    // An item without sub-items removes the popup.
    menu.GetItem(1)->ProcessMessage(Hover(UIMessageMouseEnter));
    Tick(15);
    // Asks the menu again and leaves the old popup pointer alone, as the popup has been removed by
    // now.
    EXPECT_EQ(menu.GetItemPopup(), nullptr);
}

TEST_F(UIRadialMenuTest, APopupThatWouldLeaveThePageIsPushedBackInside)
{
    menu.SetLocation(260, 5);
    AddItems(3);
    menu.AddPopupItem(menu.GetItemPopupDataSource(0, true), "sub", "ab");
    // Opens the popup directly, without hovering and its delay.
    menu.OpenItemPopup(0);
    ASSERT_NE(menu.GetItemPopup(), nullptr);
    // The menu starts at x 260, and 56 wide does not fit in the 40 left, so x becomes 300 - 56 =
    // 244. Above y 5 there is no room for a height of 16, so y becomes 0.
    EXPECT_EQ(menu.GetItemPopup()->GetLocation(), (UIPoint{244, 0}));
}

TEST_F(UIRadialMenuTest, ChoicesOfItemsAndOfSubItemsReachTheCallbacks)
{
    // Keeps the senders in order, so the test can tell a choice in the menu from one in its popup.
    struct Counter : UIEventCallback {
        void OnPopupMenuItemSelected(UIWidget* widget) override { from.push_back(widget); }
        std::vector<UIWidget*> from;
    } counter;
    menu.AddCallback(&counter);
    AddItems(3);
    menu.AddPopupItem(menu.GetItemPopupDataSource(2, true), "deep", "ab");
    menu.GetItem(2)->Press();
    EXPECT_EQ(menu.GetLastSelectedName(), "item2");
    menu.OpenItemPopup(2);
    UIPopupMenu* popup = menu.GetItemPopup();
    ASSERT_NE(popup, nullptr);
    popup->GetItem(0)->Press();
    // The callback was added to the menu alone, yet it also hears the popup's choice, with the
    // popup as sender.
    EXPECT_EQ(counter.from, (std::vector<UIWidget*>{&menu, popup}));
    EXPECT_EQ(popup->GetLastSelectedName(), "deep");
    menu.RemoveCallback(&counter);
}
