// The warp zone's kind.
#include "game_objects/model/WarpZone.h"

// Hands construction to MapObject and adds the warp zone's own type code to the inherited kinds.
WarpZone::WarpZone(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

WarpZone::~WarpZone() = default;

bool WarpZone::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeWarpZone || MapObject::IsKindOf(type);
}
