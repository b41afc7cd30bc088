// The building as placed objects reach it.
#include "game_objects/model/Building.h"

Building::Building(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

Building::~Building() = default;

bool Building::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeBuilding || MapObject::IsKindOf(type);
}
