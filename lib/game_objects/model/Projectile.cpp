// The projectile as the guiding weapon reaches it.
#include "game_objects/model/Projectile.h"

Projectile::Projectile(GameObjectProperties* properties, uint16_t guid) : GameObject(properties, guid)
{
}

Projectile::~Projectile() = default;

bool Projectile::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeProjectile || GameObject::IsKindOf(type);
}
