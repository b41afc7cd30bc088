// The base of everything that stands in the map rather than being carried or driven: buildings, terminals,
// doors, warpgates, pads, spawn tubes and the rest. Never made on its own.
#pragma once

#include "game_objects/model/GameObject.h"

class MapObject : public GameObject {
public:
    ~MapObject() override;

    // True for 0 and 7.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Placed objects can be destroyed.
    bool IsDestructible() const override;

    // False once a destructible object is destroyed.
    bool IsFunctional() const;

protected:
    MapObject(GameObjectProperties* properties, uint16_t guid);
};
