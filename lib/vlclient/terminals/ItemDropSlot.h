// Where a dragged item lands in a grid of the item panes: the cell under the pointer moved back so that the
// item fits, and the container slot of that cell.
#pragma once

#include "ui/core/UITypes.h"

#include <cstdint>

class InventoryGrid;
class UIGrid;

// Both rules take the pointer in the grid widget's coordinates and find the cell by GridCellAtPoint. The
// cell is moved left and up so that an item of w x h cells fits the widget's cells, never before column or
// row 0. False (no target) when there is no cell under the pointer, when the item has no size or is larger
// than the container's grid, or when the slot would not be one of the grid's: a slot given back always lies
// in the grid.
namespace ItemDropSlot {

// A container's grid shown cell for cell (trunks and lockers): the slot is first + row x the container
// grid's width + column.
bool ContainerSlot(const UIGrid& widget, const UIPoint& point, const InventoryGrid& grid, int32_t itemWidth,
                   int32_t itemHeight, int32_t& slot);

// An avatar's backpack (the inventory and corpse panes): the slot is first + row x the widget's columns +
// column, capped at first + (rows - h + 1) x width - w of the avatar's grid.
bool BackpackSlot(const UIGrid& widget, const UIPoint& point, const InventoryGrid& grid, int32_t itemWidth,
                  int32_t itemHeight, int32_t& slot);

// The cell moved so that the item fits from it: column at most columns - w, row at most rows - h, never
// below 0.
UIPoint FitCell(const UIPoint& cell, const UIPoint& cellCount, int32_t itemWidth, int32_t itemHeight);

} // namespace ItemDropSlot
