// A facility building as the objects placed on it reach it: its kind and its status bits. The building
// itself, with its spheres of influence, facility states, deployables and mount zones, derives from this.
#pragma once

#include "game_objects/model/MapObject.h"

#include <cstdint>

class Building : public MapObject {
public:
    // A flight vehicle stands on the building's orbital shuttle pad.
    static constexpr uint32_t kStatusShuttleOnPad = 0x1000;

    ~Building() override;

    // True for 0, 7 and 8.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Sets or clears bits of the status word; no event is raised for them.
    virtual void SetStatusBits(uint32_t bits, bool set) = 0;

protected:
    Building(GameObjectProperties* properties, uint16_t guid);
};
