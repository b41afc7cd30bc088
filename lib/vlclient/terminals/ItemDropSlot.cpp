// Where a dragged item lands in a grid of the item panes.
#include "vlclient/terminals/ItemDropSlot.h"

#include "game_objects/model/InventoryGrid.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/hud/GridCellAtPoint.h"

#include <algorithm>

namespace {

// The item has a size and the container's grid can hold it somewhere.
bool ItemFits(const InventoryGrid& grid, int32_t itemWidth, int32_t itemHeight)
{
    // Both bounds matter later: an item of at least one cell and no larger than the grid keeps the
    // cap in BackpackSlot from falling before the first slot.
    return itemWidth >= 1 && itemHeight >= 1 && static_cast<int64_t>(itemWidth) <= grid.GetWidth() &&
           static_cast<int64_t>(itemHeight) <= grid.GetHeight();
}

// The slot when it is one of the grid's.
bool SlotInGrid(const InventoryGrid& grid, int64_t slot, int32_t& out)
{
    const int64_t first = grid.GetFirstSlot();
    const int64_t count = static_cast<int64_t>(grid.GetWidth()) * grid.GetHeight();
    // Testing the 64-bit value against INT32_MAX before the cast keeps it from being cut short; on
    // false, out is left untouched.
    if (slot < first || slot >= first + count || slot > INT32_MAX)
        return false;
    out = static_cast<int32_t>(slot);
    return true;
}

} // namespace

namespace ItemDropSlot {

UIPoint FitCell(const UIPoint& cell, const UIPoint& cellCount, int32_t itemWidth, int32_t itemHeight)
{
    UIPoint fitted = cell;
    // With 10 columns and an item 3 wide the last column is 7, so cell 9 moves to 7 and cell 4
    // stays. An item wider than the widget gives a negative limit, which becomes 0.
    const int64_t lastColumn = static_cast<int64_t>(cellCount.x) - itemWidth;
    const int64_t lastRow = static_cast<int64_t>(cellCount.y) - itemHeight;
    if (fitted.x > lastColumn)
        fitted.x = static_cast<int32_t>(std::max<int64_t>(lastColumn, 0));
    if (fitted.y > lastRow)
        fitted.y = static_cast<int32_t>(std::max<int64_t>(lastRow, 0));
    return fitted;
}

bool ContainerSlot(const UIGrid& widget, const UIPoint& point, const InventoryGrid& grid, int32_t itemWidth,
                   int32_t itemHeight, int32_t& slot)
{
    UIPoint cell;
    if (!ItemFits(grid, itemWidth, itemHeight) || !GridCellAtPoint(widget, point, cell))
        return false;
    const UIPoint fitted = FitCell(cell, widget.GetCellCount(), itemWidth, itemHeight);
    // The widget may show more columns than the grid has. In a grid 6 wide, column 7 of row 0
    // would otherwise count as column 1 of row 1.
    if (static_cast<int64_t>(fitted.x) >= grid.GetWidth())
        return false;
    return SlotInGrid(grid, grid.GetFirstSlot() + static_cast<int64_t>(fitted.y) * grid.GetWidth() + fitted.x,
                      slot);
}

bool BackpackSlot(const UIGrid& widget, const UIPoint& point, const InventoryGrid& grid, int32_t itemWidth,
                  int32_t itemHeight, int32_t& slot)
{
    UIPoint cell;
    if (!ItemFits(grid, itemWidth, itemHeight) || !GridCellAtPoint(widget, point, cell))
        return false;
    const UIPoint fitted = FitCell(cell, widget.GetCellCount(), itemWidth, itemHeight);
    const int64_t first = grid.GetFirstSlot();
    // The last slot from which the item still fits: with first slot 6, a 9 x 6 grid and an item of
    // 3 x 2, 6 + 5 x 9 - 3 = 48, which is column 6 of row 4.
    const int64_t last =
        first + (static_cast<int64_t>(grid.GetHeight()) - itemHeight + 1) * grid.GetWidth() - itemWidth;
    const int64_t wanted = first + static_cast<int64_t>(widget.GetCellCount().x) * fitted.y + fitted.x;
    return SlotInGrid(grid, std::min(wanted, last), slot);
}

} // namespace ItemDropSlot
