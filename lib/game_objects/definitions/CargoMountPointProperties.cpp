// The sub-key dispatch of a cargo mount point.
#include "game_objects/definitions/CargoMountPointProperties.h"

#include "game_objects/definitions/ValueParsers.h"

namespace {

// Routes each sub-key of a cargo mount point to the parser of its field, and hands unknown
// sub-keys to ObjectProperties; number is not set here, so whoever creates the record must fill
// it.
const InternedName kNameKey("name");
const InternedName kStopPointOffsetKey("stoppointoffset");

} // namespace

CargoMountPointProperties::~CargoMountPointProperties() = default;

void CargoMountPointProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kNameKey)
        ParseName(text, name);
    else if (key == kStopPointOffsetKey)
        ParseVector3(text, stoppointoffset);
    else
        ObjectProperties::SetProperty(key, text);
}
