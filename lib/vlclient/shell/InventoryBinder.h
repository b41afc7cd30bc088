// The binding of the player's inventory to the UI's data sources.
#pragma once

class GameObject;

// Made by the UI controller for the controlled object over "/DataSources.Inventory", "/DataSources.Shortcuts"
// and "/DataSources.InventoryFavorites"; deleting it unbinds them.
class InventoryBinder {
public:
    virtual ~InventoryBinder() = default;
    virtual GameObject* GetObject() = 0;
};
