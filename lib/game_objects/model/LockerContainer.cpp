// The locker container's grid bookkeeping.
#include "game_objects/model/LockerContainer.h"

// Keeps the grid's cells in step with the locker's children: each child operation updates the
// grid, then passes the call to the base class. The grid's answer doesn't stop the base call.
LockerContainer::LockerContainer(InventoryObjectProperties* properties, uint16_t guid)
    : InventoryObject(properties, guid)
{
}

LockerContainer::~LockerContainer() = default;

bool LockerContainer::Initialize()
{
    // The grid covers slots 0 to 599 (30 x 20).
    return InventoryObject::Initialize() && mGrid.Init(0, kGridWidth, kGridHeight);
}

bool LockerContainer::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeLockerContainer || InventoryObject::IsKindOf(type);
}

InventoryGrid* LockerContainer::GetInventoryGrid() const
{
    return &mGrid;
}

bool LockerContainer::AddChild(GameObject* child, uint32_t slot)
{
    if (child != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject) && mGrid.ContainsSlot(slot))
        mGrid.Place(static_cast<InventoryObject*>(child), slot);
    return InventoryObject::AddChild(child, slot);
}

void LockerContainer::ChangeChildSlotIndex(GameObject* child, uint32_t slot)
{
    if (child != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject) && child->mParent == this) {
        auto* item = static_cast<InventoryObject*>(child);
        // The child's slot index is still the old one here, so this must be read before the base
        // call.
        const bool fromGrid = mGrid.ContainsSlot(child->mSlotIndex);
        if (mGrid.ContainsSlot(slot)) {
            const bool placed = fromGrid ? mGrid.Move(item, slot) : mGrid.Place(item, slot);
            // A refused Move leaves the old cells filled, yet the base call still receives the new
            // slot, so they are cleared here.
            if (!placed)
                mGrid.Remove(item);
        } else if (fromGrid) {
            mGrid.Remove(item);
        }
    }
    InventoryObject::ChangeChildSlotIndex(child, slot);
}

void LockerContainer::RemoveChild(GameObject* child)
{
    // The child's parent and slot are tested before the base call removes it.
    if (child != nullptr && child->IsKindOf(kGameObjectTypeInventoryObject) && child->mParent == this &&
        mGrid.ContainsSlot(child->mSlotIndex))
        mGrid.Remove(child);
    InventoryObject::RemoveChild(child);
}
