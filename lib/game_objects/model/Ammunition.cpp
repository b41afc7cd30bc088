// The ammunition object's projectile entries.
#include "game_objects/model/Ammunition.h"

#include "game_objects/definitions/ValueParsers.h"

// Tells which projectile class a stack of ammunition fires, read from its definition through a
// pointer kept in the definition's own type.
Ammunition::Ammunition(AmmunitionProperties* properties, uint16_t guid)
    : InventoryObject(properties, guid), mAmmunitionProperties(properties)
{
}

Ammunition::~Ammunition() = default;

bool Ammunition::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeAmmunition || InventoryObject::IsKindOf(type);
}

InternedName Ammunition::GetProjectileEntry(int32_t index) const
{
    const std::vector<InternedName>& projectiles = mAmmunitionProperties->projectiles;
    // Must come first: the fallback below calls front(), which is undefined on an empty vector.
    if (projectiles.empty())
        return NullName();
    if (index < 0 || static_cast<size_t>(index) >= projectiles.size())
        return projectiles.front();
    return projectiles[static_cast<size_t>(index)];
}
