// The rectangle of cells onto which a container maps a run of its child slots: where each inventory object
// lies, room for a new one, and stacks it may join.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GameObject;
class InventoryObject;

// Slot s of the container belongs to the grid when first <= s < first + width x height; its cell is column
// (s - first) mod width, row (s - first) div width. An item of w x h cells at top-left cell (c, r) makes
// every cell of c..c+w-1, r..r+h-1 point at it. The grid owns no object.
class InventoryGrid {
public:
    // Cells per side that Init accepts.
    static constexpr uint32_t kMaxSide = 64;

    InventoryGrid() = default;
    InventoryGrid(const InventoryGrid&) = delete;
    InventoryGrid& operator=(const InventoryGrid&) = delete;

    // Replaces the cells with width x height empty ones. False, leaving no cells and logging, for a side
    // above kMaxSide.
    bool Init(uint32_t firstSlot, uint32_t width, uint32_t height);
    // Every cell empty.
    void Clear();

    uint32_t GetFirstSlot() const { return m_firstSlot; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Whether the slot is one of the grid's.
    bool ContainsSlot(uint32_t slot) const;

    // The object in the cell; null for an empty cell or one outside the grid.
    GameObject* GetCell(uint32_t column, uint32_t row) const;
    // The conversions between slots and cells; false, writing nothing, outside the grid.
    bool SlotToCell(uint32_t slot, uint32_t& column, uint32_t& row) const;
    bool CellToSlot(uint32_t column, uint32_t row, uint32_t& slot) const;
    // Whether a w x h rectangle with its top-left at the slot lies inside the grid (sizes below 1 never do).
    bool FitsAt(uint32_t slot, int32_t width, int32_t height) const;
    // Whether any cell points at the object.
    bool Contains(const GameObject* object) const;

    // Fills the item's rectangle at the slot. A cell there taken by another object of the item's class is a
    // stack that the item takes over when both fit within the class's stack_size_max: the item gets the
    // other's quantity, and the other leaves the grid and is destroyed with its children. Refused (logged,
    // false, nothing changed) when the rectangle does not fit at the slot or the top-left cell holds anything
    // else.
    bool Place(InventoryObject* item, uint32_t slot);
    // Takes the item off its cells and fills its rectangle at the new slot, whatever lies there. Refused
    // (logged, false, nothing changed) when the rectangle does not fit at the new slot.
    bool Move(InventoryObject* item, uint32_t slot);
    // Empties every cell that points at the object.
    void Remove(const GameObject* object);
    // Appends to the vector the objects in the w x h rectangle at the slot (the part inside the grid), in
    // row-major order, each once and only when the vector does not hold it yet.
    void CollectObjects(uint32_t slot, int32_t width, int32_t height,
                        std::vector<GameObject*>& objects) const;

    // The first cell, in row-major order from the start cell (every row from the start column), where an item
    // of the class, quantity and w x h size goes: onto an object of the same class whose quantity and the
    // item's stay within the stack maximum, or onto w x h empty cells. With a start cell (both start values
    // above -1) the search fails at the first cell that holds anything else.
    bool FindPlacement(InternedName className, int32_t quantity, int32_t stackMax, int32_t width,
                       int32_t height, int32_t startColumn, int32_t startRow, uint32_t& column,
                       uint32_t& row) const;
    // The slot where the inventory object goes, searching from the preferred slot's cell or, with -1, the
    // whole grid. The slot is always written: the first slot when nothing was found.
    bool FindFreeSlot(const GameObject* item, int32_t preferredSlot, uint32_t& slot) const;

private:
    GameObject*& Cell(uint32_t column, uint32_t row)
    {
        return m_cells[column + static_cast<size_t>(row) * m_width];
    }
    void Fill(GameObject* object, uint32_t column, uint32_t row, int32_t width, int32_t height);

    uint32_t m_firstSlot = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::unique_ptr<GameObject*[]> m_cells;
};
