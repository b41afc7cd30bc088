// The placed object base.
#include "game_objects/model/MapObject.h"

// Adds the map object type to the base's kinds and counts an object as functional unless it is
// both destructible and destroyed.
MapObject::MapObject(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid)
{
}

MapObject::~MapObject() = default;

bool MapObject::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeMapObject || GameObject::IsKindOf(type);
}

bool MapObject::IsDestructible() const
{
    return true;
}

bool MapObject::IsFunctional() const
{
    return !(IsDestructible() && IsDestroyed());
}
