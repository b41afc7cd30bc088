// The door lock's kind.
#include "game_objects/model/DoorLock.h"

// Adds the lock's own type code to the kinds that the placed object base answers for.
DoorLock::DoorLock(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

DoorLock::~DoorLock() = default;

bool DoorLock::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeDoorLock || MapObject::IsKindOf(type);
}
