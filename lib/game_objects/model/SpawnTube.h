// A respawn tube where avatars come back into the world; it takes no commands.
#pragma once

#include "game_objects/definitions/SpawnTubeProperties.h"
#include "game_objects/model/MapObject.h"

#include <cstdint>

class SpawnTube : public MapObject {
public:
    SpawnTube(SpawnTubeProperties* properties, uint16_t guid);
    ~SpawnTube() override;

    // True for 0, 7 and 9.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Every command is ignored: a tube is not killed by command 0.
    void ProcessEvent(int32_t type, int32_t first, int32_t second) override;
    int32_t GetSlotIndexByName(InternedName name) const override;

    SpawnTubeProperties* mSpawnTubeProperties;
};
