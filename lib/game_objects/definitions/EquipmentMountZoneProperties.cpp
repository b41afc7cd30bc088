// The sub-key dispatch of an equipment mount zone.
#include "game_objects/definitions/EquipmentMountZoneProperties.h"

#include "game_objects/definitions/ValueParsers.h"

namespace {

// Stores each known sub-key of a mount zone in its member and leaves the rest to the base class.
const InternedName kLocationKey("location");
const InternedName kIndexesKey("equipmentmountpointindexes");
const InternedName kRequiresDeploymentKey("requiresdeployment");
const InternedName kRequiresOwnerPermissionKey("requiresownerpermission");

} // namespace

EquipmentMountZoneProperties::~EquipmentMountZoneProperties() = default;

// Index lists build up over repeated keys, so reading the same definition twice into one object
// would double them. The zone's number is not set from a sub-key here.
void EquipmentMountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kLocationKey)
        ParseVector3(text, location);
    else if (key == kIndexesKey)
        ParseIntList(text, equipmentmountpointindexes);
    else if (key == kRequiresDeploymentKey)
        ParseBool(text, requiresdeployment);
    else if (key == kRequiresOwnerPermissionKey)
        ParseBool(text, requiresownerpermission);
    else
        ObjectProperties::SetProperty(key, text);
}
