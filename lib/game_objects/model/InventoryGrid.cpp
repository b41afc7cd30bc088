// The inventory grid's cells, placement, stacking and searches.
#include "game_objects/model/InventoryGrid.h"

#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/InventoryObject.h"
#include "utils/LogSink.h"

#include <algorithm>
#include <new>

namespace {

// Keeps a row-major array of object pointers in step with a run of container slots: an object is
// pointed at from each cell it covers, and null marks an empty cell. Place and Move check the
// rectangle with FitsAt before they write a cell, so a refusal leaves the grid as it was.
// FindFreeSlot only searches; its result is meant for a later Place, which applies the same class
// and stack maximum rules. Until Init succeeds the grid is 0 x 0 and nothing fits.
const char* const kCategory = "InventoryGrid";

} // namespace

bool InventoryGrid::Init(uint32_t firstSlot, uint32_t width, uint32_t height)
{
    m_cells.reset();
    m_firstSlot = firstSlot;
    m_width = 0;
    m_height = 0;
    // Sizes arrive unsigned, so a negative one becomes huge and is refused here too: -1 turns into
    // 4294967295, far above 64.
    if (width > kMaxSide || height > kMaxSide) {
        // Armour definitions give their sizes as signed numbers: show a negative one as it was written.
        LogWrite(LOG_ERROR, kCategory, "Init", "Refused a %d x %d grid: a side may hold at most %u cells",
                 static_cast<int32_t>(width), static_cast<int32_t>(height), kMaxSide);
        return false;
    }
    const size_t count = static_cast<size_t>(width) * height;
    // The trailing parentheses set every pointer to null, so a new grid starts empty.
    m_cells.reset(new (std::nothrow) GameObject*[count]());
    if (m_cells == nullptr)
        return false;
    // The sides are stored only once the cells exist. After a failure they stay 0, which makes
    // every count 0 and keeps the other methods from touching the null array.
    m_width = width;
    m_height = height;
    return true;
}

void InventoryGrid::Clear()
{
    std::fill_n(m_cells.get(), static_cast<size_t>(m_width) * m_height, nullptr);
}

bool InventoryGrid::ContainsSlot(uint32_t slot) const
{
    // The first test must come before the subtraction, which would wrap for a slot below the
    // first. A grid with no cells contains no slot.
    return slot >= m_firstSlot && slot - m_firstSlot < static_cast<uint64_t>(m_width) * m_height;
}

GameObject* InventoryGrid::GetCell(uint32_t column, uint32_t row) const
{
    if (column >= m_width || row >= m_height)
        return nullptr;
    return m_cells[column + static_cast<size_t>(row) * m_width];
}

bool InventoryGrid::SlotToCell(uint32_t slot, uint32_t& column, uint32_t& row) const
{
    if (!ContainsSlot(slot))
        return false;
    // ContainsSlot has ruled out a width of 0, so the division is defined. With first slot 0 and
    // width 30, slot 65 gives column 5 and row 2.
    column = (slot - m_firstSlot) % m_width;
    row = (slot - m_firstSlot) / m_width;
    return true;
}

bool InventoryGrid::CellToSlot(uint32_t column, uint32_t row, uint32_t& slot) const
{
    if (column >= m_width || row >= m_height)
        return false;
    slot = m_firstSlot + row * m_width + column;
    return true;
}

bool InventoryGrid::FitsAt(uint32_t slot, int32_t width, int32_t height) const
{
    uint32_t column = 0;
    uint32_t row = 0;
    if (width < 1 || height < 1 || !SlotToCell(slot, column, row))
        return false;
    // The sums are 64-bit so that a huge size can't wrap back into range. In a grid 30 wide, an
    // item 4 wide fits at column 26 (26 + 4 = 30) but not at 27.
    return column + static_cast<uint64_t>(width) <= m_width &&
           row + static_cast<uint64_t>(height) <= m_height;
}

bool InventoryGrid::Contains(const GameObject* object) const
{
    const size_t count = static_cast<size_t>(m_width) * m_height;
    return object != nullptr &&
           std::find(m_cells.get(), m_cells.get() + count, object) != m_cells.get() + count;
}

void InventoryGrid::Fill(GameObject* object, uint32_t column, uint32_t row, int32_t width, int32_t height)
{
    for (uint32_t r = row; r < row + static_cast<uint32_t>(height); ++r) {
        for (uint32_t c = column; c < column + static_cast<uint32_t>(width); ++c)
            Cell(c, r) = object;
    }
}

bool InventoryGrid::Place(InventoryObject* item, uint32_t slot)
{
    if (item == nullptr)
        return false;
    const int32_t width = item->GetGridWidth();
    const int32_t height = item->GetGridHeight();
    if (!FitsAt(slot, width, height)) {
        LogWrite(
            LOG_ERROR, kCategory, "Place",
            "Object %d of class '%s' (%d x %d cells) does not fit at slot %u of a %u x %u grid from slot %u",
            item->mGuid, item->GetClassName(), width, height, slot, m_width, m_height, m_firstSlot);
        return false;
    }
    uint32_t column = 0;
    uint32_t row = 0;
    SlotToCell(slot, column, row);
    GameObject* occupant = Cell(column, row);
    // An item dropped on one of its own cells is moved; treating it as a stack would add its
    // quantity to itself and destroy it.
    if (occupant == item)
        return Move(item, slot);
    if (occupant != nullptr) {
        // The sum is 64-bit, so two large quantities can't overflow before the comparison. With a
        // maximum of 100, 30 onto 50 gives 80 and merges, while 51 onto 50 gives 101 and is
        // refused.
        const int64_t total = static_cast<int64_t>(item->GetQuantity()) + occupant->GetQuantity();
        if (occupant->mProperties->name != item->mProperties->name || total > item->GetMaxStackSize()) {
            LogWrite(LOG_ERROR, kCategory, "Place",
                     "Object %d of class '%s' can't stack onto object %d of class '%s' at slot %u",
                     item->mGuid, item->GetClassName(), occupant->mGuid, occupant->GetClassName(), slot);
            return false;
        }
        item->SetQuantity(static_cast<int32_t>(total));
        // The slot may be any cell of the occupant, not just its top-left one, so the new
        // rectangle need not cover all its cells. Clearing them first leaves no pointer to the
        // occupant when it is destroyed below.
        Remove(occupant);
        Fill(item, column, row, width, height);
        if (occupant->mManager != nullptr)
            occupant->mManager->DestroyGameObject(occupant, true);
        return true;
    }
    Fill(item, column, row, width, height);
    return true;
}

bool InventoryGrid::Move(InventoryObject* item, uint32_t slot)
{
    if (item == nullptr)
        return false;
    const int32_t width = item->GetGridWidth();
    const int32_t height = item->GetGridHeight();
    if (!FitsAt(slot, width, height)) {
        LogWrite(
            LOG_ERROR, kCategory, "Move",
            "Object %d of class '%s' (%d x %d cells) does not fit at slot %u of a %u x %u grid from slot %u",
            item->mGuid, item->GetClassName(), width, height, slot, m_width, m_height, m_firstSlot);
        return false;
    }
    uint32_t column = 0;
    uint32_t row = 0;
    SlotToCell(slot, column, row);
    // The old cells are cleared before the new ones are filled because the rectangles may overlap.
    // An item 2 wide going from column 3 to 4 clears 3 and 4, then fills 4 and 5; the other order
    // would erase column 4 again.
    Remove(item);
    Fill(item, column, row, width, height);
    return true;
}

void InventoryGrid::Remove(const GameObject* object)
{
    // Every cell of the object, wherever its rectangle was overwritten: none may point at it once it is gone.
    const size_t count = static_cast<size_t>(m_width) * m_height;
    // The cast only gives std::replace the element type of the cells; the object itself is not
    // changed.
    std::replace(m_cells.get(), m_cells.get() + count, const_cast<GameObject*>(object),
                 static_cast<GameObject*>(nullptr));
}

void InventoryGrid::CollectObjects(uint32_t slot, int32_t width, int32_t height,
                                   std::vector<GameObject*>& objects) const
{
    uint32_t column = 0;
    uint32_t row = 0;
    if (width < 1 || height < 1 || !SlotToCell(slot, column, row))
        return;
    // The rectangle is cut off at the grid's edge instead of being refused: 4 columns from column
    // 28 of 30 end at 30, so only 28 and 29 are read.
    const uint32_t rowEnd =
        static_cast<uint32_t>(std::min<uint64_t>(row + static_cast<uint64_t>(height), m_height));
    const uint32_t columnEnd =
        static_cast<uint32_t>(std::min<uint64_t>(column + static_cast<uint64_t>(width), m_width));
    for (uint32_t r = row; r < rowEnd; ++r) {
        for (uint32_t c = column; c < columnEnd; ++c) {
            GameObject* object = GetCell(c, r);
            if (object != nullptr && std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
        }
    }
}

bool InventoryGrid::FindPlacement(InternedName className, int32_t quantity, int32_t stackMax, int32_t width,
                                  int32_t height, int32_t startColumn, int32_t startRow, uint32_t& column,
                                  uint32_t& row) const
{
    // Both start values are needed; if either is negative the other is ignored and the whole grid
    // is searched.
    const bool startGiven = startColumn > -1 && startRow > -1;
    const int64_t firstColumn = startGiven ? startColumn : 0;
    const int64_t firstRow = startGiven ? startRow : 0;
    if (width < 1 || height < 1 || height > static_cast<int64_t>(m_height) ||
        width > static_cast<int64_t>(m_width))
        return false;
    // The last top-left cell from which the size still fits: 20 rows and a height of 3 give row
    // 17. Stacks are looked for within the same bounds, so a cell found here also passes FitsAt.
    const int64_t lastRow = static_cast<int64_t>(m_height) - height;
    const int64_t lastColumn = static_cast<int64_t>(m_width) - width;
    if (firstRow > lastRow)
        return false;
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        for (int64_t c = firstColumn; c <= lastColumn; ++c) {
            const GameObject* occupant = GetCell(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
            if (occupant != nullptr) {
                // Cells are tried in order, so a stack with room doesn't take precedence over an
                // empty rectangle met earlier.
                if (occupant->mProperties->name == className &&
                    static_cast<int64_t>(occupant->GetQuantity()) + quantity <= stackMax) {
                    column = static_cast<uint32_t>(c);
                    row = static_cast<uint32_t>(r);
                    return true;
                }
                // With a start cell, an object that can't be joined ends the search; without one,
                // the scan goes on to the next cell.
                if (startGiven)
                    return false;
                continue;
            }
            bool empty = true;
            // An empty cell whose rectangle is partly taken only moves the search on, even when a
            // start cell was given.
            for (int64_t y = r; y < r + height && empty; ++y) {
                for (int64_t x = c; x < c + width && empty; ++x)
                    empty = GetCell(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) == nullptr;
            }
            if (empty) {
                column = static_cast<uint32_t>(c);
                row = static_cast<uint32_t>(r);
                return true;
            }
        }
    }
    return false;
}

bool InventoryGrid::FindFreeSlot(const GameObject* item, int32_t preferredSlot, uint32_t& slot) const
{
    // Written before any check, so the caller gets the first slot on failure as well; only the
    // return value tells whether it was found.
    slot = m_firstSlot;
    if (item == nullptr || !item->IsKindOf(kGameObjectTypeInventoryObject))
        return false;
    int32_t startColumn = -1;
    int32_t startRow = -1;
    // Only -1 means no preference; any other slot outside the grid fails the search.
    if (preferredSlot != -1) {
        uint32_t column = 0;
        uint32_t row = 0;
        if (preferredSlot < 0 || !SlotToCell(static_cast<uint32_t>(preferredSlot), column, row))
            return false;
        startColumn = static_cast<int32_t>(column);
        startRow = static_cast<int32_t>(row);
    }
    const auto* object = static_cast<const InventoryObject*>(item);
    uint32_t column = 0;
    uint32_t row = 0;
    if (!FindPlacement(object->mProperties->name, object->GetQuantity(), object->GetMaxStackSize(),
                       object->GetGridWidth(), object->GetGridHeight(), startColumn, startRow, column, row))
        return false;
    CellToSlot(column, row, slot);
    return true;
}
