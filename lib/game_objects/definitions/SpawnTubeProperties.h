// The definition of a class of spawn tube: the game object definition alone, a class of its own so that
// spawn tubes are looked up apart.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"

class SpawnTubeProperties : public virtual GameObjectProperties {
public:
    SpawnTubeProperties() = default;
    ~SpawnTubeProperties() override;
};
