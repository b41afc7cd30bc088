// A point where creatures ("spawn_point") or players ("spawn_player") appear, with the empire its
// definition gives them.
#pragma once

#include "game_objects/model/MapObject.h"

#include <cstdint>

class SpawnPoint : public MapObject {
public:
    SpawnPoint(GameObjectProperties* properties, uint16_t guid);
    ~SpawnPoint() override;

    // True for 0, 7 and the code the point was made under (45 or 46), not the other one.
    bool IsKindOf(GameObjectTypeId type) const override;

    // The empire of the definition's spawn_empire: "TR" 0, "NC" 1, "VS" 2 in any case, -1 for anything else.
    int32_t GetSpawnEmpire() const;
};
