// The drag-and-drop steps the item panes share: the HUD's manager, the grid row under the pointer, the
// backpack slot a dragged item would drop into, handing the manager its target, and a drop onto a slot.
#pragma once

#include "ui/core/UITypes.h"

#include <cstdint>

class GameObject;
class HUD;
class HUDDragAndDropManager;
class UIGrid;
class UIData;

namespace ItemPaneDrag {

// The HUD's drag-and-drop manager; null without a HUD or a manager.
HUDDragAndDropManager* ManagerOf(HUD* hud);

// The grid's row under the point (grid coordinates, scrolled with the grid); null off every row.
const UIData* RowAt(const UIGrid& grid, const UIPoint& point);

// The slot of the avatar's backpack grid under the point (the root page's coordinates) that the manager's
// dragged item would go to. False, with slot 0, when nothing is dragged, the avatar has no grid, the pointer
// is off every cell or the backpack cannot hold the item: such a drop does nothing.
bool BackpackDropSlot(const HUDDragAndDropManager* drag, const UIGrid& backpack, const GameObject* avatar,
                      const UIPoint& point, int32_t& slot);

// Hands the manager the target container (null for none) and slot and refreshes its highlights.
void SetTarget(HUDDragAndDropManager& drag, GameObject* container, int32_t slot);

// A drop onto a slot: the move is asked for unless the manager refuses the target.
void DropOnSlot(HUDDragAndDropManager& drag);

} // namespace ItemPaneDrag
