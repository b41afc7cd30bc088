// Corpses over the shipped HUD: the armour view of the corpse on a page copy of its own, drops into its
// backpack and holsters through the player's hand, looting by right click, the server told of a close by
// hand, and two corpses side by side.
#include "ItemPaneHarness.h"

#include "../hud/FakeClientObject.h"
#include "game_objects/model/InventoryGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class NamedClientObject : public hudtest::FakeClientObject {
public:
    std::u16string name;
    std::u16string GetDisplayName() override { return name; }
};

class HUDCorpseTest : public terminalstest::ItemPaneHarness {
protected:
    void SetUp() override
    {
        ItemPaneHarness::SetUp();
        // A heavy soldier's 10 x 10 backpack.
        corpse = Soldier(kHeavy, 400);
        ASSERT_NE(corpse, nullptr);
        ASSERT_NE(corpse->GetInventoryGrid(), nullptr);
    }
    // Picks the item up from the player's backpack through the inventory pane.
    void Hold(HUDInventory& inventory, GameObject* item, int32_t column, int32_t row)
    {
        ClickCell(inventory.GetBackpack(), column, row);
        ASSERT_EQ(drag->GetDraggedObject(), item);
    }

    Avatar* corpse = nullptr;
};

TEST_F(HUDCorpseTest, TheCorpsesArmourViewShowsOnItsOwnCopyWithItsItems)
{
    NamedClientObject name;
    name.name = u"The fallen";
    corpse->mClientObject = &name;
    InventoryObject* rifle = Carry(corpse, "rifle", 2);
    InventoryObject* ammo = Carry(corpse, "ammo", 6 + 13, 20);
    Heard();
    auto* shipped = Find<UIPage>("AvatarView");
    HUDCorpse* pane = OpenObject<HUDCorpse>(corpse);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Heard(), (Lines{"sound player_looting_begin.wav"}));
    ASSERT_NE(pane->GetCopy(), nullptr);
    EXPECT_NE(pane->GetCopy(), shipped);
    EXPECT_FALSE(shipped->IsVisible());
    ASSERT_NE(pane->GetArmorView(), nullptr);
    EXPECT_TRUE(pane->GetArmorView()->IsNamed("HeavyArmor"));
    for (const char* view : {"StandardArmor", "LightArmor", "MediumArmor", "StealthArmor"})
        EXPECT_FALSE(Child(pane->GetCopy(), view)->IsVisible()) << view;
    EXPECT_EQ(pane->GetCopy()->GetSize(), pane->GetArmorView()->GetSize());
    EXPECT_EQ(hudtest::Narrow(Child<UIText>(pane->GetArmorView(), "TitleText")->GetLocalText()),
              "The fallen");
    EXPECT_FALSE(Child(pane->GetArmorView(), "backpackRect")->GetsInput());

    // The rows: the ammunition at its backpack cell, the rifle in the right back holster's band.
    UIGrid* backpack = pane->GetBackpack();
    EXPECT_EQ(backpack->GetItemAtCell(3, 1)->id, ammo->GetGuid());
    auto* holster = Child<UIGrid>(pane->GetArmorView(), "rightbackholster");
    EXPECT_EQ(holster->GetScrollLocation(), (UIPoint{0, kCell * 3 * 7}));
    EXPECT_EQ(holster->GetItemAtCell(0, 21)->id, rifle->GetGuid());
    hud->CloseAllPanes();
    hud->UpdateFrame(0.016f);
    corpse->mClientObject = nullptr;
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(HUDCorpseTest, ADropOnTheLastCellOfTheBackpackKeepsTheItemInside)
{
    HUDInventory* inventory = OpenInventory();
    ASSERT_NE(inventory, nullptr);
    HUDCorpse* pane = OpenObject<HUDCorpse>(corpse, {20, 20});
    ASSERT_NE(pane, nullptr);
    // The HUD page is 800 x 600: the corpse's view above, the player's backpack below it.
    Place(*pane, {0, 0});
    Place(*inventory, {0, 370});
    UIGrid* backpack = pane->GetBackpack();
    ASSERT_EQ(backpack->GetCellCount(), (UIPoint{10, 10}));
    struct Case {
        const char* className;
        int32_t slot;
    };
    for (const Case& c : {Case{"ammo", 6 + 99}, Case{"pistol", 6 + 88}}) {
        InventoryObject* item = Carry(player, c.className, kFirst);
        Hold(*inventory, item, 0, 0);
        PointAtCell(backpack, 9, 9);
        Sent();
        At(UIMessageLeftDown, backpack, 9 * kCell + 4, 9 * kCell + 4);
        At(UIMessageLeftUp, backpack, 9 * kCell + 4, 9 * kCell + 4);
        EXPECT_EQ(Sent(), (Lines{"move " + std::to_string(item->GetGuid()) +
                                 " from 20 to 400:" + std::to_string(c.slot) + " x1"}))
            << c.className;
        drag->ForgetDrag();
        player->RemoveChild(item);
    }
    // A holster grid targets its slot; off every widget the item is dropped on the ground.
    InventoryObject* rifle = Carry(player, "rifle", kFirst);
    Hold(*inventory, rifle, 0, 0);
    auto* holster = Child<UIGrid>(pane->GetArmorView(), "leftbackholster");
    PointAtCell(holster, 0, 0);
    EXPECT_EQ(drag->GetDrag().target, corpse);
    EXPECT_EQ(drag->GetDrag().targetSlot, 3);
    Sent();
    At(UIMessageLeftDown, holster, 4, 4);
    EXPECT_EQ(Sent(), (Lines{"move " + std::to_string(rifle->GetGuid()) + " from 20 to 400:3 x1"}));
}

TEST_F(HUDCorpseTest, ARightClickLootsOnceAndAnEmptyCellDoesNothing)
{
    InventoryObject* ammo = Carry(corpse, "ammo", 6 + 21, 20);
    HUDCorpse* pane = OpenObject<HUDCorpse>(corpse);
    ASSERT_NE(pane, nullptr);
    Heard();
    ClickCell(pane->GetBackpack(), 1, 2, true);
    EXPECT_EQ(Sent(), (Lines{"loot " + std::to_string(ammo->GetGuid()) + " to 20"}));
    EXPECT_EQ(Heard(), (Lines{"sound interface_item_select.wav"}));
    ClickCell(pane->GetBackpack(), 5, 5, true);
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(Heard(), Lines{});
    // A holster with its item and no row under the click: the holster's item.
    InventoryObject* pistol = Carry(corpse, "pistol", 0);
    ClickCell(Child<UIGrid>(pane->GetArmorView(), "righthipholster"), 0, 0, true);
    EXPECT_EQ(Sent(), (Lines{"loot " + std::to_string(pistol->GetGuid()) + " to 20"}));
}

TEST_F(HUDCorpseTest, AnArmourWithoutAViewShowsNone)
{
    // An armour whose type was never set reads as type 4, which has no view.
    definitions.Define("ncmsi").Set("inventory_x_dim", "9").Set("inventory_y_dim", "6");
    Avatar* plain = build->Soldier({.armor = kStandard, .empire = 1, .guid = 401});
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetArmorType(), 4);
    HUDCorpse* pane = OpenObject<HUDCorpse>(plain);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetArmorView(), nullptr);
    EXPECT_EQ(pane->GetBackpack(), nullptr);
    for (const char* view : {"StandardArmor", "LightArmor", "MediumArmor", "HeavyArmor", "StealthArmor"})
        EXPECT_FALSE(Child(pane->GetCopy(), view)->IsVisible()) << view;
}

TEST_F(HUDCorpseTest, AClosingByHandTellsTheServerAndTwoCorpsesOpenSideBySide)
{
    Avatar* other = Soldier(kLight, 402);
    HUDCorpse* first = OpenObject<HUDCorpse>(corpse, {20, 20});
    HUDCorpse* second = OpenObject<HUDCorpse>(other, {500, 20});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->GetCopy(), second->GetCopy());
    EXPECT_TRUE(second->GetArmorView()->IsNamed("LightArmor"));
    EXPECT_TRUE(first->GetCopy()->IsVisible());
    EXPECT_TRUE(second->GetCopy()->IsVisible());

    Sent();
    ClickMiddle(Child(first->GetArmorView(), "CloseButton"));
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), (Lines{"unuse 400 by 20"}));
    EXPECT_TRUE(second->GetCopy()->IsVisible());
    EXPECT_EQ(hud->FindPane(corpse), nullptr);

    hud->ClosePane(other, true);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), Lines{});
    UIObjectList children;
    hud->GetPage()->GetChildren(children);
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](UIBaseObject* child) { return child->IsNamed("AvatarView"); }),
              1);
    Heard();
    ASSERT_NE(OpenObject<HUDCorpse>(other), nullptr);
    ClickMiddle(Child(hud->FindPane(other)->GetPage(), "LightArmor.HelpButton"));
    EXPECT_EQ(Heard(), (Lines{"sound player_looting_begin.wav", "help HUDCorpse"}));
}

} // namespace
