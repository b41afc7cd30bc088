// The sub-key dispatch of an equipment mount point.
#include "game_objects/definitions/EquipmentMountPointProperties.h"

#include "game_objects/definitions/ValueParsers.h"

namespace {

// Stores each known sub-key of a mount point in its member through the parser for its type, and
// leaves the rest to the base class.
const InternedName kNameKey("name");
const InternedName kTypeKey("type");
const InternedName kIndexesKey("equipmentmountpointindexes");
const InternedName kLocationKey("location");
const InternedName kOccupantNotNeededKey("occupantnotneeded");

} // namespace

EquipmentMountPointProperties::~EquipmentMountPointProperties() = default;

// The point's number is not set from a sub-key here. A repeated index list adds to the earlier
// one, while an unknown sub-key changes none of the members declared in this class.
void EquipmentMountPointProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kNameKey)
        ParseName(text, name);
    else if (key == kTypeKey)
        ParseName(text, type);
    else if (key == kIndexesKey)
        ParseIntList(text, equipmentmountpointindexes);
    else if (key == kLocationKey)
        ParseVector3(text, location);
    else if (key == kOccupantNotNeededKey)
        ParseBool(text, occupantnotneeded);
    else
        ObjectProperties::SetProperty(key, text);
}
