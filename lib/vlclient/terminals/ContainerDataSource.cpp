// Rows of a container's inventory grid.
#include "vlclient/terminals/ContainerDataSource.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/LogSink.h"
#include "vlclient/terminals/ItemRow.h"

#include <string>

namespace {

// Mirrors a container's inventory into a UI data source: one pass over the slots when attached,
// then single-row edits as events arrive. Attach stores the container and grid, adds and watches
// the items, then observes the container itself. From then on NotifyObjectChanged takes both the
// container's events and the watched items' events. Rows are found again by the item's guid, so a
// change of quantity or trade state rewrites one property of one row and leaves the rest of the
// list alone.
InventoryObject* AsItem(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject)
               ? static_cast<InventoryObject*>(object)
               : nullptr;
}

} // namespace

// The slot's distance from the grid's first slot becomes a cell by remainder and quotient: with
// first slot 10 and width 4, slot 17 has offset 7 and lands in column 3 of row 1. A width of 0
// would divide by zero, so it yields cell 0, 0.
UIData* ContainerDataSource::MakeItemRow(GameObject* item, const InventoryGrid& grid)
{
    const int64_t offset = static_cast<int64_t>(item->mSlotIndex) - grid.GetFirstSlot();
    const int64_t width = grid.GetWidth();
    return width > 0 ? ::MakeItemRow(item, offset % width, offset / width) : ::MakeItemRow(item, 0, 0);
}

void ContainerDataSource::Watch(GameObject* item)
{
    if (GameObjectManager* manager = item->mManager) {
        manager->StartObservingObject(this, item, kEventQuantityChanged);
        manager->StartObservingObject(this, item, kEventInTradeChanged);
    }
}

// Must name the same events as Watch, or a removed item would go on reporting here.
void ContainerDataSource::StopWatching(GameObject* item)
{
    if (GameObjectManager* manager = item->mManager) {
        manager->StopObservingObject(this, item, kEventQuantityChanged);
        manager->StopObservingObject(this, item, kEventInTradeChanged);
    }
}

void ContainerDataSource::AddItemRow(GameObject* item)
{
    // The width is checked here as well as in Attach because the child-added event calls this
    // directly.
    if (mSource == nullptr || mGrid == nullptr || mGrid->GetWidth() == 0)
        return;
    UIData* row = MakeItemRow(item, *mGrid);
    mSource->AddChild(row);
}

void ContainerDataSource::Attach(GameObject* container, InventoryGrid* grid)
{
    // Stored before the null check, so attaching a null container also makes later child-added
    // events find nothing.
    mGrid = grid;
    mContainer = container;
    if (container == nullptr || grid == nullptr)
        return;
    const int32_t slots = container->GetNumChildSlots();
    // A grid without columns places nothing: its items get no rows.
    if (grid->GetWidth() == 0)
        LogWrite(LOG_INFO, "ContainerDataSource", "Attach", "Container %u has a grid of width 0",
                 static_cast<unsigned>(container->GetGuid()));
    // Slots before the grid's first are passed over: with first slot 4 and 12 child slots, 4 to 11
    // are read.
    for (int32_t slot = static_cast<int32_t>(grid->GetFirstSlot()); slot < slots; ++slot) {
        GameObject* child = container->GetChildAt(static_cast<uint32_t>(slot));
        if (AsItem(child) == nullptr)
            continue;
        if (grid->GetWidth() > 0)
            AddItemRow(child);
        // Items are watched even when the grid has no width; their events then stop at the missing
        // row.
        Watch(child);
    }
    if (GameObjectManager* manager = container->mManager)
        for (const int32_t id : {kEventChildAdded, kEventChildRemoved, kEventObjectDeleted})
            manager->StartObservingObject(this, container, id);
}

void ContainerDataSource::NotifyObjectChanged(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventChildAdded: {
        const auto& added = static_cast<const ChildEvent&>(event);
        // A negative slot would turn into a huge index in the unsigned cast, so it counts as no
        // item.
        GameObject* item = mContainer != nullptr && added.slot >= 0
                               ? mContainer->GetChildAt(static_cast<uint32_t>(added.slot))
                               : nullptr;
        if (AsItem(item) != nullptr) {
            AddItemRow(item);
            Watch(item);
        }
        break;
    }
    case kEventChildRemoved: {
        GameObject* child = static_cast<const ChildEvent&>(event).child;
        if (AsItem(child) != nullptr) {
            if (mSource != nullptr)
                mSource->RemoveDataById(child->GetGuid());
            StopWatching(child);
        }
        break;
    }
    case kEventObjectDeleted:
        // Observation stops while the pointer is still set; clearing it afterwards makes later
        // additions resolve to no item.
        if (event.object != nullptr && event.object == mContainer) {
            if (GameObjectManager* manager = mContainer->mManager)
                for (const int32_t id : {kEventChildAdded, kEventChildRemoved, kEventObjectDeleted,
                                         kEventQuantityChanged, kEventInTradeChanged})
                    manager->StopObservingObject(this, mContainer, id);
            mContainer = nullptr;
        }
        break;
    case kEventQuantityChanged:
    case kEventInTradeChanged: {
        InventoryObject* item = AsItem(event.object);
        UIData* row =
            item != nullptr && mSource != nullptr ? mSource->FindDataById(item->GetGuid()) : nullptr;
        if (row == nullptr)
            break;
        if (event.id == kEventQuantityChanged)
            SetRowText(*row, "qty", std::to_string(item->GetQuantity()));
        else
            SetRowText(*row, "opacity", item->IsInTrade() ? "0.500000" : "1.000000");
        break;
    }
    default:
        break;
    }
}
