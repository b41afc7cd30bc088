// Two small reads of the game objects that the drag-and-drop manager and the item panes pass around: an
// object's guid (0 for none) and an object as an inventory item (null for none or any other kind).
#pragma once

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InventoryObject.h"

#include <cstdint>

namespace ItemObjects {

inline uint16_t GuidOf(const GameObject* object)
{
    return object != nullptr ? object->GetGuid() : 0;
}

inline InventoryObject* AsInventory(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject)
               ? static_cast<InventoryObject*>(object)
               : nullptr;
}

} // namespace ItemObjects
