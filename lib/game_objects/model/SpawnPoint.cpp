// The spawn point's kind and empire.
#include "game_objects/model/SpawnPoint.h"

#include "game_objects/definitions/GameObjectProperties.h"

// Answers type queries with the code the object was made under and works out the empire from the
// definition on each call, storing nothing itself.
SpawnPoint::SpawnPoint(GameObjectProperties* properties, uint16_t guid) : MapObject(properties, guid)
{
}

SpawnPoint::~SpawnPoint() = default;

bool SpawnPoint::IsKindOf(GameObjectTypeId type) const
{
    return type == mTypeCode || MapObject::IsKindOf(type);
}

int32_t SpawnPoint::GetSpawnEmpire() const
{
    return EmpireFromTag(mProperties->spawn_empire.Text());
}
