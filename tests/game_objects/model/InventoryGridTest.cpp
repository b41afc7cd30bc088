// Inventory grids and their containers: cells and slots, placement refused outside the grid or onto another
// class, stacks taken over, removal of overwritten rectangles, the placement search, the locker's grid kept
// by its child operations, and the trade container's sides, items, acceptance and deleted parties.
#include "game_objects/model/InventoryGrid.h"

#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/LockerContainer.h"
#include "game_objects/model/TradeContainer.h"
#include "support/ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testkit::ObjectModelTest;
using Objects = std::vector<GameObject*>;

class InventoryGridTest : public ObjectModelTest {
protected:
    // Slots count from 0 along the rows of 12 columns, so slot = row * 12 + column. Slot 13 is
    // cell (1, 1), and the last slot of the 9 rows is 107.
    InventoryGridTest() { grid.Init(0, 12, 9); }

    // The created object is cast and used unchecked, so className must be a defined class of
    // inventory objects and guid must be free.
    InventoryObject* Item(uint16_t guid, const char* className = "medkit", int32_t quantity = 1)
    {
        auto* item = static_cast<InventoryObject*>(manager->Create(className, guid));
        item->SetQuantity(quantity);
        return item;
    }

    // The objects of the cells, row by row.
    Objects Cells(const InventoryGrid& of) const
    {
        Objects cells;
        for (uint32_t row = 0; row < of.GetHeight(); ++row) {
            for (uint32_t column = 0; column < of.GetWidth(); ++column)
                cells.push_back(of.GetCell(column, row));
        }
        return cells;
    }
    // Counts cells, not objects: a 2 x 2 brick that lies in the grid whole gives 4, and fewer once
    // another item has taken some of its cells.
    int CellsOf(const InventoryGrid& of, const GameObject* object) const
    {
        int count = 0;
        for (GameObject* cell : Cells(of))
            count += cell == object ? 1 : 0;
        return count;
    }

    InventoryGrid grid;
};

TEST_F(InventoryGridTest, InitAcceptsUpTo64CellsASide)
{
    // The sides are limited one by one, not by their product: UINT32_MAX times UINT32_MAX wraps to
    // 1 in 32 bits and would pass a check of the area. A grid of 0 x 0 is accepted but has no
    // slots.
    const struct {
        uint32_t width, height;
        bool accepted;
    } cases[] = {
        {0, 0, true}, {64, 64, true}, {65, 1, false}, {1, 65, false}, {UINT32_MAX, UINT32_MAX, false}};
    for (const auto& c : cases) {
        InventoryGrid sized;
        // The count is taken before the call, so the check after it shows that a refusal adds
        // exactly one line and an accepted size adds none.
        const int logged = CountLog("Refused a ");
        EXPECT_EQ(sized.Init(10, c.width, c.height), c.accepted) << c.width << 'x' << c.height;
        EXPECT_EQ(CountLog("Refused a "), logged + (c.accepted ? 0 : 1)) << c.width << 'x' << c.height;
        EXPECT_EQ(sized.ContainsSlot(10), c.accepted && c.width * c.height > 0) << c.width << 'x' << c.height;
        // A refused size must leave a grid in which not even a single cell fits. For accepted
        // sizes the second operand makes the expression false whatever FitsAt answers.
        EXPECT_FALSE(sized.FitsAt(10, 1, 1) && !c.accepted);
    }
}

TEST_F(InventoryGridTest, SlotsAndCellsConvertWithinTheGridOnly)
{
    InventoryGrid holster;
    // The first slot is 6, so the 2 x 2 cells are slots 6 to 9. Slot 9 is the third after the
    // first: 3 / 2 gives row 1 and the remainder 1 gives column 1.
    holster.Init(6, 2, 2);
    uint32_t column = 9, row = 9, slot = 0;
    EXPECT_TRUE(holster.SlotToCell(9, column, row));
    EXPECT_EQ(column, 1u);
    EXPECT_EQ(row, 1u);
    EXPECT_FALSE(holster.SlotToCell(10, column, row)); // half-open: 6 to 9
    EXPECT_FALSE(holster.SlotToCell(5, column, row));
    // Column 0 of row 1 is 6 + 1 * 2 + 0 = 8.
    EXPECT_TRUE(holster.CellToSlot(0, 1, slot));
    EXPECT_EQ(slot, 8u);
    EXPECT_FALSE(holster.CellToSlot(2, 0, slot));
    // One past the last column, then one past the last row: both read as an empty cell and must
    // not wrap into a neighbouring row.
    EXPECT_EQ(holster.GetCell(2, 0), nullptr);
    EXPECT_EQ(holster.GetCell(0, 2), nullptr);
}

TEST_F(InventoryGridTest, PlaceRefusesWhatDoesNotFitOrLandsOnAnotherClass)
{
    InventoryObject* brick = Item(1, "brick");
    InventoryObject* medkit = Item(2);
    ASSERT_TRUE(grid.Place(medkit, 13));

    // A brick covers 2 x 2 cells. From slot 11 it would need column 12, and from slot 96, which is
    // row 8, it would need row 9. Slot 108 is 12 * 9, one past the end. At slot 13 it fits the
    // grid but meets the medkit.
    const struct {
        InventoryObject* item;
        uint32_t slot;
        const char* why;
    } refused[] = {
        {brick, 11, "two columns from the last one"},
        {brick, 96, "two rows from the last one"},
        {medkit, 108, "beyond the last slot"},
        {brick, 13, "onto a medkit"},
    };
    for (const auto& c : refused) {
        // The log is cleared for each row, so one refusal has to write exactly one line.
        log.Clear();
        EXPECT_FALSE(grid.Place(c.item, c.slot)) << c.why;
        EXPECT_EQ(log.Lines().size(), 1u) << c.why;
    }
    // A refused move keeps the item where it was, so the target has to be checked before the old
    // cells are given up.
    EXPECT_FALSE(grid.Move(medkit, 108));
    EXPECT_EQ(CellsOf(grid, medkit), 1);
    EXPECT_EQ(grid.GetCell(1, 1), medkit);
    EXPECT_FALSE(grid.Contains(brick));

    EXPECT_TRUE(grid.Place(brick, 10)); // columns 10 and 11: exactly at the edge
    EXPECT_EQ(CellsOf(grid, brick), 4);
    // A move that succeeds also empties the old cell, otherwise the count below would be 2.
    EXPECT_TRUE(grid.Move(medkit, 0));
    EXPECT_EQ(grid.GetCell(0, 0), medkit);
    EXPECT_EQ(CellsOf(grid, medkit), 1);
}

TEST_F(InventoryGridTest, AStackOfTheSameClassIsTakenOverWithinItsMaximum)
{
    // A medkit stack holds at most 5, so 3 can take in 2 but not another 3.
    InventoryObject* held = Item(1, "medkit", 3);
    InventoryObject* small = Item(2, "medkit", 2);
    InventoryObject* large = Item(3, "medkit", 3);
    grid.Place(held, 5);

    EXPECT_FALSE(grid.Place(large, 5)); // 3 + 3 > 5
    EXPECT_EQ(grid.GetCell(5, 0), held);

    // The arriving item survives with the sum, 2 + 3 = 5, and the item that lay there is
    // destroyed. Callers must not go on using the old one.
    EXPECT_TRUE(grid.Place(small, 5));
    EXPECT_EQ(small->GetQuantity(), 5);
    EXPECT_EQ(grid.GetCell(5, 0), small);
    EXPECT_FALSE(grid.Contains(held));
    EXPECT_EQ(manager->GetObject(1), nullptr); // destroyed, deleted at the next update
}

TEST_F(InventoryGridTest, RemoveClearsEveryCellOfAnOverwrittenRectangle)
{
    // Once the second brick lies over the first, the first still holds (2, 1), (1, 2) and (2, 2).
    // Its first cell in row order is no longer its top left one, so a 2 x 2 rectangle measured
    // from that cell would miss (1, 2).
    InventoryObject* under = Item(1, "brick");
    InventoryObject* over = Item(2, "brick");
    grid.Place(under, 13); // cells (1..2, 1..2)
    grid.Place(over, 0);   // cells (0..1, 0..1): takes (1, 1) from the first

    grid.Remove(under);

    EXPECT_FALSE(grid.Contains(under));
    // The shared cell (1, 1) now belongs to the second brick and has to survive the removal of the
    // first.
    EXPECT_EQ(CellsOf(grid, over), 4);
    Objects collected;
    // An object that covers four cells is collected once.
    grid.CollectObjects(0, 12, 9, collected);
    EXPECT_EQ(collected, (Objects{over}));
}

TEST_F(InventoryGridTest, FindPlacementScansRowsFromTheStartCell)
{
    InventoryObject* medkit = Item(1, "medkit", 3);
    const InternedName medkits("medkit");
    const InternedName bricks("brick");
    // A start of -1, -1 searches from the top left cell. With the medkit stack of 3 in slot 0, a
    // quantity of 2 joins it because 3 + 2 is within 5, while 4 would make 7 and goes on to column
    // 1. A width of 12 fits only from column 0, so a medkit in slot 3 pushes it to row 1. With a
    // start cell given, meeting another class ends the search without a place, although most of
    // the grid is free.
    const struct {
        const char* what;
        uint32_t medkitSlot; // 999: none placed
        InternedName className;
        int32_t quantity, width, height, startColumn, startRow;
        bool found;
        uint32_t column, row;
    } cases[] = {
        {"2 x 2 in an empty grid", 999, bricks, 1, 2, 2, -1, -1, true, 0, 0},
        {"2 x 2 beside a 1 x 1", 0, bricks, 1, 2, 2, -1, -1, true, 1, 0},
        {"2 onto 3 of at most 5", 0, medkits, 2, 1, 1, -1, -1, true, 0, 0},
        {"4 onto 3 of at most 5", 0, medkits, 4, 1, 1, -1, -1, true, 1, 0},
        {"wider than the grid", 999, bricks, 1, 13, 1, -1, -1, false, 0, 0},
        {"as wide as the grid", 999, bricks, 1, 12, 1, -1, -1, true, 0, 0},
        {"as wide, the first row taken", 3, bricks, 1, 12, 1, -1, -1, true, 0, 1},
        {"start cell on another class", 1, bricks, 1, 1, 1, 1, 0, false, 0, 0},
        {"start cell too small, then another class", 2, bricks, 1, 2, 2, 1, 0, false, 0, 0},
        {"start cell and on from it", 999, bricks, 1, 2, 2, 4, 2, true, 4, 2},
        {"start row too low for the height", 999, bricks, 1, 2, 2, 0, 8, false, 0, 0},
    };
    for (const auto& c : cases) {
        // The same medkit is placed anew for each case, so no cell may remain from the one before.
        grid.Clear();
        if (c.medkitSlot != 999)
            grid.Place(medkit, c.medkitSlot);
        uint32_t column = 99, row = 99;
        const bool found = grid.FindPlacement(c.className, c.quantity, 5, c.width, c.height, c.startColumn,
                                              c.startRow, column, row);
        EXPECT_EQ(found, c.found) << c.what;
        // The cell is compared only when a place was both expected and found; a mismatch has
        // already been reported above.
        if (found && c.found) {
            EXPECT_EQ(column, c.column) << c.what;
            EXPECT_EQ(row, c.row) << c.what;
        }
    }
    grid.Clear();
}

TEST_F(InventoryGridTest, FindFreeSlotAlwaysWritesASlot)
{
    InventoryGrid locker;
    // Slots start at 30 here, so the 108 cells are slots 30 to 137.
    locker.Init(30, 12, 9);
    InventoryObject* brick = Item(1, "brick");
    locker.Place(Item(2, "medkit"), 32); // cell (2, 0)
    uint32_t slot = 0;

    // A brick at (0, 0) needs columns 0 and 1 and just clears the medkit in column 2.
    EXPECT_TRUE(locker.FindFreeSlot(brick, -1, slot));
    EXPECT_EQ(slot, 30u);
    EXPECT_FALSE(locker.FindFreeSlot(brick, 31, slot)); // from (1, 0) into the medkit
    EXPECT_EQ(slot, 30u);
    // This leaves 33 in slot, so the 30 read at the end can only have been written by the calls
    // that fail: a failed search still stores the grid's first slot. Callers must look at the
    // result and not at the slot.
    EXPECT_TRUE(locker.FindFreeSlot(brick, 33, slot));
    EXPECT_EQ(slot, 33u);
    EXPECT_FALSE(locker.FindFreeSlot(brick, 200, slot)); // outside the grid
    EXPECT_FALSE(locker.FindFreeSlot(manager->Create("thing", 3), -1, slot));
    EXPECT_EQ(slot, 30u);
}

TEST_F(InventoryGridTest, TheLockerKeepsItsGridWithItsChildren)
{
    auto* locker = static_cast<LockerContainer*>(manager->Create("locker_box", 1));
    ASSERT_NE(locker, nullptr);
    EXPECT_TRUE(locker->IsKindOf(kGameObjectTypeLockerContainer));
    EXPECT_TRUE(locker->IsKindOf(kGameObjectTypeInventoryObject));
    // A reference to the locker's own grid, so each child operation below shows in it at once.
    const InventoryGrid& cells = *locker->GetInventoryGrid();
    EXPECT_EQ(cells.GetWidth(), 30u);
    EXPECT_EQ(cells.GetHeight(), 20u);
    InventoryObject* medkit = Item(2);
    InventoryObject* brick = Item(3, "brick");

    // The locker is 30 cells wide, so slot 31 is cell (1, 1).
    locker->AddChild(medkit, 31);
    EXPECT_EQ(cells.GetCell(1, 1), medkit);
    locker->ChangeChildSlotIndex(medkit, 0);
    EXPECT_EQ(cells.GetCell(0, 0), medkit);
    EXPECT_EQ(CellsOf(cells, medkit), 1);
    // An index outside the grid takes the cells away but leaves the medkit with the locker, as the
    // next change of its slot puts it back into the grid.
    locker->ChangeChildSlotIndex(medkit, 700); // beyond the grid's 600 slots
    EXPECT_FALSE(cells.Contains(medkit));
    locker->ChangeChildSlotIndex(medkit, 5);
    EXPECT_EQ(cells.GetCell(5, 0), medkit);

    // Column 29 is the last one and a brick also needs column 30. The child is accepted all the
    // same, so being a child doesn't imply having cells. From 28 it fits, in columns 28 and 29.
    locker->AddChild(brick, 29); // one column short: a child without cells
    EXPECT_EQ(locker->GetChildAt(29), brick);
    EXPECT_FALSE(cells.Contains(brick));
    locker->ChangeChildSlotIndex(brick, 28);
    EXPECT_EQ(CellsOf(cells, brick), 4);

    // The cells are released by the destruction itself: no manager update runs before the check.
    manager->DestroyGameObject(brick, true);
    EXPECT_FALSE(cells.Contains(brick));
    locker->RemoveChild(medkit);
    EXPECT_FALSE(cells.Contains(medkit));
}

TEST_F(InventoryGridTest, AStackAddedToTheLockerReplacesTheOneInItsSlot)
{
    auto* locker = static_cast<LockerContainer*>(manager->Create("locker_box", 1));
    InventoryObject* first = Item(2, "medkit", 2);
    InventoryObject* second = Item(3, "medkit", 3);
    locker->AddChild(first, 0);
    journal.Clear();

    // The two stacks merge, 2 + 3 = 5, and the first is destroyed and detached before the second
    // becomes a child. In the other order the slot would still be taken when the second went in.
    locker->AddChild(second, 0);

    EXPECT_EQ(second->GetQuantity(), 5);
    EXPECT_EQ(locker->GetChildAt(0), second);
    EXPECT_EQ(locker->mChildCount, 1);
    EXPECT_EQ(manager->GetObject(2), nullptr);
    EXPECT_EQ(CountLog("Trying to add object"), 0); // the slot was free again when the child went in
    EXPECT_EQ(locker->GetInventoryGrid()->GetCell(0, 0), second);
}

TEST_F(InventoryGridTest, TradeSidesOfferTheirPartiesItems)
{
    auto* trade = static_cast<TradeContainer*>(manager->Create("trade_box", 1));
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->GetTradeState(), TradeContainer::kStateInitialized);
    // Each side of the trade has a grid of its own.
    EXPECT_EQ(manager->liveGrids, 2);
    EXPECT_TRUE(trade->IsKindOf(kGameObjectTypeTradeContainer));
    EXPECT_FALSE(trade->IsKindOf(kGameObjectTypeInventoryObject));
    GameObject* seller = manager->Create("thing", 2);
    GameObject* buyer = manager->Create("thing", 3);
    InventoryObject* brick = Item(4, "brick");
    InventoryObject* medkit = Item(5);
    InventoryObject* loose = Item(6);
    // A side takes only items that its own party holds, so both items have to be the seller's
    // children before they are offered. The loose medkit has no holder and is refused further
    // down.
    seller->AddChild(brick, 0);
    seller->AddChild(medkit, 1);
    trade->SetParties(seller, buyer);
    uint32_t slot = 99;

    // The flag true means the first party given to SetParties. The brick covers columns 0 and 1 of
    // its side, so the medkit goes to slot 2.
    EXPECT_TRUE(trade->AddItem(brick, true, slot));
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(trade->AddItem(medkit, true, slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_TRUE(brick->IsInTrade());
    EXPECT_FALSE(trade->AddItem(brick, true, slot));   // offered already
    EXPECT_FALSE(trade->AddItem(medkit, false, slot)); // not the buyer's
    EXPECT_FALSE(trade->AddItem(loose, true, slot));
    EXPECT_TRUE(trade->ContainsItem(medkit, true));
    EXPECT_FALSE(trade->ContainsItem(medkit, false));
    std::vector<GameObject*> items;
    trade->ListItems(items, true);
    EXPECT_EQ(items, (Objects{brick, medkit}));

    EXPECT_TRUE(trade->RemoveItem(brick, true));
    EXPECT_FALSE(brick->IsInTrade());
    // The vector still holds both items from the first listing, so the result shows that ListItems
    // replaces what it is given.
    trade->ListItems(items, true);
    EXPECT_EQ(items, (Objects{medkit}));

    EXPECT_EQ(trade->GetOtherPartyGuid(2), 3);
    EXPECT_EQ(trade->GetOtherPartyGuid(3), 2);
    // A trade can be accepted only once it has been offered; from the initial state Accept returns
    // false.
    EXPECT_FALSE(trade->Accept());
    trade->SetTradeState(TradeContainer::kStateOffered);
    EXPECT_TRUE(trade->Accept());
    EXPECT_EQ(trade->GetTradeState(), TradeContainer::kStateAccepted);
}

TEST_F(InventoryGridTest, ADeletedPartyLeavesItsSideAndItsItemsTheGrid)
{
    auto* trade = static_cast<TradeContainer*>(manager->Create("trade_box", 1));
    GameObject* seller = manager->Create("thing", 2);
    GameObject* buyer = manager->Create("thing", 3);
    InventoryObject* medkit = Item(4);
    seller->AddChild(medkit, 0);
    trade->SetParties(seller, buyer);
    uint32_t slot = 0;
    trade->AddItem(medkit, true, slot);

    // The destroyed seller is followed through to its deletion by the update. The trade then drops
    // that party and its items, but keeps the buyer and goes into a state of its own.
    manager->DestroyGameObject(seller, true);
    manager->Update();

    EXPECT_EQ(trade->GetTradeState(), TradeContainer::kStatePartyDeleted);
    EXPECT_EQ(trade->GetParty(true), nullptr);
    EXPECT_EQ(trade->GetParty(false), buyer);
    EXPECT_EQ(trade->GetPartyGuid(true), 0);
    EXPECT_FALSE(trade->GetGrid(true)->Contains(medkit));

    manager->DestroyGameObject(trade, true);
    manager->Update();
    // Deleting the trade container releases the grids of both sides.
    EXPECT_EQ(manager->liveGrids, 0);
}

} // namespace
