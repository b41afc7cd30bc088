// Containers over the shipped HUD: the page copy sized to the container's grid, the drop slot under the
// pointer, several containers side by side, lockers' titles and help, the server told once when the player
// stops using one, and looting by right click.
#include "ItemPaneHarness.h"

#include "../hud/FakeClientObject.h"
#include "game_objects/model/InventoryGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A client object that names its game object.
class NamedClientObject : public hudtest::FakeClientObject {
public:
    std::u16string name;
    std::u16string GetDisplayName() override { return name; }
};

class HUDTrunkTest : public terminalstest::ItemPaneHarness {
protected:
    void SetUp() override
    {
        ItemPaneHarness::SetUp();
        buggy = build->Make("buggy", 300);
        ASSERT_NE(buggy, nullptr);
        ASSERT_NE(buggy->GetInventoryGrid(), nullptr);
    }
    // The trunk's first slot.
    int32_t First() const { return static_cast<int32_t>(buggy->GetInventoryGrid()->GetFirstSlot()); }

    GameObject* buggy = nullptr;
};

TEST_F(HUDTrunkTest, ThePageCopyTakesTheContainersGridAndTheDropSlotKeepsTheItemInside)
{
    // Opened as the HUD opens a container with the player's inventory beside it.
    auto* shipped = Find<UIPage>("ContainerView");
    hud->OpenContainerWithInventory(player, buggy);
    FinishIntro();
    auto* trunk = dynamic_cast<HUDTrunk*>(hud->FindPane(buggy));
    auto* inventory = dynamic_cast<HUDInventory*>(hud->FindPane(player));
    ASSERT_NE(trunk, nullptr);
    ASSERT_NE(inventory, nullptr);
    UIGrid* grid = trunk->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(trunk->GetPage(), shipped);
    EXPECT_FALSE(shipped->IsVisible());
    EXPECT_TRUE(trunk->GetPage()->IsVisible());
    EXPECT_EQ(grid->GetCellCount(), (UIPoint{10, 10}));
    EXPECT_EQ(grid->GetSize(), (UIPoint{kCell * 10 + 1, kCell * 10 + 1}));
    // The shipped page is laid out around its own grid: the copy keeps the same margins.
    auto* shippedGrid = Child<UIGrid>(shipped, "Inventory");
    EXPECT_EQ(trunk->GetPage()->GetWidth() - grid->GetWidth(), shipped->GetWidth() - shippedGrid->GetWidth());
    EXPECT_EQ(trunk->GetPage()->GetHeight() - grid->GetHeight(),
              shipped->GetHeight() - shippedGrid->GetHeight());

    // A 2 x 3 case picked up from the player's backpack and moved over the trunk's cells.
    Place(*trunk, {0, 0});
    Place(*inventory, {360, 0});
    InventoryObject* item = Carry(player, "case", kFirst);
    ClickCell(inventory->GetBackpack(), 0, 0);
    ASSERT_EQ(drag->GetDraggedObject(), item);
    struct Case {
        int32_t column, row, slot;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{9, 0, 8}, Case{8, 2, 28}, Case{9, 9, 78}, Case{3, 8, 73}}) {
        PointAtCell(grid, c.column, c.row);
        EXPECT_EQ(drag->GetDrag().target, buggy) << c.column << "," << c.row;
        EXPECT_EQ(drag->GetDrag().targetSlot, First() + c.slot) << c.column << "," << c.row;
    }
    // The drop asks for the move into the slot under the pointer.
    Sent();
    At(UIMessageLeftDown, grid, 9 * kCell + 5, 5);
    EXPECT_EQ(Sent(), (Lines{"move " + std::to_string(item->GetGuid()) +
                             " from 20 to 300:" + std::to_string(First() + 8) + " x1"}));
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(HUDTrunkTest, MoreThanHalfACellOutsideTheGridClearsTheTarget)
{
    InventoryObject* item = Carry(buggy, "ammo", static_cast<uint32_t>(First() + 11), 5);
    HUDTrunk* trunk = OpenObject<HUDTrunk>(buggy);
    ASSERT_NE(trunk, nullptr);
    UIGrid* grid = trunk->GetGrid();
    // Pressed on the item and held: the grid keeps the pointer while the button is down.
    At(UIMessageMouseMove, grid, kCell + 5, kCell + 5);
    At(UIMessageLeftDown, grid, kCell + 5, kCell + 5);
    ASSERT_EQ(drag->GetDraggedObject(), item);
    EXPECT_EQ(drag->GetDrag().target, buggy);
    EXPECT_EQ(drag->GetDrag().targetSlot, First() + 11);
    // Moves past the grid's edge reach the grid only while it holds the pointer: handed to the pane as the
    // grid would hand them.
    auto moveTo = [&](int32_t x, int32_t y) {
        UIMessage move;
        move.type = UIMessageMouseMove;
        move.x = x;
        move.y = y;
        trunk->OnMessage(grid, move);
    };
    const int32_t right = grid->GetWidth();
    moveTo(right + kCell / 2 - 1, 5);
    EXPECT_EQ(drag->GetDrag().target, buggy);
    EXPECT_EQ(drag->GetDrag().targetSlot, First() + 9);
    moveTo(right + kCell / 2 + 2, 5);
    EXPECT_EQ(drag->GetDrag().target, nullptr);
    EXPECT_EQ(drag->GetDrag().targetSlot, 0);
    moveTo(5, 5);
    EXPECT_EQ(drag->GetDrag().target, buggy);
    moveTo(5, -kCell / 2 - 2);
    EXPECT_EQ(drag->GetDrag().target, nullptr);
}

TEST_F(HUDTrunkTest, TwoContainersOpenSideBySideAndOnlyTheRegisteredOneClearsTheRegistration)
{
    GameObject* locker = build->Make("locker", 301);
    HUDTrunk* first = OpenObject<HUDTrunk>(buggy, {100, 100});
    HUDTrunk* second = OpenObject<HUDTrunk>(locker, {100, 100});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->GetPage(), second->GetPage());
    EXPECT_EQ(first->GetPage()->GetParent(), hud->GetPage());
    EXPECT_EQ(second->GetPage()->GetParent(), hud->GetPage());
    // The locker's 30 x 20 grid: the frame follows the page's size.
    EXPECT_EQ(second->GetGrid()->GetCellCount(), (UIPoint{30, 20}));
    EXPECT_EQ(Child(second->GetPage(), "BorderRect")->GetSize(), second->GetPage()->GetSize());
    EXPECT_EQ(hud->GetTrunkPane(), second);

    // The older pane goes: the registered one stays where the quick action puts items.
    hud->ClosePane(buggy, false);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(hud->GetTrunkPane(), second);
    EXPECT_TRUE(second->GetPage()->IsVisible());
    UIObjectList children;
    hud->GetPage()->GetChildren(children);
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](UIBaseObject* child) { return child->IsNamed("ContainerView"); }),
              2); // the shipped page and the locker's copy
    hud->ClosePane(locker, false);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(hud->GetTrunkPane(), nullptr);
}

TEST_F(HUDTrunkTest, ALockerIsTitledByItsNameAndHasItsOwnHelp)
{
    GameObject* locker = build->Make("locker", 301);
    NamedClientObject lockerName;
    lockerName.name = u"Storage locker";
    locker->mClientObject = &lockerName;
    NamedClientObject buggyName;
    buggyName.name = u"Buggy";
    buggy->mClientObject = &buggyName;

    struct Case {
        GameObject* container;
        bool locker;
        const char* title;
        const char* help;
    };
    for (const Case& c :
         {Case{locker, true, "Storage locker", "help HUDLocker"}, Case{buggy, false, "", "help HUDTrunk"}}) {
        HUDTrunk* pane = OpenObject<HUDTrunk>(c.container);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->IsLocker(), c.locker);
        EXPECT_EQ(hudtest::Narrow(Child<UIText>(pane->GetPage(), "TitleText")->GetLocalText()), c.title);
        Heard();
        ClickMiddle(Child(pane->GetPage(), "HelpButton"));
        EXPECT_EQ(Heard(), (Lines{c.help}));
        hud->CloseAllPanes();
        hud->UpdateFrame(0.016f);
    }
    locker->mClientObject = nullptr;
    buggy->mClientObject = nullptr;
}

TEST_F(HUDTrunkTest, TheServerHearsOnceThatTheContainerIsNoLongerUsed)
{
    const std::string unuse = "unuse 300 by 20";
    // The Close button: one message, none more when the pane is deleted.
    HUDTrunk* trunk = OpenObject<HUDTrunk>(buggy);
    ASSERT_NE(trunk, nullptr);
    ClickMiddle(Child(trunk->GetPage(), "Close"));
    EXPECT_FALSE(hud->HasOpenPane());
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), (Lines{unuse}));

    // Closed on the server's word: nothing.
    ASSERT_NE(OpenObject<HUDTrunk>(buggy), nullptr);
    hud->ClosePane(buggy, true);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), Lines{});

    // Closed with every pane (the player walked away): the deletion tells it.
    ASSERT_NE(OpenObject<HUDTrunk>(buggy), nullptr);
    hud->CloseAllPanes();
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), (Lines{unuse}));

    // A pane that could not open was never used: nothing. (The page is missing.)
    auto* shipped = Find<UIPage>("ContainerView");
    shipped->SetName("ContainerViewAway");
    EXPECT_EQ(OpenObject<HUDTrunk>(buggy), nullptr);
    shipped->SetName("ContainerView");
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(hud->GetTrunkPane(), nullptr);

    // Offline nothing is sent.
    ASSERT_NE(OpenObject<HUDTrunk>(buggy), nullptr);
    comm.connected = false;
    hud->CloseAllPanes();
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(HUDTrunkTest, ARightClickLootsTheItemOnceWithTheDropSound)
{
    InventoryObject* item = Carry(buggy, "ammo", static_cast<uint32_t>(First() + 12), 5);
    HUDTrunk* trunk = OpenObject<HUDTrunk>(buggy);
    ASSERT_NE(trunk, nullptr);
    Heard();
    ClickCell(trunk->GetGrid(), 2, 1, true);
    EXPECT_EQ(Sent(), (Lines{"loot " + std::to_string(item->GetGuid()) + " to 20"}));
    EXPECT_EQ(Heard(), (Lines{"sound interface_item_drop.wav"}));
    // An empty cell: nothing.
    ClickCell(trunk->GetGrid(), 5, 5, true);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(Heard(), Lines{});
    EXPECT_EQ(drag->GetDraggedObject(), nullptr);
}

} // namespace
