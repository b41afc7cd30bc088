// The pad of a building's orbital shuttle: it tells its building whether a flight vehicle stands on it.
#pragma once

#include "game_objects/model/MapObject.h"

class OrbitalShuttlePad : public MapObject {
public:
    OrbitalShuttlePad(GameObjectProperties* properties, uint16_t guid);
    ~OrbitalShuttlePad() override;

    // Starts watching its own children come and go (events 8 and 11).
    bool Initialize() override;
    // True for 0, 7 and 42.
    bool IsKindOf(GameObjectTypeId type) const override;
    // On a building: a flight vehicle added sets the building's shuttle-on-pad bit, one removed clears it.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
};
