// A computer-driven creature of the world, made from its creature definition.
#pragma once

#include "game_objects/model/GameObject.h"

class CreatureProperties;

class Shifter : public GameObject {
public:
    // Starts unanchored.
    Shifter(CreatureProperties* properties, uint16_t guid);
    ~Shifter() override;

    // True for 0 and 2.
    bool IsKindOf(GameObjectTypeId type) const override;

    const CreatureProperties* GetCreatureProperties() const { return mCreatureProperties; }

private:
    CreatureProperties* mCreatureProperties;
};
