// Keeps a UI data source in step with the items of a container's inventory grid, one row per item,
// updating single rows as items come, go and change.
#pragma once

#include "game_objects/model/GameObjectObserver.h"

#include <cstdint>

class GameObject;
class InventoryGrid;
class UIData;
class UIDataSource;

class ContainerDataSource : public GameObjectObserver {
public:
    explicit ContainerDataSource(UIDataSource* source) : mSource(source) {}

    // Adds a row for every inventory object from the grid's first slot on and watches the container for
    // items added (8) and removed (11) and its own deletion (22). The source is not cleared first.
    void Attach(GameObject* container, InventoryGrid* grid);
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // The container watched; null before Attach and once the container is deleted.
    GameObject* GetContainer() const { return mContainer; }

    // The row of an item in a grid: id the item's guid, its cell ("L"), extent ("E"), icon page ("T"),
    // guid, a quantity ("qty") from 2 up, its class as the row's name and "handvisible" false.
    static UIData* MakeItemRow(GameObject* item, const InventoryGrid& grid);

private:
    void AddItemRow(GameObject* item);
    void Watch(GameObject* item);
    void StopWatching(GameObject* item);

    UIDataSource* mSource;
    InventoryGrid* mGrid = nullptr;
    GameObject* mContainer = nullptr;
};
