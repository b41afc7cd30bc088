// The sub-key dispatch of the client part of a cargo mount zone.
#include "vlclient/objects/ClientCargoMountZoneProperties.h"

#include "game_objects/definitions/ValueParsers.h"

#include <algorithm>

namespace {

// Interned names ignore letter case, so a sub-key matches however it is capitalised.
const InternedName kEffectKey("effect");
const InternedName kEffectNaKey("effect_na");
const InternedName kMountStringKey("mountstring");
const InternedName kAcceptedVehiclesKey("acceptedvehicles");
const InternedName kZOrientationKey("zorientation");

} // namespace

ClientCargoMountZoneProperties::~ClientCargoMountZoneProperties() = default;

void ClientCargoMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kEffectKey) {
        ParseName(text, effect);
    } else if (key == kEffectNaKey) {
        ParseName(text, effect_na);
    } else if (key == kMountStringKey) {
        ParseName(text, mountstring);
    } else if (key == kAcceptedVehiclesKey) {
        // Split into a fresh list and moved in whole, so a second "acceptedvehicles" never adds to
        // the first.
        std::vector<std::string> words;
        SplitWords(text, words);
        acceptedvehicles = std::move(words);
    } else if (key == kZOrientationKey) {
        ParseAngle(text, zorientation);
    } else {
        // Only sub-keys unmatched above reach the base class; one handled here is not passed on as
        // well.
        CargoMountZoneProperties::SetProperty(key, text);
    }
}

bool ClientCargoMountZoneProperties::AcceptsVehicle(std::string_view className) const
{
    // Plain string comparison, so case must match what the definition wrote. An empty list accepts
    // no vehicle.
    return std::find(acceptedvehicles.begin(), acceptedvehicles.end(), className) != acceptedvehicles.end();
}
