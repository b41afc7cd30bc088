// The player's inventory over the shipped HUD: drops by the area under the pointer, the right-click quick
// action, "inv_clear" through its button and dialog, the armour's page swapped in place with its intro, the
// holster grids' bands and key texts, and the shipped backpack grids against the armours' grids.
#include "ItemPaneHarness.h"

#include "game_objects/model/InventoryGrid.h"
#include "ui/core/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class HUDInventoryTest : public terminalstest::ItemPaneHarness {
protected:
    void SetUp() override
    {
        ItemPaneHarness::SetUp();
        pane = OpenInventory();
        ASSERT_NE(pane, nullptr);
        Place(*pane, {0, 0});
    }
    UIWidget* ArmorChild(const char* name) const { return Child(pane->GetArmorPage(), name); }
    UIGrid* Holster(int32_t slot) const { return pane->GetHolster(slot); }
    std::string Guid(const GameObject* item) const { return std::to_string(item->GetGuid()); }
    // Picks the item up from its backpack cell with the mouse.
    void Hold(GameObject* item, int32_t column, int32_t row)
    {
        ClickCell(pane->GetBackpack(), column, row);
        ASSERT_EQ(drag->GetDraggedObject(), item);
        Sent();
    }
    // Lets the held item go back where it came from, forgetting what that sends.
    void PutBack()
    {
        drag->ReturnDragged();
        Sent();
    }
    // Every item the player carries, by slot.
    std::string Carried() const
    {
        std::string slots;
        for (GameObject* child : player->mChildren)
            if (child != nullptr)
                slots += std::to_string(child->mSlotIndex) + " ";
        return slots;
    }

    HUDInventory* pane = nullptr;
};

TEST_F(HUDInventoryTest, ALeftClickWhileHoldingDropsByTheAreaUnderThePointer)
{
    InventoryObject* medkit = Carry(player, "medkit", kFirst);
    InventoryObject* pistol = Carry(player, "pistol", kFirst + 2);
    InventoryObject* rifle = Carry(player, "rifle", kFirst + 4);
    InventoryObject* box = Carry(player, "case", kFirst + 27);
    // A grid of something else on the armour's page.
    auto* other = new UIGrid;
    other->SetName("other");
    other->SetLocation({10, 240});
    other->SetSize({64, 32});
    other->SetCellCount({2, 1});
    other->SetCellSize({kCell, kCell});
    pane->GetArmorPage()->AddChild(other);

    struct Case {
        const char* what;
        GameObject* item;
        int32_t column, row; // where it is picked up
        const char* target;  // a widget of the armour's page; null: its bare background
        Lines sent;
    };
    const Case cases[] = {
        {"drop button", medkit, 0, 0, "btn_drop", {"drop " + Guid(medkit)}},
        {"bare page", medkit, 0, 0, nullptr, {"drop " + Guid(medkit)}},
        {"use button", medkit, 0, 0, "btn_use", {"use " + Guid(medkit) + " by 20 on 20"}},
        {"destroy button", medkit, 0, 0, "btn_destroy", {"destroy " + Guid(medkit)}},
        {"left hip", pistol, 2, 0, "lefthipholster", {"move " + Guid(pistol) + " from 20 to 20:1 x1"}},
        {"right back", rifle, 4, 0, "rightbackholster", {"move " + Guid(rifle) + " from 20 to 20:2 x1"}},
        {"rifle on a hip", rifle, 4, 0, "righthipholster", {}},
        {"another grid", pistol, 2, 0, "other", {}},
    };
    for (const Case& c : cases) {
        Hold(c.item, c.column, c.row);
        if (c.target != nullptr)
            ClickMiddle(ArmorChild(c.target));
        else
            ClickAt(pane->GetArmorPage(), 150, 250);
        EXPECT_EQ(Sent(), c.sent) << c.what;
        EXPECT_EQ(drag->GetDraggedObject(), c.item) << c.what;
        PutBack();
    }

    // Near the right and bottom edges the case (2 x 3) is placed where it still fits: column 7, row 3.
    Hold(box, 0, 3);
    PointAtCell(pane->GetBackpack(), 8, 5);
    EXPECT_EQ(drag->GetDrag().target, player);
    EXPECT_EQ(drag->GetDrag().targetSlot, kFirst + 3 * 9 + 7);
    At(UIMessageLeftDown, pane->GetBackpack(), 8 * kCell + 4, 5 * kCell + 4);
    EXPECT_EQ(Sent(), (Lines{"move " + Guid(box) + " from 20 to 20:" + std::to_string(kFirst + 34) + " x1"}));
    // Over the pistol and the rifle at once the manager refuses the move: nothing is asked.
    At(UIMessageLeftDown, pane->GetBackpack(), 3 * kCell + 4, 4);
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusRefused);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(HUDInventoryTest, ARightClickUsesMovesIntoAContainerHolstersOrSwaps)
{
    InventoryObject* medkit = Carry(player, "medkit", kFirst);
    InventoryObject* pistol = Carry(player, "pistol", kFirst + 2);
    UIGrid* backpack = pane->GetBackpack();

    // Usable from the inventory: used.
    ClickCell(backpack, 0, 0, true);
    EXPECT_EQ(Sent(), (Lines{"use " + Guid(medkit) + " by 20 on 20"}));
    EXPECT_TRUE(pane->HasSentUseRequest());

    // The first empty hip holster.
    Heard();
    ClickCell(backpack, 2, 0, true);
    EXPECT_EQ(Sent(), (Lines{"move " + Guid(pistol) + " from 20 to 20:0 x1"}));

    // Both hip holsters taken: a swap with the first, through the hand.
    InventoryObject* first = Carry(player, "pistol", 0);
    Carry(player, "pistol", 1);
    ClickCell(backpack, 2, 0, true);
    EXPECT_EQ(Sent(), (Lines{"move " + Guid(pistol) + " from 20 to 20:250 x1",
                             "move " + Guid(first) + " from 20 to 20:" + std::to_string(kFirst + 2) + " x1",
                             "move " + Guid(pistol) + " from 20 to 20:0 x1"}));
    EXPECT_EQ(Heard(), (Lines{"sound interface_item_drop.wav"}));

    // A heavy weapon never swaps.
    InventoryObject* launcher = Carry(player, "launcher", kFirst + 27);
    Carry(player, "rifle", 2);
    Carry(player, "rifle", 3);
    ClickCell(backpack, 0, 3, true);
    EXPECT_EQ(Sent(), Lines{});

    // An open container takes the item in its first free slot.
    GameObject* buggy = build->Make("buggy", 300);
    HUDTrunk* trunk = OpenObject<HUDTrunk>(buggy, {700, 0});
    ASSERT_NE(trunk, nullptr);
    Heard();
    ClickCell(backpack, 0, 3, true);
    EXPECT_EQ(Sent(), (Lines{"move " + Guid(launcher) + " from 20 to 300:30 x1"}));
    EXPECT_EQ(Heard(), (Lines{"sound interface_item_drop.wav"}));
    // Offline nothing is sent.
    comm.connected = false;
    ClickCell(backpack, 0, 3, true);
    comm.connected = true;
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(HUDInventoryTest, HeavyArmourNeverSwapsItsHolsters)
{
    player->SetArmorType(kHeavy, 0);
    FinishIntro();
    ASSERT_NE(pane->GetArmorPage(), nullptr);
    ASSERT_TRUE(pane->GetArmorPage()->IsNamed("SoldierHeavyArmor"));
    InventoryObject* pistol = Carry(player, "pistol", kFirst);
    Carry(player, "pistol", 0);
    Carry(player, "pistol", 1);
    ClickCell(pane->GetBackpack(), 0, 0, true);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(pistol->mSlotIndex, uint32_t(kFirst));
}

TEST_F(HUDInventoryTest, ClearingTheInventoryKeepsTheSmallHolstersOrEveryHeavyHolster)
{
    struct Case {
        int32_t armor;
        bool online;
        std::vector<uint32_t> destroyed;
        std::string left; // the slots still carried offline
    };
    const Case cases[] = {
        {kStandard, true, {0, 2, 6, 9}, ""},
        {kHeavy, true, {6, 9}, ""},
        {kStandard, false, {}, "4 5 "},
        {kHeavy, false, {}, "0 2 4 5 "},
    };
    for (const Case& c : cases) {
        player->SetArmorType(c.armor, 0);
        FinishIntro();
        std::vector<uint16_t> items;
        for (uint32_t slot : {0u, 2u, 4u, 5u, 6u, 9u})
            items.push_back(Carry(player, "ammo", slot)->GetGuid());
        comm.connected = c.online;
        ClickMiddle(ArmorChild("btn_clear"));
        auto* dialog = static_cast<UIPage*>(ui->FindObject("Dialogs.DefaultOKCancelDialog", UITypePage));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->IsVisible());
        ClickMiddle(Child(dialog, "OK"));
        EXPECT_FALSE(dialog->IsVisible());
        Lines expected;
        for (uint32_t slot : c.destroyed)
            expected.push_back("destroy " + std::to_string(player->GetChildAt(slot)->GetGuid()));
        EXPECT_EQ(Sent(), expected) << c.armor;
        if (!c.online) {
            EXPECT_EQ(Carried(), c.left) << c.armor;
        }
        for (uint16_t guid : items)
            if (GameObject* item = manager->GetObject(guid); item != nullptr && item->mParent != nullptr)
                item->mParent->RemoveChild(item);
    }
    comm.connected = true;
}

TEST_F(HUDInventoryTest, AnArmourChangeSwapsThePageInPlaceAndReplaysTheIntro)
{
    UIPage* standard = pane->GetArmorPage();
    ASSERT_TRUE(standard->IsNamed("SoldierStandardArmor"));
    const UIPoint at = pane->GetPage()->GetLocation();
    player->SetArmorType(kMedium, 0);
    UIPage* medium = pane->GetArmorPage();
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(medium->IsNamed("SoldierMediumArmor"));
    EXPECT_TRUE(medium->IsVisible());
    EXPECT_FALSE(standard->IsVisible());
    EXPECT_EQ(pane->GetPage()->GetLocation(), at);
    EXPECT_EQ(pane->GetPage()->GetSize(), medium->GetSize());
    EXPECT_EQ(pane->GetBackpack()->GetCellCount(), (UIPoint{9, 9}));

    // The intro: the first widget winks on at once, the second a sixteenth of a second later (a tick is a
    // sixtieth); each starts clear, flat and lower than its place.
    UIWidget* backpackRect = ArmorChild("backpackRect");
    UIWidget* backpack = ArmorChild("backpack");
    const UIPoint backpackAt{10, 30};
    EXPECT_EQ(backpackRect->GetOpacity(), 0.0f);
    EXPECT_EQ(backpack->GetOpacity(), 0.0f);
    EXPECT_EQ(backpack->GetHeight(), 0);
    EXPECT_GT(backpack->GetLocation().y, backpackAt.y);
    for (int tick = 0; tick < 3; ++tick)
        UIManager::Instance().StepEffectors();
    EXPECT_GT(backpackRect->GetOpacity(), 0.0f);
    EXPECT_EQ(backpack->GetOpacity(), 0.0f);
    for (int tick = 0; tick < 2; ++tick)
        UIManager::Instance().StepEffectors();
    EXPECT_GT(backpack->GetOpacity(), 0.0f);

    // Changed again mid-intro: the page left behind has every widget where it belongs.
    player->SetArmorType(kStandard, 0);
    EXPECT_EQ(pane->GetArmorPage(), standard);
    EXPECT_EQ(backpack->GetOpacity(), 1.0f);
    EXPECT_EQ(backpack->GetLocation(), backpackAt);
    EXPECT_EQ(backpack->GetHeight(), 9 * kCell + 1);
    EXPECT_EQ(ArmorChild("backpackRect")->GetOpacity(), 0.0f);
    FinishIntro();

    Heard();
    ClickMiddle(ArmorChild("HelpButton"));
    EXPECT_EQ(Heard(), (Lines{"help HUDInventory"}));

    // Close closes every pane.
    GameObject* buggy = build->Make("buggy", 300);
    ASSERT_NE(OpenObject<HUDTrunk>(buggy, {500, 300}), nullptr);
    Place(*pane, {0, 0});
    ClickMiddle(ArmorChild("CloseButton"));
    EXPECT_FALSE(hud->HasOpenPane());
    hud->UpdateFrame(0.016f);
    EXPECT_FALSE(Find<UIPage>("Inventory")->IsVisible());
}

TEST_F(HUDInventoryTest, EachHolsterGridShowsItsSlotsBandAndItsKeysName)
{
    InventoryObject* pistols[] = {Carry(player, "pistol", 0), Carry(player, "pistol", 1)};
    InventoryObject* rifles[] = {Carry(player, "rifle", 2), Carry(player, "rifle", 3)};
    GameObject* holstered[] = {pistols[0], pistols[1], rifles[0], rifles[1]};
    for (int32_t slot = 0; slot < HUDInventory::kHolsterGrids; ++slot) {
        UIGrid* grid = Holster(slot);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetScrollLocation(), (UIPoint{0, kCell * 3 * (slot + 5)})) << slot;
        const UIData* row = grid->GetItemAtPoint({4, grid->GetScrollLocation().y + 4});
        ASSERT_NE(row, nullptr) << slot;
        EXPECT_EQ(row->id, holstered[slot]->GetGuid()) << slot;
    }
    EXPECT_EQ(pane->GetBackpack()->GetScrollLocation(), (UIPoint{0, 0}));

    // The key texts name the first key of actions 28 to 31; an unbound action shows nothing.
    hud->keyNames = {{28, "Q"}, {29, "W"}, {30, "E"}};
    player->SetArmorType(kLight, 0);
    const struct {
        const char* text;
        const char* key;
    } texts[] = {{"lefthiptext", "Q"}, {"righthiptext", "W"}, {"leftbacktext", "E"}, {"rightbacktext", ""}};
    for (const auto& t : texts)
        EXPECT_EQ(hudtest::Narrow(Child<UIText>(pane->GetArmorPage(), t.text)->GetLocalText()), t.key)
            << t.text;
}

TEST_F(HUDInventoryTest, TheShippedBackpackGridsMatchTheArmoursGrids)
{
    for (const Backpack& backpack : kBackpacks) {
        player->SetArmorType(backpack.armor, 0);
        FinishIntro();
        ASSERT_NE(pane->GetArmorPage(), nullptr) << backpack.page;
        EXPECT_TRUE(pane->GetArmorPage()->IsNamed(backpack.page));
        const InventoryGrid* grid = player->GetInventoryGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(pane->GetBackpack()->GetCellCount(),
                  (UIPoint{int32_t(grid->GetWidth()), int32_t(grid->GetHeight())}))
            << backpack.page;
        auto* view = Find<UIGrid>(std::string("AvatarView.") + backpack.view + ".backpack");
        ASSERT_NE(view, nullptr) << backpack.view;
        EXPECT_EQ(view->GetCellCount(), (UIPoint{int32_t(grid->GetWidth()), int32_t(grid->GetHeight())}))
            << backpack.view;
        // The last cell takes a one-cell item at the grid's last slot.
        InventoryObject* ammo = Carry(player, "ammo", kFirst);
        ClickCell(pane->GetBackpack(), 0, 0);
        ASSERT_EQ(drag->GetDraggedObject(), ammo);
        PointAtCell(pane->GetBackpack(), backpack.columns - 1, backpack.rows - 1);
        EXPECT_EQ(drag->GetDrag().targetSlot, kFirst + backpack.columns * backpack.rows - 1) << backpack.page;
        drag->ReturnDragged();
        player->RemoveChild(ammo);
        Sent();
    }
}

} // namespace
