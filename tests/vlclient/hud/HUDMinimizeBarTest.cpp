// The minimise bar on the shipped HUD markup: restore buttons of minimised windows, their column and row
// layouts, and docking to the nearest screen edge.
#include "vlclient/hud/HUDMinimizeBar.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/hud/HUDWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using testkit::FrontEndHarness;

namespace {

// Puts a real minimise bar on the front end's HUD page and hands it to the HUD, where windows find
// it when they are minimised. Tests make windows with Window, minimise them, and read the result
// from the bar's page and buttons; DockAt stands in for a drag of the bar.
class HUDMinimizeBarTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        Start();
        bar = std::make_unique<HUDMinimizeBar>();
        // Attach needs the page, so a markup without it ends the set-up here.
        ASSERT_NE(Page("hud.Minimize"), nullptr);
        bar->Attach(Page("hud.Minimize"));
        // The HUD gets a plain pointer; the fixture owns the bar and must clear the pointer before
        // the bar goes.
        frontEndParts.hud->minimizeBar = bar.get();
    }
    void TearDown() override
    {
        // The order matters. Windows and bar are attached to pages of the UI, so they go before
        // it, and the HUD lets go of the bar before the bar is destroyed.
        windows.clear();
        frontEndParts.hud->minimizeBar = nullptr;
        bar.reset();
        ui.reset();
        FrontEndHarness::TearDown();
    }
    // Null if the path finds nothing; the cast itself checks no type.
    UIPage* Page(const char* path) const { return static_cast<UIPage*>(ui->FindObject(path, UITypePage)); }
    UIButton* Button(const char* name) const
    {
        return static_cast<UIButton*>(ui->FindObject(std::string("hud.Minimize.") + name, UITypeButton));
    }
    // A window on a page of that name under the HUD page (made when the markup has none).
    HUDWindow& Window(const char* name)
    {
        UIPage* page = Page((std::string("hud.") + name).c_str());
        if (page == nullptr) {
            // The fixture keeps no pointer to the new page and does not delete it; it is left to
            // the HUD page it is added to.
            page = new UIPage;
            page->SetName(name);
            page->SetSize({100, 100});
            Page("hud")->AddChild(page);
        }
        page->SetVisible(true);
        // Each window is held by pointer, so the references handed out stay valid when the vector
        // grows.
        windows.push_back(std::make_unique<HUDWindow>());
        windows.back()->Attach(page);
        return *windows.back();
    }
    UIPage* BarPage() const { return bar->GetPage(); }
    void DockAt(int32_t x, int32_t y)
    {
        BarPage()->SetLocation(x, y);
        // The size is read before the bar is told, since a change of side lays the bar out again
        // and changes its size.
        const UIPoint size = BarPage()->GetSize();
        bar->OnWindowRectChanged(BarPage(), {x, y, x + size.x, y + size.y});
    }

    std::unique_ptr<HUDMinimizeBar> bar;
    std::vector<std::unique_ptr<HUDWindow>> windows;
};

TEST_F(HUDMinimizeBarTest, AMinimisedWindowShowsItsButtonAndTheButtonRestoresIt)
{
    HUDWindow& inventory = Window("Inventory");
    EXPECT_FALSE(Button("Inventory")->IsVisible());
    inventory.SetMinimized(true);
    EXPECT_TRUE(inventory.IsMinimized());
    EXPECT_FALSE(inventory.IsVisible());
    EXPECT_TRUE(Button("Inventory")->IsVisible());
    EXPECT_TRUE(BarPage()->IsVisible());

    // The button's press must reach the window: it restores it, and the bar hides with its last
    // button.
    Button("Inventory")->Press();
    EXPECT_FALSE(inventory.IsMinimized());
    EXPECT_TRUE(inventory.IsVisible());
    EXPECT_FALSE(Button("Inventory")->IsVisible());
    EXPECT_FALSE(BarPage()->IsVisible());

    // Restored by the window itself, the same; added twice, listed once.
    inventory.SetMinimized(true);
    EXPECT_TRUE(bar->AddMinimized(&inventory));
    // The second add still returns true, but a doubled entry would outlive the one restore below.
    EXPECT_EQ(bar->GetMinimized().size(), 1u);
    inventory.SetMinimized(false);
    EXPECT_FALSE(Button("Inventory")->IsVisible());
    EXPECT_FALSE(BarPage()->IsVisible());
    EXPECT_TRUE(bar->GetMinimized().empty());
}

TEST_F(HUDMinimizeBarTest, AWindowWithoutAButtonMinimisesWithoutTheBar)
{
    HUDWindow& chat = Window("Chat");
    // False means that the bar has no button for this window. Minimising must still hide it, and
    // no entry may stay in the list.
    EXPECT_FALSE(bar->AddMinimized(&chat));
    chat.SetMinimized(true);
    EXPECT_TRUE(chat.IsMinimized());
    EXPECT_FALSE(chat.IsVisible());
    EXPECT_TRUE(bar->GetMinimized().empty());
    EXPECT_FALSE(BarPage()->IsVisible());
    chat.SetMinimized(false);
    EXPECT_TRUE(chat.IsVisible());
}

TEST_F(HUDMinimizeBarTest, DockedLeftTheButtonsStackInAColumnAndNearTheTopInARow)
{
    // The column figures below hold only for a bar docked left.
    ASSERT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockLeft);
    Window("Inventory").SetMinimized(true);
    Window("Trade").SetMinimized(true);
    const int32_t h1 = Button("Inventory")->GetHeight();
    const int32_t h2 = Button("Trade")->GetHeight();
    EXPECT_EQ(Button("Inventory")->GetLocation(), (UIPoint{19, 12}));
    // Buttons stand in the order in which their windows were minimised, each 4 below the one
    // before.
    EXPECT_EQ(Button("Trade")->GetLocation(), (UIPoint{19, 12 + h1 + 4}));
    // A top margin of 12, each button followed by a gap of 4, the last one too, and 18 at the
    // bottom.
    EXPECT_EQ(BarPage()->GetHeight(), 12 + h1 + 4 + h2 + 4 + 18);
    // 19 on either side of the button.
    EXPECT_EQ(BarPage()->GetWidth(), Button("Trade")->GetWidth() + 38);

    // Near the top edge: a row.
    DockAt(400, 2);
    EXPECT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockTop);
    const int32_t w1 = Button("Inventory")->GetWidth();
    const int32_t w2 = Button("Trade")->GetWidth();
    EXPECT_EQ(Button("Inventory")->GetLocation(), (UIPoint{19, 12}));
    EXPECT_EQ(Button("Trade")->GetLocation(), (UIPoint{19 + w1 + 4, 12}));
    // The same margins for a row: 19 on both sides with a gap of 4 after each button, and 12 + 18
    // = 30 around the height.
    EXPECT_EQ(BarPage()->GetSize(), (UIPoint{19 + w1 + 4 + w2 + 4 + 19, h2 + 30}));

    // Along the top edge nothing is laid out again.
    Button("Trade")->SetLocation(0, 0);
    // The button moved to 0, 0 is the marker: a new layout would put it back at 19 + w1 + 4, 12.
    DockAt(200, 2);
    EXPECT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockTop);
    EXPECT_EQ(Button("Trade")->GetLocation(), (UIPoint{0, 0}));
}

TEST_F(HUDMinimizeBarTest, EqualDistancesToTwoEdgesKeepTheSide)
{
    Window("Inventory").SetMinimized(true);
    // Read after the window is minimised, because the layout sets the size.
    const UIPoint size = BarPage()->GetSize();
    // The centre as far from the left as from the top, and nearer those than the others.
    DockAt(100 - size.x / 2, 100 - size.y / 2);
    EXPECT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockLeft);
    DockAt(400, 2);
    ASSERT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockTop);
    // The row has another size than the column, so the offset to bring the centre to 100, 100 is
    // worked out anew.
    const UIPoint rowSize = BarPage()->GetSize();
    DockAt(100 - rowSize.x / 2, 100 - rowSize.y / 2);
    // The same tie now keeps the top, so neither edge wins by itself; the current side does.
    EXPECT_EQ(bar->GetDockSide(), HUDMinimizeBar::kDockTop);
}

TEST_F(HUDMinimizeBarTest, ASavedMinimisedStateMinimisesOnLoad)
{
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadLayout reads it. The section name is the page's name.
    std::ofstream(engine.directory.File("user_ui.lst")) << "[Trade]\nminimized=true\n";
    HUDWindow& trade = Window("Trade");
    trade.LoadLayout();
    EXPECT_TRUE(trade.IsMinimized());
    EXPECT_FALSE(trade.IsVisible());
    // Loading goes through the bar as well, so the window can be restored by its button.
    EXPECT_TRUE(Button("Trade")->IsVisible());
}

} // namespace
