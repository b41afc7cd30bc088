// A carried locker: an inventory object whose contents lie in a 30 x 20 grid of its slots from 0.
#pragma once

#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/InventoryObject.h"

class LockerContainer : public InventoryObject {
public:
    static constexpr uint32_t kGridWidth = 30;
    static constexpr uint32_t kGridHeight = 20;

    LockerContainer(InventoryObjectProperties* properties, uint16_t guid);
    ~LockerContainer() override;

    // The inventory object's, then the grid.
    bool Initialize() override;
    bool IsKindOf(GameObjectTypeId type) const override;
    InventoryGrid* GetInventoryGrid() const override;
    // An inventory object added to, moved within, moved out of or removed from the grid's slots takes, moves
    // or leaves its cells; one the grid refuses stays a child without cells.
    bool AddChild(GameObject* child, uint32_t slot) override;
    void ChangeChildSlotIndex(GameObject* child, uint32_t slot) override;
    void RemoveChild(GameObject* child) override;

private:
    // Mutable: the containment queries hand the grid out from const objects.
    mutable InventoryGrid mGrid;
};
