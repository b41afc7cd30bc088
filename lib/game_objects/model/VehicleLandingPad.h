// A landing pad for vehicles, with the radius its definition gives it.
#pragma once

#include "game_objects/model/MapObject.h"

class VehicleLandingPad : public MapObject {
public:
    VehicleLandingPad(GameObjectProperties* properties, uint16_t guid);
    ~VehicleLandingPad() override;

    // The radius from the definition's raw "landing_radius", when it has one.
    bool Initialize() override;
    // True for 0, 7 and 52.
    bool IsKindOf(GameObjectTypeId type) const override;

    float GetLandingRadius() const { return mLandingRadius; }

    float mLandingRadius = 1.0f;
};
