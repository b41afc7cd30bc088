// The sub-key dispatch of a cargo mount zone.
#include "game_objects/definitions/CargoMountZoneProperties.h"

#include "game_objects/definitions/ValueParsers.h"

namespace {

// Routes each sub-key of a cargo mount zone to the parser of its field, and hands unknown sub-keys
// to ObjectProperties; number is not set here, so whoever creates the record must fill it in.
const InternedName kLocationKey("location");
const InternedName kCargoMountPointIndexesKey("cargomountpointindexes");

} // namespace

CargoMountZoneProperties::~CargoMountZoneProperties() = default;

void CargoMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kLocationKey)
        ParseVector3(text, location);
    else if (key == kCargoMountPointIndexesKey)
        ParseIntList(text, cargomountpointindexes);
    else
        ObjectProperties::SetProperty(key, text);
}
