// The spawn tube.
#include "game_objects/model/SpawnTube.h"

// Keeps the typed definition pointer beside the base's, drops every command it is sent and answers
// slot 0 whatever name is asked for.
SpawnTube::SpawnTube(SpawnTubeProperties* properties, uint16_t guid)
    : MapObject(properties, guid), mSpawnTubeProperties(properties)
{
}

SpawnTube::~SpawnTube() = default;

bool SpawnTube::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeSpawnTube || MapObject::IsKindOf(type);
}

void SpawnTube::ProcessEvent(int32_t, int32_t, int32_t)
{
}

int32_t SpawnTube::GetSlotIndexByName(InternedName) const
{
    return 0;
}
