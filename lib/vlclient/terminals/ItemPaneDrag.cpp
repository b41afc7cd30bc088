// The item panes' shared drag-and-drop steps.
#include "vlclient/terminals/ItemPaneDrag.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/widgets/UIGrid.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDDragAndDropManager.h"
#include "vlclient/hud/ItemObjects.h"
#include "vlclient/terminals/ItemDropSlot.h"

namespace ItemPaneDrag {

// Small steps the panes combine during a drag: find the manager, turn the pointer into a row or
// backpack slot, hand the manager its target and ask for the move. They keep no state of their
// own; the drag's object, target and status live in the manager. SetTarget comes before
// DropOnSlot, which goes by the manager's status.
HUDDragAndDropManager* ManagerOf(HUD* hud)
{
    return hud != nullptr ? hud->GetDragAndDrop() : nullptr;
}

const UIData* RowAt(const UIGrid& grid, const UIPoint& point)
{
    const UIPoint& scroll = grid.GetScrollLocation();
    return grid.GetItemAtPoint({point.x + scroll.x, point.y + scroll.y});
}

bool BackpackDropSlot(const HUDDragAndDropManager* drag, const UIGrid& backpack, const GameObject* avatar,
                      const UIPoint& point, int32_t& slot)
{
    InventoryObject* item = ItemObjects::AsInventory(drag != nullptr ? drag->GetDraggedObject() : nullptr);
    const InventoryGrid* cells = avatar != nullptr ? avatar->GetInventoryGrid() : nullptr;
    // The slot rule works from the widget's own corner, so a pointer at x 130 over a grid at x 100
    // becomes 30.
    const UIPoint gridAt = backpack.GetWorldLocation();
    if (item == nullptr || cells == nullptr ||
        !ItemDropSlot::BackpackSlot(backpack, {point.x - gridAt.x, point.y - gridAt.y}, *cells,
                                    item->GetGridWidth(), item->GetGridHeight(), slot)) {
        slot = 0;
        return false;
    }
    return true;
}

void SetTarget(HUDDragAndDropManager& drag, GameObject* container, int32_t slot)
{
    // Container and slot are both set before the refresh, so the highlights are not worked out
    // from a half-changed target.
    drag.SetTarget(container);
    drag.SetTargetSlot(slot);
    drag.RefreshHighlights();
}

void DropOnSlot(HUDDragAndDropManager& drag)
{
    const int32_t status = drag.GetStatus();
    if (status != HUDDragAndDropManager::kStatusRefused &&
        status != HUDDragAndDropManager::kStatusHolsterRefused)
        drag.PerformMove();
}

} // namespace ItemPaneDrag
