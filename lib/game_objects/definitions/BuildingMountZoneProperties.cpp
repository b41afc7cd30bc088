// The sub-key dispatch of a building mount zone.
#include "game_objects/definitions/BuildingMountZoneProperties.h"

#include "game_objects/definitions/ValueParsers.h"

namespace {

// Handles the two sub-keys of a mount zone, a vector and an angle, and leaves other keys to
// ObjectProperties.
const InternedName kLocationKey("location");
const InternedName kZOrientKey("zorient");

} // namespace

BuildingMountZoneProperties::~BuildingMountZoneProperties() = default;

void BuildingMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    // The branches exclude each other, so neither of these keys reaches the base.
    if (key == kLocationKey)
        ParseVector3(text, location);
    else if (key == kZOrientKey)
        ParseAngle(text, zorient);
    else
        ObjectProperties::SetProperty(key, text);
}
