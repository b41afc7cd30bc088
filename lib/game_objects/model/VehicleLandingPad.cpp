// The landing pad's radius.
#include "game_objects/model/VehicleLandingPad.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <string>

// Sets up a landing pad as a map object and takes its landing radius from the definition.
VehicleLandingPad::VehicleLandingPad(GameObjectProperties* properties, uint16_t guid)
    : MapObject(properties, guid)
{
}

VehicleLandingPad::~VehicleLandingPad() = default;

bool VehicleLandingPad::Initialize()
{
    const bool initialized = MapObject::Initialize();
    std::string text;
    // Without the key the radius stays 1. The outcome of the parse is not looked at, so it can't
    // make the initialisation fail.
    if (mProperties->GetValueString(InternedName("landing_radius"), text))
        ParseFloat(text.c_str(), mLandingRadius);
    return initialized;
}

bool VehicleLandingPad::IsKindOf(GameObjectTypeId type) const
{
    return type == kGameObjectTypeVehicleLandingPad || MapObject::IsKindOf(type);
}
