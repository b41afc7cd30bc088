// A fixed barrier placed in the map.
#pragma once

#include "game_objects/model/MapObject.h"

class Barrier : public MapObject {
public:
    Barrier(GameObjectProperties* properties, uint16_t guid);
    ~Barrier() override;

    // True for 0, 7 and its own code.
    bool IsKindOf(GameObjectTypeId type) const override;
};
