// The zone of a warpgate placed in the map as an object of its own.
#pragma once

#include "game_objects/model/MapObject.h"

class WarpZone : public MapObject {
public:
    WarpZone(GameObjectProperties* properties, uint16_t guid);
    ~WarpZone() override;

    // True for 0, 7 and its own code.
    bool IsKindOf(GameObjectTypeId type) const override;
};
