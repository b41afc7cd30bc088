// Dragging items over the shipped HUD: the drop status and cell colours under the pointer, what is sent
// online and changed offline, the hidden cursor's drop, targets that go away, pooled highlights, shortcut
// drags and the grid cell rule.
#include "DragAndDropHarness.h"

#include "FakeClientObject.h"
#include "game_objects/model/InventoryGrid.h"
#include "vlclient/hud/GridCellAtPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class HUDDragAndDropTest : public hudtest::DragAndDropHarness {};

TEST_F(HUDDragAndDropTest, DropStatusAndCellColoursFollowWhatTheFootprintCovers)
{
    // A 2 x 2 rifle over two different items: their cells red, the free ones green, no drop.
    InventoryObject* ammo = Carry("ammo", Slot(0, 0), 10);
    Carry("medkit", Slot(1, 1));
    InventoryObject* rifle = Carry("rifle", Slot(5, 0));
    PickUp(rifle, Slot(0, 0), 0, 0);
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusRefused);
    EXPECT_EQ(drag->GetDrag().overlapped, nullptr);
    EXPECT_EQ(Highlights(*backpack), (Lines{"0,0 red", "1,0 green", "0,1 green", "1,1 red"}));
    drag->ReturnDragged();
    EXPECT_EQ(player->GetChildAt(Slot(5, 0)), rifle);

    // Ammunition onto a stack of it with room stacks; onto a full stack it swaps.
    InventoryObject* loose = Carry("ammo", Slot(5, 5), 5);
    PickUp(loose, Slot(0, 0), 0, 0);
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusStack);
    EXPECT_EQ(drag->GetDrag().overlapped, ammo);
    EXPECT_EQ(Highlights(*backpack), (Lines{"0,0 green"}));
    ammo->SetQuantity(50);
    drag->RefreshHighlights();
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusSwap);
    EXPECT_EQ(drag->GetDrag().overlapped, ammo);

    // A holster that refuses ammunition: every cell of the holster red.
    drag->SetTargetSlot(0);
    PointAt("holster0", 1, 1);
    EXPECT_EQ(drag->GetDrag().targetGrid, holster);
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusHolsterRefused);
    EXPECT_EQ(Highlights(*holster), (Lines{"0,15 red", "1,15 red", "2,15 red", "0,16 red", "1,16 red",
                                           "2,16 red", "0,17 red", "1,17 red", "2,17 red"}));
    EXPECT_EQ(testkit::UnexpectedMarkupLog(log.Text()), "");
}

TEST_F(HUDDragAndDropTest, AGridWithoutColumnsIsNoGridAndCellsBeforeTheFirstSlotAreClipped)
{
    InventoryObject* rifle = Carry("rifle", Slot(5, 5));
    // One slot before the grid's first, on a pane's grid description: the footprint's left column lies
    // outside and is left out.
    PickUp(rifle, Slot(0, 0) - 1, 0, 0);
    drag->SetTarget(nullptr);
    drag->SetTargetGridData(player->GetInventoryGrid());
    drag->RefreshHighlights();
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusPlace);
    EXPECT_EQ(Highlights(*backpack), (Lines{"0,0 green", "0,1 green"}));

    // A pane's grid description of no columns: no drop, nothing lit.
    InventoryGrid flat;
    flat.Init(6, 0, 10);
    drag->SetTarget(nullptr);
    drag->SetTargetGridData(&flat);
    drag->RefreshHighlights();
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusRefused);
    EXPECT_TRUE(drag->GetHighlights().empty());
}

TEST_F(HUDDragAndDropTest, OnlineMovesDropsUsesAndDestroysAreSentAndTheServerEndsTheDrag)
{
    InventoryObject* medkit = Carry("medkit", Slot(2, 0), 1, 31);
    journal.clear();
    PickUp(medkit, Slot(4, 4), 4, 4);
    // The pick-up is sent and made at once: the item is in the hand, drawn under the pointer.
    EXPECT_EQ(Sent(), (Lines{"move 31 from 20 to 20:250 x1"}));
    EXPECT_EQ(player->GetChildAt(HUDDragAndDropManager::kHandSlot), medkit);
    ASSERT_NE(drag->GetDragVisual(), nullptr);
    EXPECT_EQ(drag->GetDragVisual()->GetParent(), hud->GetPage());
    EXPECT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusPlace);

    drag->PerformMove();
    drag->UseDragged();
    drag->Drop();
    drag->DestroyDragged();
    EXPECT_EQ(Sent(), (Lines{"move 31 from 20 to 20:50 x1", "use 31 by 20 on 20", "drop 31", "destroy 31"}));
    EXPECT_EQ(journal, (Lines{"sound interface_item_select.wav", "sound interface_item_drop.wav",
                              "sound interface_item_drop.wav", "sound interface_item_drop.wav",
                              "sound interface_item_drop.wav"}));
    // Nothing changed here: the drag lasts until the server takes the item out of the hand.
    EXPECT_EQ(drag->GetDraggedObject(), medkit);
    player->ChangeChildSlotIndex(medkit, Slot(4, 4));
    EXPECT_EQ(drag->GetDraggedObject(), nullptr);
    EXPECT_EQ(drag->GetDragVisual(), nullptr);
    EXPECT_TRUE(drag->GetHighlights().empty());
}

TEST_F(HUDDragAndDropTest, OfflineTheManagerMovesSwapsDropsAndDestroysItself)
{
    comm.connected = false;
    InventoryObject* full = Carry("ammo", Slot(0, 0), 50);
    InventoryObject* loose = Carry("ammo", Slot(3, 3), 5);
    PickUp(loose, Slot(0, 0), 0, 0);
    ASSERT_EQ(drag->GetStatus(), HUDDragAndDropManager::kStatusSwap);
    drag->PerformMove();
    // The dragged stack lies in place and the full one is in the hand, dragged.
    EXPECT_EQ(player->GetChildAt(Slot(0, 0)), loose);
    EXPECT_EQ(player->GetChildAt(HUDDragAndDropManager::kHandSlot), full);
    EXPECT_EQ(drag->GetDraggedObject(), full);

    drag->Drop();
    EXPECT_EQ(full->mParent, nullptr);
    EXPECT_EQ(drag->GetDraggedObject(), nullptr);

    InventoryObject* medkit = Carry("medkit", Slot(6, 6));
    drag->StartDrag(medkit);
    drag->DestroyDragged();
    EXPECT_EQ(drag->GetDraggedObject(), nullptr);
    EXPECT_NE(medkit->mFlags & GameObject::kFlagDeleted, 0u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HUDDragAndDropTest, ClosingTheInventoryWithAnItemInHandDropsItOnce)
{
    InventoryObject* rifle = Carry("rifle", Slot(0, 0), 1, 33);
    hud->GetPage()->SetProperty("ShowCursor", u"true");
    drag->StartDrag(rifle);
    hud->UpdateFrame(0.016f);
    Sent();
    // The pane closes and the cursor goes: the HUD's frames drop the item, asking the server once.
    hud->GetPage()->SetProperty("ShowCursor", u"false");
    hud->UpdateFrame(0.016f);
    hud->UpdateFrame(0.016f);
    EXPECT_EQ(Sent(), (Lines{"drop 33"}));
    player->RemoveChild(rifle);
    EXPECT_FALSE(drag->IsDragging());
}

TEST_F(HUDDragAndDropTest, ATargetThatGoesAwayOrIsTakenApartLeavesTheDrag)
{
    InventoryObject* rifle = Carry("rifle", Slot(0, 0), 1, 34);
    GameObject* crate = build->Make("crate", 40);
    drag->StartDrag(rifle);
    drag->SetTarget(crate);
    manager->DestroyGameObject(crate, true);
    manager->Update();
    EXPECT_EQ(drag->GetDrag().target, nullptr);
    EXPECT_EQ(drag->GetDraggedObject(), rifle);

    // A container whose client object is being taken apart is no target, and destroys nothing.
    GameObject* wreck = build->Make("crate", 41);
    hudtest::FakeClientObject client;
    client.SetFlags(client.GetFlags() | ClientGameObject::kFlagDeconstructing);
    wreck->mClientObject = &client;
    drag->SetTarget(wreck);
    EXPECT_EQ(drag->GetDrag().target, nullptr);
    EXPECT_EQ(drag->GetDraggedObject(), rifle);
    wreck->mClientObject = nullptr;
    EXPECT_EQ(Sent(), (Lines{"move 34 from 20 to 20:250 x1"}));

    // Only the console's destroy (or a drop on a destroy area) destroys it.
    drag->CommandCallback(0, {"inv_destroyobject"});
    EXPECT_EQ(Sent(), (Lines{"destroy 34"}));
}

TEST_F(HUDDragAndDropTest, AnItemGoesBackToItsContainerUnlessTheContainerWentAway)
{
    GameObject* crate = build->Make("crate", 42);
    GameObject* medkit = build->Carry(crate, "medkit", 3, 35);
    drag->StartDrag(medkit);
    EXPECT_EQ(crate->GetChildAt(3), nullptr);
    drag->ReturnDragged();
    EXPECT_EQ(crate->GetChildAt(3), medkit);
    EXPECT_EQ(Sent(), (Lines{"move 35 from 42 to 20:250 x1", "move 35 from 20 to 42:3 x1"}));

    // The crate goes while its item is in the hand: the item is given back to nobody.
    drag->StartDrag(medkit);
    manager->DestroyGameObject(crate, true);
    manager->Update();
    drag->ReturnDragged();
    EXPECT_EQ(Sent(), (Lines{"move 35 from 42 to 20:250 x1", "move 35 from 20 to 0:3 x1"}));
    EXPECT_FALSE(drag->IsDragging());
}

TEST_F(HUDDragAndDropTest, PointerMovesOverTheGridMakeNoHighlightAfterTheFirst)
{
    InventoryObject* rifle = Carry("rifle", Slot(0, 0));
    PickUp(rifle, Slot(0, 0), 0, 0);
    PointAt("backpack", 1, 0);
    const size_t made = drag->GetHighlightPagesMade();
    EXPECT_EQ(made, 4u);
    for (int move = 0; move < 100; ++move) {
        drag->SetTargetSlot(Slot(move % 9, move / 10 % 9));
        PointAt("backpack", move % 9, move / 10 % 9);
    }
    EXPECT_EQ(drag->GetHighlightPagesMade(), made);
    EXPECT_EQ(drag->GetHighlights().size(), 4u);
}

TEST_F(HUDDragAndDropTest, ShortcutsAndMacrosAreDraggedOnTheAvatar)
{
    Avatar::Shortcut macro;
    macro.slot = 1;
    macro.kind = 0;
    macro.text1 = "shortcut_macro";
    macro.text2 = "hi";
    drag->HoldMacro(macro);
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_EQ(drag->GetShortcut().slot, Avatar::kSpecialShortcutSlot);
    EXPECT_EQ(drag->GetShortcut().text2, "hi");
    EXPECT_EQ(player->GetSpecialShortcut().kind, 0);
    EXPECT_EQ(journal, (Lines{"sound interface_item_select.wav"}));

    drag->StartShortcutDrag(Avatar::Shortcut{});
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(player->GetSpecialShortcut().kind, -1);
}

TEST(GridCellAtPointTest, APointPastTheMiddleOfACellGivesTheNextAndHalfACellOutsideIsNone)
{
    UIGrid grid;
    grid.SetCellCount({8, 2});
    grid.SetCellSize({40, 30});
    grid.SetSize({320, 60});
    struct Case {
        UIPoint point;
        bool found;
        UIPoint cell;
    };
    for (const Case& c : {Case{{16, 12}, true, {0, 0}},  // 0.4 of a cell
                          Case{{24, 18}, true, {1, 1}},  // 0.6 of a cell
                          Case{{-20, 0}, true, {0, 0}},  // half a cell before
                          Case{{-21, 0}, false, {}},     // more than half before
                          Case{{340, 75}, true, {7, 1}}, // half a cell beyond, clamped
                          Case{{341, 0}, false, {}}}) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        UIPoint cell{-1, -1};
        EXPECT_EQ(GridCellAtPoint(grid, c.point, cell), c.found);
        if (c.found) {
            EXPECT_EQ(cell.x, c.cell.x);
            EXPECT_EQ(cell.y, c.cell.y);
        }
    }
    // The scroll offset counts; a grid without cells has none.
    grid.SetScrollLocation({80, 0});
    UIPoint cell;
    ASSERT_TRUE(GridCellAtPoint(grid, {16, 0}, cell));
    EXPECT_EQ(cell.x, 2);
    grid.SetCellCount({0, 2});
    EXPECT_FALSE(GridCellAtPoint(grid, {16, 0}, cell));
}

} // namespace
