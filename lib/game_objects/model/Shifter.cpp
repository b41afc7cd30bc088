// The creature.
#include "game_objects/model/Shifter.h"

#include "game_objects/definitions/CreatureProperties.h"

// Builds a creature, clearing kFlagAnchored once the base constructor has run, and adds
// kGameObjectTypeShifter to the types IsKindOf accepts.
Shifter::Shifter(CreatureProperties* properties, uint16_t guid)
    : GameObject(properties, guid), mCreatureProperties(properties)
{
    mFlags &= ~kFlagAnchored;
}

Shifter::~Shifter() = default;

bool Shifter::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeShifter || GameObject::IsKindOf(type);
}
