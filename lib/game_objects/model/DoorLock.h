// The lock beside a door, outside or small: a placed object that is no door itself.
#pragma once

#include "game_objects/model/MapObject.h"

class DoorLock : public MapObject {
public:
    DoorLock(GameObjectProperties* properties, uint16_t guid);
    ~DoorLock() override;

    // True for 0, 7 and its own code.
    bool IsKindOf(GameObjectTypeId type) const override;
};
