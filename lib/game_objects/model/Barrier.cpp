// The barrier's kind.
#include "game_objects/model/Barrier.h"

// Gives the barrier its kind check, which adds its own code to those MapObject accepts.
Barrier::Barrier(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

Barrier::~Barrier() = default;

bool Barrier::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeBarrier || MapObject::IsKindOf(type);
}
